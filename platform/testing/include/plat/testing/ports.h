// Port stand-ins for tests: a complete COM map for the test's lifetime, an in-memory scripted serial
// backend, a fake HID backend and a pseudo-terminal pair.
//
//   ScopedComMap map({{5, pty.slave_path()}});   // every other COM number is unmapped
//   ScriptedSerialBackend serial;                 // installed for its lifetime
//   serial.add_port(3);                           // COM3 opens; the others answer −4
//   serial.deliver(3, "$GPGGA,...\r\n");          // bytes the reads return, one by one
//   serial.answer(3, "\x10\x0a\x02...", "...");   // a write equal to the request queues the reply
//   serial.transcript(3);                         // every byte written to COM3
#pragma once

#include <plat/sys/hid.h>
#include <plat/sys/pty.h>
#include <plat/sys/serial.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat::testing {

// Installs a complete COM map (an empty one by default) for its lifetime.
class ScopedComMap {
 public:
  explicit ScopedComMap(std::map<uint32_t, std::string> map = {});
  ~ScopedComMap();
  ScopedComMap(const ScopedComMap&) = delete;
  ScopedComMap& operator=(const ScopedComMap&) = delete;
};

class ScriptedSerialBackend final : public plat::SerialBackend {
 public:
  ScriptedSerialBackend();
  ~ScriptedSerialBackend() override;
  ScriptedSerialBackend(const ScriptedSerialBackend&) = delete;
  ScriptedSerialBackend& operator=(const ScriptedSerialBackend&) = delete;

  // COM `com` opens with `open_code` (0, or −5/−6/−7 with the port kept as the serial layer does).
  void add_port(uint32_t com, int open_code = 0);
  // Bytes the port's reads return, one a call, after what is queued already.
  void deliver(uint32_t com, const std::string& bytes);
  // Bytes returned without end: the pattern again each time it is used up (a steady stream).
  void deliver_forever(uint32_t com, const std::string& pattern);
  // When a write equals `request`, `reply` is queued for reading.
  void answer(uint32_t com, const std::string& request, const std::string& reply);
  // Reads fail (−2) while set.
  void fail_reads(uint32_t com, bool fail);
  std::string transcript(uint32_t com);
  std::vector<uint32_t> open_attempts();  // every COM number Open was asked for, in order
  int open_count(uint32_t com);            // successful opens
  bool is_open(uint32_t com);
  plat::SerialSettings last_settings(uint32_t com);

  int Open(uint32_t com, const plat::SerialSettings& s, std::unique_ptr<plat::SerialPort>* out) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
  plat::SerialBackend* previous_;
};

class FakeHidBackend final : public plat::HidBackend {
 public:
  explicit FakeHidBackend(uint16_t input_length = 9, uint16_t output_length = 3);
  ~FakeHidBackend() override;
  FakeHidBackend(const FakeHidBackend&) = delete;
  FakeHidBackend& operator=(const FakeHidBackend&) = delete;

  // A device that Open finds.
  void add_device(uint16_t vendor, uint16_t product);
  // One input report (report id byte first), returned by the next read.
  void queue_report(const std::vector<uint8_t>& report);
  std::vector<std::vector<uint8_t>> written();
  void clear_written();
  int open_count();
  bool device_open();

  int Open(uint16_t vendor, uint16_t product, std::unique_ptr<plat::HidDevice>* out) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
  plat::HidBackend* previous_;
};

// A pseudo-terminal pair (plat::PseudoTerminal) with a feeder thread: the test keeps the master (the
// receiver's side) and its own slave descriptor; the engine opens the slave by path.
class PtyPair {
 public:
  PtyPair() = default;
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return pty_.ok(); }
  int master() const { return pty_.master(); }
  int slave() const { return pty_.slave(); }
  const std::string& slave_path() const { return pty_.slave_path(); }
  // Writes bytes to the master (the engine reads them from the slave); false on a failure.
  bool feed(const std::string& bytes);
  // Feeds bytes from a thread of its own until all are written or stop_feeder is called.
  void start_feeder(std::string bytes);
  void stop_feeder();
  // Everything the engine wrote that the master can read now.
  std::string drain();

 private:
  plat::PseudoTerminal pty_;
  std::thread feeder_;
  std::atomic<bool> stop_{false};
};

}  // namespace plat::testing
