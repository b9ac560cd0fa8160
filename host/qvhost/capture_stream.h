// A capture read as a feeder sends it: a block at a time, in memory bounded by the block whatever the
// capture's size, from a file, a FIFO or a device (an endless one runs until the caller stops).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {
class PseudoTerminal;
}

namespace host {

// The bytes a feeder sends, filtered as they come in pieces cut anywhere: the "#" lines at the top
// removed and, for text, a CR before every bare LF. A cut inside a "#" line or between a CR and its LF
// gives the same bytes as the whole in one piece.
class GpsFeedFilter {
 public:
  explicit GpsFeedFilter(bool text) : m_text(text) {}
  // Appends to *out what `size` more bytes of the capture send.
  void Push(const char* bytes, size_t size, std::string* out);

 private:
  bool m_text;
  bool m_top = true;       // no byte of the body yet: a "#" at a line's start begins a header line
  bool m_comment = false;  // inside a header line, up to its LF
  bool m_lastCr = false;   // the body's last byte was a CR
};

// A capture opened for reading, its bytes given filtered a block at a time.
class CaptureStream {
 public:
  // The most bytes one Next reads from the capture.
  static constexpr size_t kBlockBytes = 64 * 1024;

  explicit CaptureStream(bool text) : m_filter(text) {}
  ~CaptureStream();
  CaptureStream(const CaptureStream&) = delete;
  CaptureStream& operator=(const CaptureStream&) = delete;

  // False, with the system's reason in *why, when the path cannot be opened for reading or is a folder.
  bool Open(const std::string& path, std::string* why);
  // Replaces *out by the filtered bytes of the capture's next block (empty when a block was all header);
  // false at the capture's end or on a read error (then error() is the system's reason).
  bool Next(std::string* out);
  // True once Next can read without waiting (bytes, the end, or an error), waiting at most `timeoutMs`
  // for it: a FIFO or device whose writer is quiet is not read while it is.
  bool Ready(int timeoutMs) const;
  bool failed() const { return !m_error.empty(); }
  const std::string& error() const { return m_error; }
  // Bytes read from the capture so far.
  uint64_t bytes_read() const { return m_read; }

 private:
  GpsFeedFilter m_filter;
  int m_fd = -1;
  bool m_end = false;
  uint64_t m_read = 0;
  std::string m_error;
};

// A capture written into a pseudo-terminal at a byte rate, read as it is due: no more of it is held
// than one block.
class CaptureFeed {
 public:
  explicit CaptureFeed(bool text) : m_stream(text) {}
  bool Open(const std::string& path, std::string* why) { return m_stream.Open(path, why); }
  // Writes into `port` the bytes due `elapsedMs` after the start at `bytesPerSecond` (what the port cannot
  // take now, or what a quiet FIFO or device has not given yet, waits for the next call). 1 while bytes
  // remain, 0 when every byte is written, −1 when the port fails or the capture cannot be read
  // (read_error() then says why).
  int WriteDue(plat::PseudoTerminal& port, double bytesPerSecond, uint64_t elapsedMs);
  const std::string& read_error() const { return m_stream.error(); }
  uint64_t written() const { return m_written; }

 private:
  CaptureStream m_stream;
  std::string m_pending;  // filtered bytes read, from m_at on not yet written
  size_t m_at = 0;
  uint64_t m_written = 0;
  bool m_end = false;
};

}  // namespace host
