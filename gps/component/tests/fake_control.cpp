/*
 * Records what is sent to a GPS control so that tests can compare it. Each control message is
 * stored with its own copies of both variants, which Clear has to free; the destructor calls Clear
 * for that reason.
 */
#include "fake_control.h"

#include <algorithm>
#include <cstring>

namespace gps::component::testing {

RecordingControl::~RecordingControl() { Clear(); }

HRESULT RecordingControl::GPS_Control_Message(LONG message, VARIANT param1, VARIANT param2, VARIANT*) {
  Message m{message, {}, {}};
  // VariantCopy clears its destination first, so the destination must be a valid variant.
  VariantInit(&m.param1);
  VariantInit(&m.param2);
  VariantCopy(&m.param1, &param1);
  VariantCopy(&m.param2, &param2);
  // This copies the VARIANT structs bit by bit, so the stored entry now owns their contents and
  // `m` must not be cleared.
  messages.push_back(m);
  return S_OK;
}

HRESULT RecordingControl::GPS_Control2_Message(LONG message, LONG* data) {
  messages2.push_back({message, data});
  return S_OK;
}

HRESULT RecordingControl::GPS_Control2_GetAverageLabel(SHORT* buffer, LONG size) {
  if (!buffer || size <= 0) return S_OK;
  auto* bytes = reinterpret_cast<char*>(buffer);
  // `size` is counted in bytes here: "Average" with size 4 writes "Ave" and the terminator.
  const size_t n = std::min(averageLabel.size(), static_cast<size_t>(size) - 1);
  std::memcpy(bytes, averageLabel.data(), n);
  bytes[n] = '\0';
  return S_OK;
}

std::vector<LONG> RecordingControl::Codes() const {
  std::vector<LONG> codes;
  for (const Message& m : messages) codes.push_back(m.code);
  return codes;
}

void RecordingControl::Clear() {
  for (Message& m : messages) {
    VariantClear(&m.param1);
    VariantClear(&m.param2);
  }
  messages.clear();
  messages2.clear();
}

plat::ComObject<RecordingControl>* NewRecordingControl() {
  plat::ComObject<RecordingControl>* control = nullptr;
  plat::CreateObject(&control);
  return control;
}

}  // namespace gps::component::testing
