// The pseudo-terminal pair: a serial port opened on the slave by its COM number reads what the master
// wrote and writes what the master reads; writing what fits never waits.
#include <plat/sys/pty.h>
#include <plat/sys/serial.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <map>
#include <memory>
#include <string>

namespace {

struct ComMap {
  explicit ComMap(std::map<uint32_t, std::string> m) { plat::set_com_map_override(std::move(m)); }
  ~ComMap() { plat::set_com_map_override(std::nullopt); }
};

TEST(PseudoTerminal, ASerialPortOnTheSlaveTalksWithTheMaster) {
  plat::PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  ASSERT_FALSE(pty.slave_path().empty());
  ComMap map({{9, pty.slave_path()}});
  std::unique_ptr<plat::SerialPort> port;
  ASSERT_EQ(plat::CurrentSerialBackend().Open(9, plat::SerialSettings{4800, 8, 'N', 1}, &port), 0);
  const std::string sent = "$GPGGA,1\r\n";
  ASSERT_TRUE(pty.write_all(sent.data(), sent.size(), 2000));
  std::string got;
  // The terminal layer hands the bytes on by itself; each read waits at most its bound.
  for (int tries = 0; got.size() < sent.size() && tries < 1000; ++tries) {
    const int b = port->ReadByte();
    ASSERT_NE(b, -2);
    if (b >= 0) got.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(got, sent);
  const uint8_t reply[] = {'o', 'k'};
  ASSERT_EQ(port->Write(reply, 2), 0);
  std::string back;
  while (back.size() < 2) {
    pollfd p{pty.master(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    back += pty.read_available();
  }
  EXPECT_EQ(back, "ok");
  EXPECT_EQ(port->Close(), 0);
}

TEST(PseudoTerminal, WriteSomeTakesWhatFitsAndAnswersZeroWhenFull) {
  plat::PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const std::string block(4096, 'x');
  long total = 0, n = 1;
  for (int i = 0; i < 4096 && n > 0; ++i) {
    n = pty.write_some(block.data(), block.size());
    ASSERT_GE(n, 0);
    total += n;
  }
  EXPECT_EQ(n, 0) << "never full after " << total << " bytes";
  EXPECT_GT(total, 0);
  // Full: write_all gives up after its wait.
  EXPECT_FALSE(pty.write_all(block.data(), block.size(), 10));
}

}  // namespace
