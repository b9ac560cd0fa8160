// USB HID backends (see <plat/sys/hid.h>): the backend interface and the hidapi backend bound at run time.
#include <plat/sys/hid.h>

#include <plat/sys/dl.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#if __has_include(<hidapi/hidapi.h>)
#include <hidapi/hidapi.h>
#else
// The public record and handle of the hidapi library (its documented interface), for building where
// its development headers are absent; the library itself is found at run time.
extern "C" {
struct hid_device_;
typedef struct hid_device_ hid_device;
// The list from hid_enumerate is read through this layout, so field order and types must match the
// library's.
struct hid_device_info {
  char* path;
  unsigned short vendor_id;
  unsigned short product_id;
  wchar_t* serial_number;
  unsigned short release_number;
  wchar_t* manufacturer_string;
  wchar_t* product_string;
  unsigned short usage_page;
  unsigned short usage;
  int interface_number;
  struct hid_device_info* next;
};
}
#endif

namespace plat {

HidDevice::~HidDevice() = default;
HidBackend::~HidBackend() = default;

// Walks the descriptor's items, keeping the current size, count and id, and adds size * count bits
// to the current id at each Input or Output item. The largest total per direction becomes the
// length. For example 75 08 95 08 81 02 sets size 8 and count 8, then Input adds 64 bits: 8 bytes
// plus the id byte gives 9. When both totals are zero it returns false and leaves the outputs
// untouched.
bool hid_report_lengths(const std::vector<uint8_t>& d, uint16_t* input, uint16_t* output) {
  // Sizes are summed per report id, separately for Input and Output main items.
  struct Globals {
    uint32_t size = 0;
    uint32_t count = 0;
    uint32_t id = 0;
  };
  Globals g;
  // Saved globals for the Push (10) and Pop (11) items. A push at depth 8 and a pop at depth 0 are
  // ignored, which keeps the index within the array.
  Globals stack[8];
  size_t depth = 0;
  uint64_t in_bits[256] = {};
  uint64_t out_bits[256] = {};
  bool numbered = false;
  size_t i = 0;
  while (i < d.size()) {
    uint8_t prefix = d[i++];
    if (prefix == 0xFE) {  // long item: size byte, tag byte, data
      if (i + 2 > d.size()) break;
      size_t len = d[i];
      i += 2 + len;
      continue;
    }
    size_t len = prefix & 3;
    // The two size bits encode 0, 1, 2 or 4 data bytes, so code 3 stands for four.
    if (len == 3) len = 4;
    if (i + len > d.size()) break;
    uint32_t value = 0;
    // Item data is little-endian: bytes 01 02 give 0x0201, which is 513.
    for (size_t k = 0; k < len; ++k) value |= uint32_t{d[i + k]} << (8 * k);
    i += len;
    uint8_t type = (prefix >> 2) & 3;
    uint8_t tag = prefix >> 4;
    if (type == 1) {  // global
      switch (tag) {
        case 7: g.size = value; break;
        case 8: g.id = value & 0xFF; numbered = true; break;
        case 9: g.count = value; break;
        case 10: if (depth < 8) stack[depth++] = g; break;
        case 11: if (depth > 0) g = stack[--depth]; break;
        default: break;
      }
    } else if (type == 0) {  // main
      // Widened before multiplying, because size and count are both 32-bit values from the
      // descriptor and their product can exceed 32 bits.
      uint64_t bits = uint64_t{g.size} * g.count;
      if (tag == 8) in_bits[g.id] += bits;
      if (tag == 9) out_bits[g.id] += bits;
    }
  }
  (void)numbered;
  uint64_t max_in = 0, max_out = 0;
  for (int k = 0; k < 256; ++k) {
    max_in = std::max(max_in, in_bits[k]);
    max_out = std::max(max_out, out_bits[k]);
  }
  if (max_in == 0 && max_out == 0) return false;
  // Rounds bits up to whole bytes and adds one for the report id: 12 bits give 2 + 1 = 3. The
  // result is capped at 0xFFFF to fit the return type.
  auto bytes = [](uint64_t bits) -> uint16_t {
    uint64_t b = (bits + 7) / 8 + 1;
    return static_cast<uint16_t>(b > 0xFFFF ? 0xFFFF : b);
  };
  *input = max_in ? bytes(max_in) : 0;
  *output = max_out ? bytes(max_out) : 0;
  return true;
}

namespace {

// Functions looked up in the library at run time. A pointer may be null, so each use tests it
// first.
struct HidApi {
  int (*init)() = nullptr;
  hid_device_info* (*enumerate)(unsigned short, unsigned short) = nullptr;
  void (*free_enumeration)(hid_device_info*) = nullptr;
  hid_device* (*open_path)(const char*) = nullptr;
  int (*read_timeout)(hid_device*, unsigned char*, size_t, int) = nullptr;
  int (*write)(hid_device*, const unsigned char*, size_t) = nullptr;
  void (*close)(hid_device*) = nullptr;
};

std::mutex g_api_mutex;
HidApi g_api;
bool g_bound = false;
std::string g_library = "libhidapi-hidraw.so.0";

template <typename F>
void bind(HMODULE m, const char* name, F* slot) {
  // Through void (*)(), the generic function pointer type, so no incompatible-cast warning.
  *slot = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(m, name)));
}

