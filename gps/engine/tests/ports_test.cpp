// Ports: serial on a pseudo-terminal, the COM map, named files and devices, and HID on the fake backend.
#include "engine_fixture.h"

#include <gps/engine/device.h>

#include <plat/sys/hid.h>
#include <plat/sys/serial.h>
#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace gps::testing {
namespace {

// A serial port record on COM `com` with the given settings.
std::unique_ptr<GpsPort> SerialRecord(uint32_t com, uint32_t baud = 9600, char parity = 'N', uint8_t stop = 1) {
  // The record is only filled in here; nothing is opened until a test hands it to OpenPort.
  auto p = std::make_unique<GpsPort>();
  p->kind = kPortSerial;
  p->address = com;
  p->baud = baud;
  p->parity = parity;
  p->stopBits = stop;
  p->dataBits = 8;
  return p;
}

TEST(SerialSettings, DcbToTermiosTable) {
  // For a row with a non-zero rc the speed, size and flag columns are fillers: the loop moves on
  // before it compares them.
  struct Row {
    plat::SerialSettings s;
    int rc;
    speed_t speed;
    tcflag_t size;
    bool parenb, parodd, cstopb;
  };
  // The starting record has odd parity and two stop bits, so "kept" shows.
  const Row rows[] = {
      {{4800, 8, 'N', 1}, 0, B4800, CS8, false, false, false},
      {{9600, 7, 'E', 2}, 0, B9600, CS7, true, false, true},
      {{19200, 5, 'O', 1}, 0, B19200, CS5, true, true, false},
      {{115200, 6, 'X', 3}, 0, B115200, CS6, true, true, true},
      {{12345, 8, 'N', 1}, -5, B0, CS8, false, false, false},
      {{9600, 9, 'N', 1}, -5, B0, CS8, false, false, false},
  };
  // Unknown parity and stop values are not errors, unlike unknown speeds and data sizes. The 'X'
  // with 3 row returns 0 and keeps the starting PARENB, PARODD and CSTOPB, so all three are
  // expected true.
  for (const Row& r : rows) {
    termios tio{};
    // CRTSCTS here and IXON and IXOFF below start set, so the later checks for zero prove that the
    // call switches flow control off.
    tio.c_cflag = PARENB | PARODD | CSTOPB | CRTSCTS;
    tio.c_iflag = IXON | IXOFF;
    termios before = tio;
    int rc = plat::apply_serial_settings(tio, r.s);
    ASSERT_EQ(rc, r.rc) << r.s.baud;
    if (rc != 0) {
      // A refused setting must leave the whole record as it was. 12345 baud comes with valid data
      // bits and parity, and even those may not be applied.
      EXPECT_EQ(std::memcmp(&tio, &before, sizeof(tio)), 0);
      continue;
    }
    EXPECT_EQ(cfgetospeed(&tio), r.speed);
    EXPECT_EQ(tio.c_cflag & CSIZE, r.size);
    EXPECT_EQ((tio.c_cflag & PARENB) != 0, r.parenb) << r.s.parity;
    EXPECT_EQ((tio.c_cflag & PARODD) != 0, r.parodd) << r.s.parity;
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, r.cstopb) << int(r.s.stop_bits);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY), 0u);
    // CLOCAL makes the line ignore modem status, and CREAD switches the receiver on. The starting
    // flags hold neither, so the call must add them.
    EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
    EXPECT_NE(tio.c_cflag & CREAD, 0u);
    // With VMIN and VTIME both 0, a non-canonical read returns at once with whatever has arrived,
    // even nothing.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
  }
}

TEST(SerialSettings, WriteBoundIsFifteenMsAByteAndTen) {
  plat::COMMTIMEOUTS t;
  // 15 × 2 + 10 = 40 ms, and below 15 × 65536 + 10 = 983050 ms. The bound grows with the length,
  // so one large write may hold its caller for minutes.
  EXPECT_EQ(plat::serial_write_bound_ms(t, 2), 40u);
  EXPECT_EQ(plat::serial_write_bound_ms(t, 65536), 983050u);  // about 16 minutes
  EXPECT_EQ(plat::serial_read_bound_ms(t, 1), 10u);
}

