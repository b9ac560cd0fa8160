// Little-endian decoding of a byte range held in memory: every read checks that its bytes are there and
// answers false (moving nothing) when they are not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class QVLByteReader {
 public:
  QVLByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  bool U8(uint8_t& v) {
    if (Left() < 1) return false;
    v = m_data[m_pos++];
    return true;
  }
  bool U16(uint16_t& v) {
    if (Left() < 2) return false;
    v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    if (Left() < 4) return false;
    v = static_cast<uint32_t>(m_data[m_pos]) | (static_cast<uint32_t>(m_data[m_pos + 1]) << 8) |
        (static_cast<uint32_t>(m_data[m_pos + 2]) << 16) | (static_cast<uint32_t>(m_data[m_pos + 3]) << 24);
    m_pos += 4;
    return true;
  }
  bool Bytes(void* out, size_t n) {
    if (Left() < n) return false;
    if (n) std::memcpy(out, m_data + m_pos, n);
    m_pos += n;
    return true;
  }
  bool Skip(size_t n) {
    if (Left() < n) return false;
    m_pos += n;
    return true;
  }
  size_t Left() const { return m_size - m_pos; }
  size_t Position() const { return m_pos; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};
