/*
 * Sends map commands to the host's annotation list and reads the map rotation back. The senders
 * share one block layout through Send; a rotation travels as the two 32-bit halves of a double,
 * low half first. Without the service a send is dropped silently and a query returns false.
 */
#include <gps/component/map_annotation_calls.h>

#include <toolkit/host_binding.h>
#include <typelibs/host/framework.h>

#include <cstring>

namespace gps::component {

namespace {

IQuorvelFramework_AnnotationList* Service() {
  // The binding stored the pointer that QueryInterface gave for the service's IID.
  return static_cast<IQuorvelFramework_AnnotationList*>(static_cast<void*>(toolkit::GlobalAnnotationList()));
}

void Send(LONG code, LONG a, LONG b, SHORT cookie, LONG d) {
  IQuorvelFramework_AnnotationList* service = Service();
  if (!service) return;
  QvAnnotationMessage block{a, b, 14, d, cookie};
  service->Message(code, &block);
}

}  // namespace

void SendMapMessage18(LONG a, LONG b, SHORT cookie, LONG d) { Send(18, a, b, cookie, d); }
void SendMapMessage18Again(LONG a, LONG b, SHORT cookie, LONG d) { Send(18, a, b, cookie, d); }
void SendMapMessage18Swapped(LONG a, LONG b, SHORT cookie, LONG d) { Send(18, b, a, cookie, d); }
void SendMapMessage5(LONG a, LONG b, SHORT cookie, LONG d) { Send(5, a, b, cookie, d); }

bool QueryMap5(LONG pair[2]) {
  IQuorvelFramework_AnnotationList* service = Service();
  if (!service || !pair) return false;
  // Query fills int32_t words and LONG is a distinct type, so the words are copied one by one.
  int32_t out[2] = {0, 0};
  service->Query(5, out);
  pair[0] = out[0];
  pair[1] = out[1];
  return true;
}

void SetMapRotation(double radians, SHORT cookie, LONG flag) {
  // For 1.0 radian the low word is 0 and the high word 0x3FF00000.
  uint64_t bits;
  std::memcpy(&bits, &radians, sizeof bits);
  SendMapMessage5(static_cast<LONG>(static_cast<uint32_t>(bits)), static_cast<LONG>(static_cast<uint32_t>(bits >> 32)),
                  cookie, flag);
}

bool GetMapRotation(double* radians) {
  LONG pair[2];
  if (!radians || !QueryMap5(pair)) return false;
  // Each word goes through uint32_t first: a low word with its top bit set would otherwise
  // sign-extend and overwrite the high half.
  const uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(pair[0])) | (static_cast<uint64_t>(static_cast<uint32_t>(pair[1])) << 32);
  std::memcpy(radians, &bits, sizeof bits);
  return true;
}

}  // namespace gps::component