// Googletest builds the fixture anew for each test, so every test gets its own pseudo-terminal and
// no bytes or line settings carry over.
class SerialPtyTest : public ::testing::Test {
 protected:
  plat::testing::PtyPair pty;
};

TEST_F(SerialPtyTest, OpenReadWriteAndCloseByComNumber) {
  ASSERT_TRUE(pty.ok());
  plat::testing::ScopedComMap map({{5, pty.slave_path()}});
  auto port = SerialRecord(5, 4800, 'O', 2);
  ASSERT_EQ(OpenPort(*port), 0);  // DTR on a pty counts as raised
  termios tio{};
  // Line settings belong to the terminal, not to a descriptor, so the harness's own slave
  // descriptor shows what OpenPort applied.
  ASSERT_EQ(tcgetattr(pty.slave(), &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), B4800);
  EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
  EXPECT_NE(tio.c_cflag & PARODD, 0u);
  EXPECT_EQ(PortReadByte(*port), -1);  // no data
  ASSERT_TRUE(pty.feed("A"));
  int b = -1;
  // A byte fed to the master may take a moment to become readable on the slave, so an early -1 is
  // retried, up to 100 times.
  for (int i = 0; i < 100 && b < 0; ++i) b = PortReadByte(*port);
  EXPECT_EQ(b, 'A');
  const uint8_t req[] = {'h', 'i'};
  EXPECT_EQ(PortWrite(*port, req, 2), 0);
  EXPECT_EQ(pty.drain(), "hi");
  // A second open of the same port is refused (the flock; root bypasses the exclusive flag).
  auto second = SerialRecord(5);
  // The first record still holds COM5, so the lock turns the second one away with the same -4 as a
  // missing path.
  EXPECT_EQ(OpenPort(*second), -4);
  // A failed open is reported by the next close as well, and that close clears it: first -4, then
  // 0.
  EXPECT_EQ(ClosePort(*second), -4);  // close of a port whose open failed
  EXPECT_EQ(ClosePort(*second), 0);
  EXPECT_EQ(ClosePort(*port), 0);
  // Reopen while the harness keeps its slave open: the exclusive flag was cleared at close.
  EXPECT_EQ(OpenPort(*port), 0);
  EXPECT_EQ(ClosePort(*port), 0);
  EXPECT_EQ(ClosePort(*port), 0);  // nothing to close
}

TEST_F(SerialPtyTest, CloseFlushesWhatWasNotRead) {
  ASSERT_TRUE(pty.ok());
  plat::testing::ScopedComMap map({{5, pty.slave_path()}});
  auto port = SerialRecord(5);
  ASSERT_EQ(OpenPort(*port), 0);
  ASSERT_TRUE(pty.feed("unread"));
  usleep(0);
  ASSERT_EQ(ClosePort(*port), 0);
  ASSERT_EQ(OpenPort(*port), 0);
  // Open flushes as well; nothing of the old bytes comes back.
  EXPECT_EQ(PortReadByte(*port), -1);
  ClosePort(*port);
}

TEST_F(SerialPtyTest, WriteToAFullPtyFailsWithinItsBound) {
  ASSERT_TRUE(pty.ok());
  plat::testing::ScopedComMap map({{5, pty.slave_path()}});
  auto port = SerialRecord(5);
  ASSERT_EQ(OpenPort(*port), 0);
  // Fill the slave -> master direction until even one byte does not fit.
  int fd = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  std::string chunk(1024, 'x');
  // Nothing reads the master, so the queue stays full once filled. A short write still counts as
  // progress; the one-byte loop then takes up any room too small for a chunk.
  while (::write(fd, chunk.data(), chunk.size()) > 0) {
  }
  while (::write(fd, "x", 1) > 0) {
  }
  // EAGAIN shows that the filling stopped because the queue was full and not because of some other
  // error.
  ASSERT_EQ(errno, EAGAIN);
  const uint8_t two[] = {1, 2};
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PortWrite(*port, two, 2), -3);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 2000);  // bounded (40 ms); generous for loaded machines
  ::close(fd);
  ClosePort(*port);
}

