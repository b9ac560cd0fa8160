// IQuorvel_GPS_Device over the device list of the test data file.
#include "bound_fixture.h"

namespace gps::component::testing {
namespace {

using Devices = BoundSystem;

// Checks that the system object hands out its device list as GPS_Device records and merges a
// record back into it. Both tests call Connect() before they read the list, and the record texts
// are converted from BSTR to Windows-1252 to compare them with the entries.
TEST_F(Devices, ListAsRecords) {
  Connect();
  const int32_t count = gps->DeviceList().GetCount();
  ASSERT_GT(count, 2);
  EXPECT_EQ(gps->GetDeviceList(nullptr), E_FAIL);
  // Starts as null so that the first call creates the array. The later call gets the same pointer
  // and refills it.
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(gps->GetDeviceList(&array), S_OK);
  ASSERT_EQ(SafeArrayCount(array), static_cast<ULONG>(count));
  for (int32_t i = 0; i < count; ++i) {
    const auto* d = static_cast<GPS_Device*>(SafeArrayElement(array, static_cast<ULONG>(i)));
    const GpsDeviceEntry* e = gps->DeviceList().GetAt(i);
    EXPECT_EQ(plat::bstr_to_cp1252(d->name), e->name);
    EXPECT_EQ(d->make, e->make);
    EXPECT_EQ(plat::bstr_to_cp1252(d->settings), e->settings);
    EXPECT_EQ(plat::bstr_to_cp1252(d->instructions), e->instructions);
  }
  // Filled again in place: the old texts are freed (the sanitizer build checks for leaks).
  ASSERT_EQ(gps->GetDeviceList(&array), S_OK);
  EXPECT_EQ(SafeArrayCount(array), static_cast<ULONG>(count));
  SafeArrayDestroy(array);
}

TEST_F(Devices, SaveAndGet) {
  Connect();
  // Taken from the second entry instead of written as a number, so the test does not depend on
  // which make stands there.
  const int32_t make = gps->DeviceList().GetAt(1)->make;
  GPS_Device d{};
  d.name = nullptr;  // no change
  d.make = make;
  d.settings = plat::bstr_from_cp1252("4800,8,N,1");
  d.flags = 3;
  d.instructions = nullptr;
  d.waypointmax = 250;
  d.comport = 4;
  EXPECT_EQ(gps->SaveDevice(d), S_OK);
  LONG selected = 0;
  gps->GetSelectedDeviceMake(&selected);
  // Nothing here selects a device explicitly: saving one also makes it the selected device.
  EXPECT_EQ(selected, make);
  GPS_Device out{};
  ASSERT_EQ(gps->GetSelectedDevice(&out), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(out.settings), "4800,8,N,1");
  EXPECT_EQ(plat::bstr_to_cp1252(out.name), gps->DeviceList().GetAt(1)->name);
  EXPECT_EQ(out.waypointmax, 250);
  EXPECT_EQ(out.comport, 4);
  // The texts in a returned record belong to the caller, who has to free them.
  SysFreeString(out.name);
  SysFreeString(out.settings);
  SysFreeString(out.instructions);
  d.make = 9999;
  EXPECT_EQ(gps->SaveDevice(d), E_FAIL);
  SysFreeString(d.settings);
  EXPECT_EQ(gps->GetDevice(9999, &out), E_FAIL);
  EXPECT_EQ(gps->GetDevice(make, nullptr), E_POINTER);
}

}  // namespace
}  // namespace gps::component::testing
