// The device settle on the tick: an auto-detected receiver started as a Garmin binary receiver (make 5)
// on a pseudo-terminal that sends NMEA sentences over and over. Detection walks on from the Garmin
// protocol through the other protocols and comes back to COM 5 with NMEA; the first fix then settles the
// device settings once: the make corrected to NMEA's (2), the port and make 2's settings written to both
// copies, and code 12 sent to the control.
#include "fake_control.h"
#include "nmea_fixture.h"
#include "pty_feed.h"
#include "system_fixture.h"

#include <plat/testing/environment.h>
#include <plat/testing/virtual_clock.h>

#include <cstring>
#include <string>

namespace gps::component::testing {
namespace {

struct VirtualTime {
  plat::testing::VirtualClock clock;
};

class DeviceSettle : public VirtualTime, public GpsSystemTest {};

TEST_F(DeviceSettle, AnAutoDetectedNmeaReceiverIsSettledOnceAsMakeTwo) {
  plat::testing::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  plat::testing::ScopedComMap map({{5, pty.slave_path()}});
  RealSerialPorts ports;
  plat::ComObject<RecordingControl>* control = NewRecordingControl();
  {
    Holder gps;
    ASSERT_TRUE(gps->DeviceList().LoadDeviceList(GPS_DEVICES_FILE));
    gps->SetControlForTest(static_cast<IQuorvel_GPS_Control*>(control));
    ControlState& s = gps->State();
    std::strcpy(s.DeviceSettings, "9600,8,N,1");
    LONG ok = 0;
    Bstr name("GPS 1");
    ASSERT_EQ(gps->Initialize(1, name, -1, -1, &ok), S_OK);
    ASSERT_EQ(gps->SetAutoDetect(1), S_OK);
    Bstr settings("9600,8,N,1");
    LONG started = 0;
    ASSERT_EQ(gps->StartEx(1, 1, 1, 5, 5, settings, 0.0, 0.0, 0.0, &started), S_OK);
    ASSERT_EQ(started, 1);
    ASSERT_EQ(gps->SetDisplayPosition(1, 1), S_OK);
    clock.wait_for_waiting(1);
    control->Clear();  // the start's own codes

    // One epoch with a 3-D fix, sent again and again at 4800 baud (48 bytes a 100 ms step).
    const std::string epoch =
        gps::testing::Sentence("GPGGA,120000.00,4736.000,N,12220.000,W,1,08,1.0,50.0,M,-17.0,M,,") +
        gps::testing::Sentence("GPRMC,120000.00,A,4736.000,N,12220.000,W,5.0,90.0,010203,,,A");
    std::string stream;
    size_t at = 0;
    int steps = 0, garmin_steps = 0;
    auto step = [&] {
      if (stream.size() < at + 48) stream = stream.substr(at) + epoch, at = 0;
      ASSERT_TRUE(FeedSettled(pty, stream.substr(at, 48)));
      at += 48;
      clock.advance(100);
      pty.drain();  // what the receiver's protocols send
      ASSERT_EQ(gps->OnTimer(1, nullptr, 0), S_OK);
      ++steps;
    };
    INT type = -1, port = -1;
    gps->GetType(1, &type);
    EXPECT_NE(type, 0) << "detection starts with the make's own protocol";
    // Detection walks the protocols (some 40 s) and comes back with NMEA; the tick settles the first fix.
    while (steps < 1200 && control->Codes().empty()) {
      step();
      if (HasFatalFailure()) return;
      gps->GetType(1, &type);
      garmin_steps += type == 1;
    }
    EXPECT_GT(garmin_steps, 0) << "the Garmin protocol was listened to first";
    gps->GetType(1, &type);
    gps->GetComPort(1, &port);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(port, 5);
    ASSERT_EQ(control->Codes(), std::vector<LONG>{12});
    EXPECT_EQ(s.SelectedDevice, 2) << "make 5's protocol is not the one detected: NMEA's make";
    EXPECT_EQ(s.SelectedPort, 5);
    EXPECT_STREQ(s.DeviceSettings, "4800,8,N,1") << "make 2's settings from the device list";
    EXPECT_EQ(s.HoldSelectedDevice, 2);
    EXPECT_EQ(s.HoldSelectedPort, 5);
    EXPECT_STREQ(s.HoldDeviceSettings, "4800,8,N,1");

    // Once per start: later fixes leave the settings alone.
    s.SelectedDevice = 7;
    for (int i = 0; i < 30; ++i) {
      step();
      if (HasFatalFailure()) return;
    }
    EXPECT_EQ(s.SelectedDevice, 7);
    EXPECT_EQ(control->Codes(), std::vector<LONG>{12});
    gps->SetControlForTest(nullptr);
    gps->StopEx(1);
    gps->FinalRelease();
  }
  control->Release();
}

}  // namespace
}  // namespace gps::component::testing
