// Port stand-ins for tests (see <plat/testing/ports.h>).
#include <plat/testing/ports.h>

#include <poll.h>

#include <algorithm>

namespace plat::testing {

ScopedComMap::ScopedComMap(std::map<uint32_t, std::string> map) { plat::set_com_map_override(std::move(map)); }
ScopedComMap::~ScopedComMap() { plat::set_com_map_override(std::nullopt); }

// ---- Scripted serial backend ----

struct ScriptedSerialBackend::State {
  struct Port {
    bool present = false;
    // What Open returns. The value -4 refuses the open; with another value the port does open, and
    // the caller gets both the port and this code.
    int open_code = 0;
    bool open = false;
    bool fail_reads = false;
    int opens = 0;
    std::string pending;  // bytes to deliver
    // Bytes of pending before this index have been read. Once it reaches the end, the next
    // delivery or reply clears both, so the buffer does not grow over a long test.
    size_t read_pos = 0;
    std::string forever;  // delivered again and again once pending is used up
    size_t forever_pos = 0;
    std::vector<std::pair<std::string, std::string>> answers;
    std::string transcript;
    plat::SerialSettings settings;
  };
  std::mutex mutex;
  std::map<uint32_t, Port> ports;
  std::vector<uint32_t> attempts;
};

namespace {

// Holds the state by shared pointer, so a port still open when the backend goes can be read and
// closed without touching freed memory.
class ScriptedPort final : public plat::SerialPort {
 public:
  ScriptedPort(std::shared_ptr<ScriptedSerialBackend::State> s, uint32_t com) : s_(std::move(s)), com_(com) {}
  ~ScriptedPort() override { Close(); }
  // Pending bytes come first, then the repeating pattern, then -1 for nothing to read; a closed or
  // failing port gives -2. It does not block. With "AB" repeating, successive calls give A, B, A,
  // as forever_pos goes 0, 1, 0.
  int ReadByte() override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    auto& p = s_->ports[com_];
    if (!p.open) return -2;
    if (p.fail_reads) return -2;
    // The cast keeps bytes from 0x80 up positive: 0xFF comes back as 255 and not as -1, which
    // means no data.
    if (p.read_pos < p.pending.size()) return static_cast<unsigned char>(p.pending[p.read_pos++]);
    if (!p.forever.empty()) {
      unsigned char b = static_cast<unsigned char>(p.forever[p.forever_pos]);
      p.forever_pos = (p.forever_pos + 1) % p.forever.size();
      return b;
    }
    return -1;
  }
  // A reply is queued only when one whole Write equals the request, so a request split over two
  // calls matches nothing. The transcript also takes writes without an answer, but not those to a
  // closed port.
  int Write(const uint8_t* bytes, uint32_t count) override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    auto& p = s_->ports[com_];
    if (!p.open) return -3;
    std::string w(reinterpret_cast<const char*>(bytes), count);
    p.transcript += w;
    // There is no break: if a request was registered twice, both replies are queued, in the order
    // they were added.
    for (auto& [req, reply] : p.answers) {
      if (req == w) {
        if (p.read_pos >= p.pending.size()) {
          p.pending.clear();
          p.read_pos = 0;
        }
        p.pending += reply;
      }
    }
    return 0;
  }
  int Close() override {
    // A second Close must not reach the shared state: the port may have been opened again since,
    // and destroying this old object would mark the new one closed.
    if (closed_) return 0;
    closed_ = true;
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->ports[com_].open = false;
    return 0;
  }

 private:
  std::shared_ptr<ScriptedSerialBackend::State> s_;
  uint32_t com_;
  bool closed_ = false;
};

}  // namespace

ScriptedSerialBackend::ScriptedSerialBackend()
    : state_(std::make_shared<State>()), previous_(plat::SetSerialBackend(this)) {}

// Puts back the backend found at construction, so nested backends have to be destroyed in reverse
// order.
ScriptedSerialBackend::~ScriptedSerialBackend() { plat::SetSerialBackend(previous_); }

void ScriptedSerialBackend::add_port(uint32_t com, int open_code) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Adding a port again changes only its presence and open code; queued bytes, answers and the
  // transcript stay. The other setters may run before this, since they create the entry too, but
  // Open refuses it until present is set here.
  auto& p = state_->ports[com];
  p.present = true;
  p.open_code = open_code;
}

void ScriptedSerialBackend::deliver(uint32_t com, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto& p = state_->ports[com];
  if (p.read_pos >= p.pending.size()) {
    p.pending.clear();
    p.read_pos = 0;
  }
  p.pending += bytes;
}

void ScriptedSerialBackend::deliver_forever(uint32_t com, const std::string& pattern) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Starts the new pattern from its first byte; an empty one ends the repetition.
  state_->ports[com].forever = pattern;
  state_->ports[com].forever_pos = 0;
}

void ScriptedSerialBackend::answer(uint32_t com, const std::string& request, const std::string& reply) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->ports[com].answers.emplace_back(request, reply);
}

void ScriptedSerialBackend::fail_reads(uint32_t com, bool fail) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->ports[com].fail_reads = fail;
}

std::string ScriptedSerialBackend::transcript(uint32_t com) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->ports[com].transcript;
}

std::vector<uint32_t> ScriptedSerialBackend::open_attempts() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->attempts;
}

int ScriptedSerialBackend::open_count(uint32_t com) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->ports[com].opens;
}

bool ScriptedSerialBackend::is_open(uint32_t com) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->ports[com].open;
}

plat::SerialSettings ScriptedSerialBackend::last_settings(uint32_t com) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->ports[com].settings;
}

