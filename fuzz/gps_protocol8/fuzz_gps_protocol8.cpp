// Arbitrary frames into the protocol-8 decoder (the port never delivers one).
#include <gps/engine/device.h>
#include <gps/engine/sirf.h>

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One receiver record serves the whole run, so state left by one frame is still there when the
  // next is decoded.
  static std::unique_ptr<gps::CGpsDevice> d(new gps::CGpsDevice());
  const size_t n = size > gps::kFrameSize ? gps::kFrameSize : size;
  // Overwrites the previous input's tail, so bytes past n are 0xEE whatever ran before.
  std::memset(d->m_abFrame.data(), 0xEE, d->m_abFrame.size());
  if (n) std::memcpy(d->m_abFrame.data(), data, n);
  d->m_nFrameLength = static_cast<uint16_t>(n);
  const int rc = gps::VoskarnParseFrame(*d);
  if (rc != 0 && rc != gps::kNotHandled) __builtin_trap();
  // The length test comes first because an input of 0 or 1 bytes has no data[1].
  if (rc == 0 && n >= 2 && (data[1] == 0x11 || data[1] == 0x12 || data[1] == 0x8F)) {
    if (d->m_nFixStatus != 1 && d->m_nFixStatus != 3) __builtin_trap();
    if (d->m_dHeading < 0 || d->m_dHeading > 510) __builtin_trap();
  }
  return 0;
}