TEST(SerialOpen, MissingPathAndUnmappedNumber) {
  plat::testing::ScopedComMap map({{5, "/nonexistent/tty"}});
  auto port = SerialRecord(5);
  // COM5 has a path that does not exist and COM6 has no path at all. Both give -4, so a caller
  // can't tell them apart by the code.
  EXPECT_EQ(OpenPort(*port), -4);
  auto unmapped = SerialRecord(6);
  EXPECT_EQ(OpenPort(*unmapped), -4);
}

TEST(ComMap, SourcesInOrder) {
  // Dropping any override lets the lookup use its own sources: the built-in table, the registry
  // and the environment.
  plat::set_com_map_override(std::nullopt);
  // The built-in table runs in three blocks: COM1 to 4 are ttyS(n-1), 5 to 12 ttyUSB(n-5), 13 to
  // 16 ttyACM(n-13). COM12 thus gives ttyUSB7, while 0 and 17 fall outside.
  EXPECT_EQ(plat::com_port_path(1).value_or(""), "/dev/ttyS0");
  EXPECT_EQ(plat::com_port_path(4).value_or(""), "/dev/ttyS3");
  EXPECT_EQ(plat::com_port_path(5).value_or(""), "/dev/ttyUSB0");
  EXPECT_EQ(plat::com_port_path(12).value_or(""), "/dev/ttyUSB7");
  EXPECT_EQ(plat::com_port_path(13).value_or(""), "/dev/ttyACM0");
  EXPECT_EQ(plat::com_port_path(16).value_or(""), "/dev/ttyACM3");
  EXPECT_FALSE(plat::com_port_path(17).has_value());
  EXPECT_FALSE(plat::com_port_path(0).has_value());
  {
    plat::testing::RegistrySandbox reg(R"([HKEY_LOCAL_MACHINE\Software\Quorvel\Platform\SerialPorts]
"COM2"="/dev/from-registry"
"COM20"="/dev/high"
)");
    // A registry value replaces the built-in path for COM2 and can also add a number beyond the
    // table, such as COM20.
    EXPECT_EQ(plat::com_port_path(2).value_or(""), "/dev/from-registry");
    EXPECT_EQ(plat::com_port_path(20).value_or(""), "/dev/high");
    // The environment comes before the registry: COM2 now has a value in both, and this one is
    // returned.
    setenv("QUORVEL_COM2", "/dev/from-env", 1);
    EXPECT_EQ(plat::com_port_path(2).value_or(""), "/dev/from-env");
    {
      // A test map is complete: unlisted numbers are unmapped and the environment is not read.
      plat::testing::ScopedComMap map({{7, "/dev/pts/99"}});
      EXPECT_EQ(plat::com_port_path(7).value_or(""), "/dev/pts/99");
      // COM2 still has a registry and an environment value and COM1 a built-in path, yet neither
      // is consulted while the test map stands.
      EXPECT_FALSE(plat::com_port_path(2).has_value());
      EXPECT_FALSE(plat::com_port_path(1).has_value());
    }
    // The variable belongs to the whole process and would change COM2 for later tests if it stayed
    // set.
    unsetenv("QUORVEL_COM2");
  }
}

// ---- Kind 2 ----

std::unique_ptr<GpsPort> NamedRecord(const std::string& path) {
  auto p = std::make_unique<GpsPort>();
  p->kind = kPortNamed;
  // snprintf cuts a path that is too long for the field and still ends it with a null.
  std::snprintf(p->name, sizeof(p->name), "%s", path.c_str());
  return p;
}

// Collects bytes until a read gives any negative result, so an error stops it just as the end
// does; callers that care check PortAtEnd afterwards.
std::string ReadAll(GpsPort& port) {
  std::string out;
  for (;;) {
    int b = PortReadByte(port);
    if (b < 0) break;
    // The end flag is raised by the read that finds nothing, not by the one that takes the last
    // byte.
    EXPECT_FALSE(PortAtEnd(port)) << "end flag before the last byte";
    out.push_back(static_cast<char>(b));
  }
  return out;
}