// Answers -4 for a port that is not present, is already open or is scripted to refuse. Bytes
// queued before the open, or left from an earlier one, are still there to read.
int ScriptedSerialBackend::Open(uint32_t com, const plat::SerialSettings& s, std::unique_ptr<plat::SerialPort>* out) {
  out->reset();
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Recorded before the checks, so that refused opens show in open_attempts; open_count has only
  // those that succeeded.
  state_->attempts.push_back(com);
  auto it = state_->ports.find(com);
  if (it == state_->ports.end() || !it->second.present || it->second.open) return -4;
  auto& p = it->second;
  if (p.open_code == -4) return -4;
  p.open = true;
  p.settings = s;
  ++p.opens;
  *out = std::make_unique<ScriptedPort>(state_, com);
  return p.open_code;
}

// ---- Fake HID backend ----

struct FakeHidBackend::State {
  std::mutex mutex;
  uint16_t in_len, out_len;
  std::vector<std::pair<uint16_t, uint16_t>> devices;
  std::deque<std::vector<uint8_t>> reports;
  std::vector<std::vector<uint8_t>> written;
  int opens = 0;
  // One flag for the whole backend, not one per device: destroying a device object clears it even
  // if another is still alive.
  bool open = false;
};

namespace {

class FakeHidDevice final : public plat::HidDevice {
 public:
  explicit FakeHidDevice(std::shared_ptr<FakeHidBackend::State> s) : s_(std::move(s)) {}
  ~FakeHidDevice() override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->open = false;
  }
  // The lengths are read without the mutex, as they are written only in the backend's constructor.
  uint16_t InputReportLength() const override { return s_->in_len; }
  uint16_t OutputReportLength() const override { return s_->out_len; }
  // Takes one report per call and returns 0 at once when none is queued; the last argument is
  // ignored. A report longer than the buffer is cut and its rest dropped: 64 bytes read with a
  // capacity of 8 return 8, and the next call starts on the next report.
  int ReadReport(uint8_t* buf, uint32_t capacity, uint32_t) override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    if (s_->reports.empty()) return 0;
    std::vector<uint8_t> r = std::move(s_->reports.front());
    s_->reports.pop_front();
    uint32_t n = std::min<uint32_t>(capacity, static_cast<uint32_t>(r.size()));
    std::copy(r.begin(), r.begin() + n, buf);
    return static_cast<int>(n);
  }
  int WriteReport(const uint8_t* report, uint32_t length) override {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->written.emplace_back(report, report + length);
    return static_cast<int>(length);
  }

 private:
  std::shared_ptr<FakeHidBackend::State> s_;
};

}  // namespace

FakeHidBackend::FakeHidBackend(uint16_t input_length, uint16_t output_length)
    : state_(std::make_shared<State>()), previous_(plat::SetHidBackend(this)) {
  state_->in_len = input_length;
  state_->out_len = output_length;
}

FakeHidBackend::~FakeHidBackend() { plat::SetHidBackend(previous_); }

void FakeHidBackend::add_device(uint16_t vendor, uint16_t product) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->devices.emplace_back(vendor, product);
}

void FakeHidBackend::queue_report(const std::vector<uint8_t>& report) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->reports.push_back(report);
}

std::vector<std::vector<uint8_t>> FakeHidBackend::written() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->written;
}

void FakeHidBackend::clear_written() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->written.clear();
}

int FakeHidBackend::open_count() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->opens;
}

bool FakeHidBackend::device_open() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->open;
}

// Both ids have to match a device added before, else the answer is -4 and out stays empty. Devices
// opened here share one report queue and one list of written reports.
int FakeHidBackend::Open(uint16_t vendor, uint16_t product, std::unique_ptr<plat::HidDevice>* out) {
  out->reset();
  std::lock_guard<std::mutex> lock(state_->mutex);
  for (auto& [v, p] : state_->devices) {
    if (v == vendor && p == product) {
      ++state_->opens;
      state_->open = true;
      *out = std::make_unique<FakeHidDevice>(state_);
      return 0;
    }
  }
  return -4;
}

// ---- Pseudo-terminal pair ----

PtyPair::~PtyPair() { stop_feeder(); }

bool PtyPair::feed(const std::string& bytes) { return pty_.write_all(bytes.data(), bytes.size(), 2000); }

void PtyPair::start_feeder(std::string bytes) {
  // The old thread has to be joined first: assigning to a std::thread that is still joinable ends
  // the program. Only then is stop_ cleared, or the old feeder could miss its signal.
  stop_feeder();
  stop_.store(false);
  feeder_ = std::thread([this, b = std::move(bytes)] {
    size_t done = 0;
    while (done < b.size() && !stop_.load()) {
      pollfd p{pty_.master(), POLLOUT, 0};
      // The short poll lets the loop look at stop_ about every 20 ms even when nobody reads the
      // other end and the terminal stays full.
      if (::poll(&p, 1, 20) <= 0) continue;
      const long n = pty_.write_some(b.data() + done, b.size() - done);
      // A write may take only part of the bytes; the next round goes on from there, and a failed
      // one is tried again.
      if (n > 0) done += static_cast<size_t>(n);
    }
  });
}

void PtyPair::stop_feeder() {
  stop_.store(true);
  // Returns only when the thread, which uses this object, has ended. Calling it with no feeder
  // running does nothing, so the destructor can always call it.
  if (feeder_.joinable()) feeder_.join();
}

std::string PtyPair::drain() { return pty_.read_available(); }

}  // namespace plat::testing
