/*
 * Turns stored bytes into engine input and runs them through the engine's reader and parser
 * against one receiver record. LoadCapture strips comments first and restores CR LF second, and
 * NewDevice registers the protocols and sets up the record. Feed then puts the bytes in a scratch
 * file, opens it as the record's port, and reads and parses frame by frame until the input ends.
 * The record outlives Feed, so decoded state carries into the next call.
 */
#include "nmea_fixture.h"

#include <cstdio>
#include <cstring>
#include <new>

#include <gps/engine/nmea.h>

namespace gps::testing {

std::string StripCommentLines(const std::string& bytes) {
  size_t pos = 0;
  while (pos < bytes.size() && bytes[pos] == '#') {
    size_t nl = bytes.find('\n', pos);
    if (nl == std::string::npos) return {};
    pos = nl + 1;
  }
  return bytes.substr(pos);
}

std::string RestoreCrLf(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 32);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out.push_back('\r');
    out.push_back(bytes[i]);
  }
  return out;
}

std::string LoadCapture(const std::string& path, bool text) {
  std::string bytes = StripCommentLines(plat::testing::ScratchDir::read_file(path));
  return text ? RestoreCrLf(bytes) : bytes;
}

std::unique_ptr<CGpsDevice> NewDevice(int protocol, int make, double startLat, double startLon) {
  RegisterBuiltinProtocols();
  std::unique_ptr<CGpsDevice> d(new CGpsDevice());
  d->m_nProtocol = static_cast<int16_t>(protocol);
  d->m_nMake = static_cast<int16_t>(make);
  d->m_init.protocol = protocol;
  d->m_init.make = make;
  d->m_init.startLatitude = startLat;
  d->m_init.startLongitude = startLon;
  d->m_nFixStatus = eNO_FIX;
  return d;
}

std::string Sentence(const std::string& body) {
  // CS holds two places that NmeaFillChecksum overwrites in the same buffer.
  std::string s = "$" + body + "*CS\r\n";
  NmeaFillChecksum(s.data());
  return s;
}

std::string Feed(CGpsDevice& d, const std::string& bytes, const std::function<void(int, int)>& after,
                 const std::function<void(CGpsDevice&)>& start) {
  plat::testing::ScratchDir dir;
  auto path = dir / "feed.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {};
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  d.m_port.kind = kPortNamed;
  std::snprintf(d.m_port.name, sizeof(d.m_port.name), "%s", path.c_str());
  if (OpenPort(d.m_port) != 0) return {};
  // Needs the open port, since what start writes goes into the transcript.
  if (start) start(d);
  for (;;) {
    int r = ReadFrame(d);
    if (r >= 0) {
      // Bounded by the frame size and by the bytes assembled; the callback still receives the
      // reader's own r.
      uint16_t len = static_cast<uint16_t>(std::min<int>(std::min<int>(r, kFrameSize), d.m_nAssemblyLength));
      std::memcpy(d.m_abFrame.data(), d.m_abAssembly.data(), len);
      d.m_nFrameLength = len;
      int p = ParseFrame(d);
      if (after) after(r, p);
      continue;
    }
    // A negative result other than −1 means reading again until the port is at its end.
    if (PortAtEnd(d.m_port) || r == -1) break;
  }
  std::string transcript = PortTranscript(d.m_port);
  ClosePort(d.m_port);
  return transcript;
}

}  // namespace gps::testing
