// Little-endian byte output and whole-file writes for the locator-file writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace locfiles {

class ByteWriter {
 public:
  void U8(uint32_t v) { m_bytes.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v);
    U16(v >> 16);
  }
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + n);
  }
  // n bytes of text, NUL-padded or cut.
  void Fixed(const std::string& text, size_t n) {
    for (size_t k = 0; k < n; ++k) U8(k < text.size() ? static_cast<uint8_t>(text[k]) : 0);
  }
  void PadTo(size_t size) {
    if (m_bytes.size() < size) m_bytes.resize(size, 0);
  }
  size_t Size() const { return m_bytes.size(); }
  std::vector<uint8_t>& Data() { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// Writes the file whole; false with a message naming it on failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
bool WriteFileText(const std::string& path, const std::string& text, std::string& error);
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace locfiles
