// "HostRoads.qrd": the detailed roads that the host's data drivers serve.
//   header (32 bytes): "QVRD", u32 version 1, u32 feature count, u32 reserved 0, u32 x1, y1, x2, y2
//   feature: u32 code, u8 flags (bit 0 one-way first -> last, bit 1 levels present), u8 level at the
//            first point, u8 level at the last point, u8 name length n (<= 254), n name bytes,
//            u16 point count p (2-8192), p x (u32 x, u32 y)
#include <algorithm>

#include <netfiles/region.h>

namespace netfiles {

namespace {
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
uint32_t Get32(const std::string& s, size_t at) {
  return uint32_t{static_cast<uint8_t>(s[at])} | uint32_t{static_cast<uint8_t>(s[at + 1])} << 8 |
         uint32_t{static_cast<uint8_t>(s[at + 2])} << 16 | uint32_t{static_cast<uint8_t>(s[at + 3])} << 24;
}
}  // namespace

std::string HostRoadsBytes(const std::vector<HostFeature>& features) {
  uint32_t x1 = 0xFFFFFFFFu, y1 = 0xFFFFFFFFu, x2 = 0, y2 = 0;
  for (const HostFeature& f : features)
    for (const geoPoint& p : f.points) {
      x1 = std::min(x1, p.x);
      y1 = std::min(y1, p.y);
      x2 = std::max(x2, p.x);
      y2 = std::max(y2, p.y);
    }
  if (features.empty()) x1 = y1 = 0;
  std::string s = "QVRD";
  Put32(s, 1);
  Put32(s, static_cast<uint32_t>(features.size()));
  Put32(s, 0);
  Put32(s, x1);
  Put32(s, y1);
  Put32(s, x2);
  Put32(s, y2);
  for (const HostFeature& f : features) {
    Put32(s, f.code);
    s.push_back(static_cast<char>(f.flags));
    s.push_back(static_cast<char>(f.level1));
    s.push_back(static_cast<char>(f.level2));
    s.push_back(static_cast<char>(f.name.size()));
    s += f.name;
    s.push_back(static_cast<char>(f.points.size() & 0xFF));
    s.push_back(static_cast<char>(f.points.size() >> 8));
    for (const geoPoint& p : f.points) {
      Put32(s, p.x);
      Put32(s, p.y);
    }
  }
  return s;
}

bool ParseHostRoads(const std::string& b, std::vector<HostFeature>* features, std::string* error) {
  features->clear();
  auto fail = [&](size_t at, const std::string& what) {
    *error = "HostRoads.qrd: offset " + std::to_string(at) + ": " + what;
    return false;
  };
  if (b.size() < 32) return fail(0, "file shorter than its 32-byte header");
  if (b.compare(0, 4, "QVRD") != 0) return fail(0, "magic is not QVRD");
  if (Get32(b, 4) != 1) return fail(4, "format version " + std::to_string(Get32(b, 4)) + " (only 1)");
  uint32_t count = Get32(b, 8);
  // A feature takes at least 4 + 4 + 2 + 16 bytes: a count the file cannot hold is refused up front.
  if (uint64_t{count} * 26 > b.size() - 32) return fail(8, "feature count " + std::to_string(count) + " beyond the file");
  size_t at = 32;
  features->reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    HostFeature f;
    if (b.size() - at < 8) return fail(at, "feature " + std::to_string(i) + " cut short");
    f.code = Get32(b, at);
    f.flags = static_cast<uint8_t>(b[at + 4]);
    f.level1 = static_cast<uint8_t>(b[at + 5]);
    f.level2 = static_cast<uint8_t>(b[at + 6]);
    uint8_t n = static_cast<uint8_t>(b[at + 7]);
    at += 8;
    if (n > 254) return fail(at - 1, "feature " + std::to_string(i) + ": name of 255 bytes");
    if (b.size() - at < size_t{n} + 2) return fail(at, "feature " + std::to_string(i) + ": name cut short");
    f.name = b.substr(at, n);
    at += n;
    uint32_t p = static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
    at += 2;
    if (p < 2 || p > 8192) return fail(at - 2, "feature " + std::to_string(i) + ": point count " + std::to_string(p));
    if ((b.size() - at) / 8 < p) return fail(at, "feature " + std::to_string(i) + ": points cut short");
    f.points.resize(p);
    for (uint32_t k = 0; k < p; ++k, at += 8) f.points[k] = {Get32(b, at), Get32(b, at + 4)};
    features->push_back(std::move(f));
  }
  if (at != b.size()) return fail(at, std::to_string(b.size() - at) + " bytes after the last feature");
  return true;
}

}  // namespace netfiles