// Binds the library unless it is bound already; tried again at every open while it is missing.
bool bind_hidapi(HidApi* api) {
  std::lock_guard<std::mutex> lock(g_api_mutex);
  if (!g_bound) {
    HMODULE m = LoadLibraryA(g_library.c_str());
    if (!m) return false;
    bind(m, "hid_init", &g_api.init);
    bind(m, "hid_enumerate", &g_api.enumerate);
    bind(m, "hid_free_enumeration", &g_api.free_enumeration);
    bind(m, "hid_open_path", &g_api.open_path);
    bind(m, "hid_read_timeout", &g_api.read_timeout);
    bind(m, "hid_write", &g_api.write);
    bind(m, "hid_close", &g_api.close);
    g_bound = true;
    if (g_api.init) g_api.init();
  }
  *api = g_api;
  return true;
}

// Starts from lengths 9 and 3 and replaces each only when the kernel's descriptor gives a nonzero
// value. For "/dev/hidraw3" it reads /sys/class/hidraw/hidraw3/device/report_descriptor. A path
// whose last part doesn't begin with "hidraw", or an unreadable descriptor, keeps both defaults.
void report_lengths_for(const std::string& path, uint16_t* in, uint16_t* out) {
  *in = 9;
  *out = 3;
  auto slash = path.rfind('/');
  std::string node = slash == std::string::npos ? path : path.substr(slash + 1);
  if (node.rfind("hidraw", 0) != 0) return;
  std::ifstream f("/sys/class/hidraw/" + node + "/device/report_descriptor", std::ios::binary);
  if (!f) return;
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  uint16_t i = 0, o = 0;
  if (hid_report_lengths(d, &i, &o)) {
    if (i) *in = i;
    if (o) *out = o;
  }
}

// Owns the opened hid_device and closes it on destruction. Its own copy of the function table
// keeps it working after set_hidapi_library_name resets the shared one.
class HidapiDevice final : public HidDevice {
 public:
  HidapiDevice(const HidApi& api, hid_device* dev, uint16_t in, uint16_t out)
      : api_(api), dev_(dev), in_(in), out_(out) {}
  ~HidapiDevice() override {
    if (api_.close) api_.close(dev_);
  }
  uint16_t InputReportLength() const override { return in_; }
  uint16_t OutputReportLength() const override { return out_; }
  // The data goes in from buf[1] and buf[0] is set to 0, so 8 bytes from the library return 9. A
  // timeout returns 0 and an error -1. A timeout_ms of 0xFFFFFFFF becomes -1 in the cast, which
  // hidapi takes as waiting without limit.
  int ReadReport(uint8_t* buf, uint32_t capacity, uint32_t timeout_ms) override {
    if (!api_.read_timeout || capacity < 2) return 0;
    int n = api_.read_timeout(dev_, buf + 1, capacity - 1, static_cast<int>(timeout_ms));
    if (n < 0) return -1;
    if (n == 0) return 0;
    buf[0] = 0;
    return n + 1;
  }
  int WriteReport(const uint8_t* report, uint32_t length) override {
    if (!api_.write) return 0;
    int n = api_.write(dev_, report, length);
    return n < 0 ? -1 : n;
  }

 private:
  HidApi api_;
  hid_device* dev_;
  uint16_t in_, out_;
};

class HidapiBackend final : public HidBackend {
 public:
  // Takes the first matching entry that can be opened; one that fails to open is passed over for
  // the next. On failure it returns -4 and *out stays empty. The list is freed only after the
  // loop, since d->path belongs to it.
  int Open(uint16_t vendor, uint16_t product, std::unique_ptr<HidDevice>* out) override {
    out->reset();
    HidApi api;
    if (!bind_hidapi(&api)) return -4;
    if (!api.enumerate || !api.open_path) return -4;
    hid_device_info* list = api.enumerate(vendor, product);
    int rc = -4;
    for (hid_device_info* d = list; d; d = d->next) {
      if (d->vendor_id != vendor || d->product_id != product || !d->path) continue;
      hid_device* dev = api.open_path(d->path);
      if (!dev) continue;
      uint16_t in, outlen;
      report_lengths_for(d->path, &in, &outlen);
      *out = std::make_unique<HidapiDevice>(api, dev, in, outlen);
      rc = 0;
      break;
    }
    if (list && api.free_enumeration) api.free_enumeration(list);
    return rc;
  }
};

HidapiBackend g_hidapi_backend;
// Null selects the built-in hidapi backend.
std::atomic<HidBackend*> g_backend{nullptr};

}  // namespace

// Clearing the table and g_bound makes the next Open load the library under the new name.
void set_hidapi_library_name(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_api_mutex);
  g_library = name;
  g_bound = false;
  g_api = HidApi{};
}

// Returns the previous backend so a caller can put it back. Only the pointer is kept, so the
// backend must outlive its time as the current one.
HidBackend* SetHidBackend(HidBackend* backend) { return g_backend.exchange(backend); }

HidBackend& CurrentHidBackend() {
  HidBackend* b = g_backend.load();
  return b ? *b : g_hidapi_backend;
}

}  // namespace plat