TEST(NamedPort, ReplaySourceComesBackByteForByteAndIsNeverWritten) {
  plat::testing::ScratchDir dir;
  // The length is given because the text holds a null byte; without it the string would stop after
  // the line feed, at 10 bytes instead of 17.
  const std::string bytes = std::string("$GPGGA,1\r\n\0\xff tail", 17);
  auto path = dir.write_file("capture.log", bytes);
  auto port = NamedRecord(path.string());
  ASSERT_EQ(OpenPort(*port), 0);
  const uint8_t req[] = {'R', 'Q'};
  // The write reports success, but its bytes go to the transcript; the file is compared at the end
  // to show that it did not change.
  EXPECT_EQ(PortWrite(*port, req, 2), 0);
  EXPECT_EQ(ReadAll(*port), bytes);
  EXPECT_TRUE(PortAtEnd(*port));
  EXPECT_EQ(PortReadByte(*port), -1);
  EXPECT_EQ(PortTranscript(*port), "RQ");
  EXPECT_EQ(ClosePort(*port), 0);
  EXPECT_EQ(plat::testing::ScratchDir::read_file(path), bytes);
}

// A line read takes the bytes PortReadByte would give: up to and with the first line feed, at most the
// count asked (and kPortRunBytes), and ends at a read that gives no byte with that read's result.
TEST(NamedPort, LinesEndAfterTheLineFeedAtTheCountOrAtTheEnd) {
  plat::testing::ScratchDir dir;
  // Ten bytes longer than one run, so this line can't come back in a single call.
  const std::string longLine(kPortRunBytes + 10, 'x');
  const std::string bytes = "$GPGGA,1\r\n\nab" + longLine + "\ntail";
  auto path = dir.write_file("capture.log", bytes);
  auto port = NamedRecord(path.string());
  ASSERT_EQ(OpenPort(*port), 0);
  uint8_t buf[2 * kPortRunBytes];
  auto line = [&](uint32_t max, int expectStatus) {
    // 99 is not an expected status, so a call that failed to set it would show.
    int status = 99;
    const uint32_t n = PortReadLine(*port, buf, max, &status);
    EXPECT_EQ(status, expectStatus);
    return std::string(reinterpret_cast<const char*>(buf), n);
  };
  EXPECT_EQ(line(100, 0), "$GPGGA,1\r\n");
  EXPECT_EQ(line(100, 0), "\n");
  EXPECT_EQ(line(1, 0), "a");
  // The buffer and the count allow two runs, but the call stops at kPortRunBytes: the 'b' and
  // kPortRunBytes - 1 of the x's. That leaves 11 x's and the line feed for the next call.
  EXPECT_EQ(line(2 * kPortRunBytes, 0), "b" + longLine.substr(0, kPortRunBytes - 1));
  EXPECT_EQ(line(100, 0), longLine.substr(kPortRunBytes - 1) + "\n");
  EXPECT_FALSE(PortAtEnd(*port));
  // The last line has no line feed, so its bytes arrive together with -1. A caller must use the
  // returned bytes before acting on the status.
  EXPECT_EQ(line(100, -1), "tail");
  EXPECT_TRUE(PortAtEnd(*port));
  EXPECT_EQ(line(100, -1), "");
  GpsPort odd;
  odd.kind = 9;
  int status = 0;
  // An unknown kind gives no bytes and passes on the -2 that PortReadByte would return.
  EXPECT_EQ(PortReadLine(odd, buf, 4, &status), 0u);
  EXPECT_EQ(status, -2);
}

TEST(NamedPort, MissingFileIsCreatedAndWritten) {
  plat::testing::ScratchDir dir;
  auto path = dir / "new.dev";
  auto port = NamedRecord(path.string());
  ASSERT_EQ(OpenPort(*port), 0);
  EXPECT_TRUE(std::filesystem::exists(path));
  const uint8_t req[] = {'a', 'b'};
  EXPECT_EQ(PortWrite(*port, req, 2), 0);
  // A file created by the open takes writes and is not treated as a replay source, so it does not
  // report an end.
  EXPECT_FALSE(PortAtEnd(*port));
  ClosePort(*port);
  EXPECT_EQ(plat::testing::ScratchDir::read_file(path), "ab");
}

