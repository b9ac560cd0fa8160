// A pseudo-terminal pair in raw mode: one side writes into the master what a receiver would send, and
// a serial port opened on the slave's path (through the COM map of <plat/sys/serial.h>) reads it.
//
//   plat::PseudoTerminal pty;                      // ok() false when none can be opened
//   plat::set_com_map_override({{5, pty.slave_path()}});
//   pty.write_all("$GPGGA,...\r\n", 2000);         // waits for room at most 2 s between writes
//   pty.write_some(bytes.data(), bytes.size());    // what fits now, never waiting
//
// The master is non-blocking; both descriptors are closed on exec and when the object goes. The slave
// descriptor is kept open for the object's life, so the master never reads a hang-up while the port is
// closed and reopened.
#pragma once

#include <plat/base/export.h>

#include <cstddef>
#include <string>

namespace plat {

class PLAT_API PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return master_ >= 0; }
  int master() const { return master_; }
  int slave() const { return slave_; }
  const std::string& slave_path() const { return path_; }

  // Writes every byte, waiting at most `timeout_ms` for room each time the master is full; false on a
  // failure or when no room came in time.
  bool write_all(const char* data, size_t size, int timeout_ms);
  // Writes what the master takes now; answers the number written (0 when full), or −1 on a failure.
  long write_some(const char* data, size_t size);
  // Everything the slave's side wrote that the master can read now.
  std::string read_available();
  // The bytes written into the master that the slave's side can read now (FIONREAD), −1 on a failure.
  // A pseudo-terminal hands written bytes to the slave asynchronously, so this may lag a write.
  long slave_readable() const;
  // Waits until the slave's side can read at least `bytes`, at most `timeout_ms`; false when it could not
  // be asked or the bytes did not arrive in time (a reader on the slave's path took them meanwhile).
  bool wait_slave_readable(size_t bytes, int timeout_ms) const;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

}  // namespace plat
