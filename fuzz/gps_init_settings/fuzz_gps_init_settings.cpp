// ApplyInitRecord on arbitrary 52-byte settings texts (no terminator needed). The bytes after the
// field are filled with digits so that a parse running past the 52 bytes shows in the result.
#include <gps/engine/device.h>
#include <gps/engine/dispatch.h>
#include <gps/engine/text.h>

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto d = std::make_unique<gps::CGpsDevice>();
  static auto e = std::make_unique<gps::CGpsDevice>();
  for (auto* dev : {d.get(), e.get()}) {
    dev->m_port.kind = gps::kPortSerial;
    dev->m_port.baud = 1;
    dev->m_port.dataBits = 2;
    dev->m_port.parity = 'Q';
    dev->m_port.stopBits = 3;
    std::memset(&dev->m_init, 0, sizeof(dev->m_init));
    std::memset(dev->m_init.settings, 0, sizeof(dev->m_init.settings));
  }
  size_t n = size < 52 ? size : 52;
  std::memcpy(d->m_init.settings, data, n);
  std::memcpy(e->m_init.settings, data, n);
  d->m_init.reserved10 = 0x39393939;  // "9999" right after the field
  e->m_init.reserved10 = 0;
  gps::ApplyInitRecord(*d);
  gps::ApplyInitRecord(*e);
  if (d->m_port.baud != e->m_port.baud || d->m_port.dataBits != e->m_port.dataBits ||
      d->m_port.parity != e->m_port.parity || d->m_port.stopBits != e->m_port.stopBits)
    __builtin_trap();
  // The text utilities on the same bytes, as a terminated copy.
  char text[53] = {};
  std::memcpy(text, data, n);
  (void)gps::ParseUnsigned(text);
  (void)gps::ParseDecimal(text);
  char hex[17];
  gps::FormatHexText(data, size, hex, sizeof(hex));
  if (hex[16] != '\0' && std::strlen(hex) > 16) __builtin_trap();
  return 0;
}