TEST(NamedPort, FifoIsReadWriteAndNeverAtEnd) {
  plat::testing::ScratchDir dir;
  auto path = dir / "fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  auto port = NamedRecord(path.string());
  ASSERT_EQ(OpenPort(*port), 0);
  const uint8_t req[] = {'z'};
  EXPECT_EQ(PortWrite(*port, req, 1), 0);
  // The port holds both ends of the fifo, so it reads back its own byte. Its own write end also
  // keeps an empty fifo from looking finished.
  EXPECT_EQ(PortReadByte(*port), 'z');
  EXPECT_EQ(PortReadByte(*port), -1);
  EXPECT_FALSE(PortAtEnd(*port));
  // The byte really went into the fifo; the transcript is for writes that are held back from a
  // source.
  EXPECT_EQ(PortTranscript(*port), "");
  ClosePort(*port);
}

// A port named as a source: a pipe the caller feeds is read without waiting (−1 while it is empty, never
// at its end while a writer holds it), ends once its last writer closes it, and is never written; its
// transcript keeps only its first kPortTranscriptBytes.
TEST(NamedPort, PipeNamedAsASourceEndsWhenItsWriterCloses) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto port = NamedRecord("/dev/fd/" + std::to_string(fds[0]));
  // Must be set before OpenPort. It makes the port treat the pipe as input, so writes go to the
  // transcript and the end can be seen.
  port->source = true;
  ASSERT_EQ(OpenPort(*port), 0);
  ::close(fds[0]);
  EXPECT_EQ(PortReadByte(*port), -1);  // empty: no byte now, and no end
  EXPECT_FALSE(PortAtEnd(*port));
  ASSERT_EQ(write(fds[1], "ab", 2), 2);
  EXPECT_EQ(PortReadByte(*port), 'a');
  EXPECT_EQ(PortReadByte(*port), 'b');
  EXPECT_EQ(PortReadByte(*port), -1);
  EXPECT_FALSE(PortAtEnd(*port));
  const std::string answer(kPortTranscriptBytes + 10, 'w');
  // Success is reported for the full length although the last 10 bytes do not fit in the
  // transcript and are dropped.
  EXPECT_EQ(PortWrite(*port, reinterpret_cast<const uint8_t*>(answer.data()), static_cast<uint32_t>(answer.size())), 0);
  EXPECT_EQ(PortWrite(*port, reinterpret_cast<const uint8_t*>("x"), 1), 0);
  EXPECT_EQ(PortTranscript(*port), answer.substr(0, kPortTranscriptBytes));
  // The byte is still in the pipe when the writer closes. It is delivered first, and only the read
  // after it finds the end.
  ASSERT_EQ(write(fds[1], "c", 1), 1);
  ::close(fds[1]);
  EXPECT_EQ(PortReadByte(*port), 'c');
  EXPECT_EQ(PortReadByte(*port), -1);
  EXPECT_TRUE(PortAtEnd(*port));
  EXPECT_EQ(ClosePort(*port), 0);
}

TEST(NamedPort, CloseWithoutHandleAndBadPaths) {
  auto port = NamedRecord("");
  EXPECT_EQ(ClosePort(*port), 0);  // never opened: nothing closed
  EXPECT_EQ(OpenPort(*port), -4);
  EXPECT_EQ(ClosePort(*port), -4);
  auto missing_dir = NamedRecord("/nonexistent/folder/file");
  // Opening creates a missing file but not the folders above it.
  EXPECT_EQ(OpenPort(*missing_dir), -4);
  GpsPort odd;
  odd.kind = 9;
  // An unknown kind fails each operation with that operation's own code: -4 for open and close, -2
  // for reads, -3 for writes.
  EXPECT_EQ(OpenPort(odd), -4);
  EXPECT_EQ(ClosePort(odd), -4);
  EXPECT_EQ(PortReadByte(odd), -2);
  const uint8_t b = 0;
  EXPECT_EQ(PortWrite(odd, &b, 1), -3);
  uint8_t buf[4];
  EXPECT_EQ(PortReadBytes(odd, buf, 4), -2);
}

// ---- HID ----

std::unique_ptr<GpsPort> HidRecord(uint8_t kind) {
  auto p = std::make_unique<GpsPort>();
  p->kind = kind;
  // For HID kinds address and baud carry the pair of ids instead of a COM number and a speed; they
  // must match the pair given to add_device.
  p->address = 0x0572;
  p->baud = 0x1000;
  return p;
}

// Builds a 9-byte input report: a zero, the header, then up to 7 data bytes, with longer data cut.
// The header's high four bits are the sequence and its low four the data count, so 0x43 means
// sequence 4 with 3 bytes.
std::vector<uint8_t> Report(uint8_t header, std::vector<uint8_t> data = {}) {
  std::vector<uint8_t> r(9, 0);
  r[1] = header;
  for (size_t i = 0; i < data.size() && i < 7; ++i) r[2 + i] = data[i];
  return r;
}

TEST(HidPort, SequencedReportsAcknowledgedAndDropped) {
  plat::testing::FakeHidBackend hid;
  hid.add_device(0x0572, 0x1000);
  auto port = HidRecord(kPortHidSequenced);
  ASSERT_EQ(OpenPort(*port), 0);
  EXPECT_EQ(hid.written(), (std::vector<std::vector<uint8_t>>{{0, 17, 2}}));
  // Clears the report sent by the open, so the later list holds acknowledgements alone.
  hid.clear_written();
  hid.queue_report(Report(0x02, {'a', 'b'}));  // sequence 0 on a new port: dropped
  EXPECT_EQ(PortReadByte(*port), -1);
  hid.queue_report(Report(0x21, {'x'}));
  EXPECT_EQ(PortReadByte(*port), 'x');
  hid.queue_report(Report(0x25, {'1', '2', '3', '4', '5'}));  // same sequence 2: dropped
  EXPECT_EQ(PortReadByte(*port), -1);
  hid.queue_report(Report(0x38));  // count 8: dropped
  EXPECT_EQ(PortReadByte(*port), -1);
  // Sequence 4 is accepted straight after 2. A report is dropped for repeating the last accepted
  // sequence, not for skipping numbers.
  hid.queue_report(Report(0x43, {'p', 'q', 'r'}));
  // One report serves three reads: the bytes not yet taken wait in the port.
  EXPECT_EQ(PortReadByte(*port), 'p');
  EXPECT_EQ(PortReadByte(*port), 'q');
  EXPECT_EQ(PortReadByte(*port), 'r');
  EXPECT_EQ(PortReadByte(*port), -1);  // no report within the read time
  // All five reports are acknowledged with their header echoed, the three dropped ones included.
  EXPECT_EQ(hid.written(), (std::vector<std::vector<uint8_t>>{
                               {0, 6, 0x02}, {0, 6, 0x21}, {0, 6, 0x25}, {0, 6, 0x38}, {0, 6, 0x43}}));
  hid.queue_report(std::vector<uint8_t>(8, 0x51));  // wrong size: refused
  EXPECT_EQ(PortReadByte(*port), -2);
  hid.clear_written();
  const uint8_t msg[] = {1, 2, 3, 4, 5};
  // Each byte travels in its own output report, and one closing report follows the last, so 5
  // bytes make 6 reports.
  EXPECT_EQ(PortWrite(*port, msg, 5), 0);
  EXPECT_EQ(hid.written(), (std::vector<std::vector<uint8_t>>{
                               {0, 2, 1}, {0, 2, 2}, {0, 2, 3}, {0, 2, 4}, {0, 2, 5}, {0, 3, 0}}));
  // The last accepted sequence survives a close and reopen.
  hid.clear_written();
  EXPECT_EQ(ClosePort(*port), 0);
  EXPECT_EQ(hid.written(), (std::vector<std::vector<uint8_t>>{{0, 17, 8}}));
  ASSERT_EQ(OpenPort(*port), 0);
  // The same record is reopened, so it still remembers sequence 4 and refuses a report that a new
  // record would accept.
  hid.queue_report(Report(0x41, {'z'}));  // sequence 4 again: dropped
  EXPECT_EQ(PortReadByte(*port), -1);
  ClosePort(*port);
}

TEST(HidPort, AcknowledgeOnlyKindDeliversNothing) {
  plat::testing::FakeHidBackend hid;
  hid.add_device(0x0572, 0x1000);
  auto port = HidRecord(kPortHidAck);
  ASSERT_EQ(OpenPort(*port), 0);
  hid.queue_report(Report(0x11, {'a'}));
  // The report is acknowledged, but its data is not handed over: the read gives -2 even though a
  // byte was sent.
  EXPECT_EQ(PortReadByte(*port), -2);
  EXPECT_EQ(hid.written(), (std::vector<std::vector<uint8_t>>{{0, 6, 0x11}}));
  const uint8_t b = 1;
  EXPECT_EQ(PortWrite(*port, &b, 1), -3);
  ClosePort(*port);
  EXPECT_EQ(PortReadByte(*port), -3);  // no handle
}

TEST(HidPort, WrongOutputLengthRefusesWrites) {
  // Input reports keep their 9 bytes; the output length of 8 is the odd one. The open still
  // succeeds, and the mismatch shows when something is to be sent.
  plat::testing::FakeHidBackend hid(9, 8);
  hid.add_device(0x0572, 0x1000);
  auto port = HidRecord(kPortHidSequenced);
  ASSERT_EQ(OpenPort(*port), 0);
  const uint8_t b = 1;
  EXPECT_EQ(PortWrite(*port, &b, 1), -3);
  // Empty also means that the report normally sent on opening was held back.
  EXPECT_TRUE(hid.written().empty());
  ClosePort(*port);
}

TEST(HidPort, AbsentDeviceAndMissingLibrary) {
  {
    plat::testing::FakeHidBackend hid;
    auto port = HidRecord(kPortHidSequenced);
    EXPECT_EQ(OpenPort(*port), -4);
    // A failed open must not leave the record claiming a buffer.
    EXPECT_FALSE(port->hasBuffer);
  }
  // The real backend pointed at a library that does not exist: HID opens fail, serial still opens.
  plat::set_hidapi_library_name("libquorvel-no-such-hid-library.so.0");
  auto port = HidRecord(kPortHidAck);
  EXPECT_EQ(OpenPort(*port), -4);
  // A failed library load is not final: the second open makes a fresh attempt and fails in the
  // same way.
  EXPECT_EQ(OpenPort(*port), -4);  // tried again
  // The library name outlives this test, so the usual one is put back for later HID opens.
  plat::set_hidapi_library_name("libhidapi-hidraw.so.0");
  plat::testing::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  plat::testing::ScopedComMap map({{3, pty.slave_path()}});
  auto serial = SerialRecord(3);
  EXPECT_EQ(OpenPort(*serial), 0);
  ClosePort(*serial);
}

TEST(HidPort, ReportLengthsFromADescriptor) {
  // Vendor page; 8 input bytes and 2 output bytes, no report ids.
  const std::vector<uint8_t> d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00,
                                  0x75, 0x08, 0x95, 0x08, 0x09, 0x01, 0x81, 0x02, 0x95, 0x02, 0x09, 0x01,
                                  0x91, 0x02, 0xC0};
  uint16_t in = 0, out = 0;
  ASSERT_TRUE(plat::hid_report_lengths(d, &in, &out));
  // Both lengths count one leading byte for the report id, even though this descriptor uses none:
  // 8 + 1 = 9 and 2 + 1 = 3.
  EXPECT_EQ(in, 9);
  EXPECT_EQ(out, 3);
  EXPECT_FALSE(plat::hid_report_lengths({}, &in, &out));
  EXPECT_FALSE(plat::hid_report_lengths({0x27, 0xFF}, &in, &out));  // cut short
}

TEST(HidPort, RealDeviceThroughUhid) {
  const char* opt = std::getenv("QUORVEL_UHID_TEST");
  // The null check comes first because building a std::string from a null pointer is undefined.
  if (!opt || std::string(opt) != "1") GTEST_SKIP() << "set QUORVEL_UHID_TEST=1 to run against /dev/uhid";
  if (access("/dev/uhid", W_OK) != 0) GTEST_SKIP() << "/dev/uhid is not writable here";
  GTEST_SKIP() << "the uhid device side is not written yet";
}

}  // namespace
}  // namespace gps::testing
