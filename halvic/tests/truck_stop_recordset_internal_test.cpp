// The truck-stop record set over the fixture database: its statement, and a full row read and composed.
#include <string>

#include <gtest/gtest.h>

#include "truck_stop.h"

namespace {

// GoogleTest builds a new fixture object for each test, so every test opens its own connection and
// shares no cursor or parameter with another.
class TruckStopRecordset : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read-only access keeps a test from changing the rows the others expect, and noOdbcDialog
    // makes a failed connect an error instead of a prompt that would hang an unattended run.
    // HALVIC_FIXTURE_DB has to be a string literal, because it is joined to the one before it at
    // compile time.
    db_.OpenEx("DRIVER={SQLite3};Database=" HALVIC_FIXTURE_DB, CDatabase::openReadOnly | CDatabase::noOdbcDialog);
  }
  std::string text_of(int32_t id) {
    halvic::TruckStop rs(&db_);
    // The id must be set before Open, which runs the statement with it in place of the question
    // mark.
    rs.m_ID_Param = id;
    rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
    return halvic::compose_truck_stop_text(rs).str();
  }
  CDatabase db_;
};

TEST_F(TruckStopRecordset, StatementIsBuiltFromTheColumnTable) {
  std::string expected = "SELECT ";
  // The comma goes in front of each name but the first, so none is left before FROM.
  for (int i = 0; i < halvic::kTruckStopColumnCount; ++i)
    expected += std::string(i ? "," : "") + halvic::kTruckStopColumns[i].name;
  expected += " FROM [truckstop] WHERE (ID = ?)";
  // m_ID_Param is left as constructed, and the checks below rely on that default matching no row.
  halvic::TruckStop rs(&db_);
  rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
  EXPECT_EQ(rs.GetSQL().str(), expected);
  // The expected text comes from the same table as the statement, so this literal pins the start
  // independently: 7 characters of "SELECT ", then 5, 7 and 10 for the first three names with
  // their commas, and one bracket make 30.
  EXPECT_EQ(expected.substr(0, 30), "SELECT [ID],[NAME],[ADDRESS],[");
  EXPECT_TRUE(rs.IsEOF());  // no stop 0
  EXPECT_EQ(halvic::compose_truck_stop_text(rs).str(), "");
}

TEST_F(TruckStopRecordset, AFullRowComposesByteForByte) {
  // The blank after "12 ft" stays because more text follows it. The feature list breaks before the
  // 7th, 14th, 21st feature and so on, so its first line holds six and the next ones seven.
  EXPECT_EQ(text_of(9001),
            "Truck Stop name: Name\r\n"
            "Address: Address, City, State Zip\r\n"
            "Phone: Phone\r\n"
            "Fax: Fax\r\n"
            "Road: Road\r\n"
            "Exit: Exit\r\n"
            "Truck Capacity: Capacity\r\n"
            "RV Capacity: Capacityrv\r\n"
            "Fuel brand: Fuelbrand\r\n"
            "Truck clearance: 13 ft 6 in\r\n"
            "RV clearance: 12 ft \r\n"
            "Fast food: Fastfood1, Fastfood2, Fastfood3\r\n"
            "Motel: Motelname\r\n"
            "Nearby motel: Motelnb1, Motelnb2, Motelnb3, Motelnb4, Motelnb5, Motelnb6\r\n"
            "Features:Open 24 Hrs, truck parking(nearby), RV parking(2), HAZMAT allowed, trailer drop area, "
            "paved parking(nearby), \r\n"
            "\t\tsecurity(2), truck dumping area, bus dumping area, self-serve pumps(nearby), pay at pump(2), "
            "buffet, deli, \r\n"
            "\t\ttruck merchandise store(nearby), travel/convenience store(2), LP gas, trucker showers, "
            "lounge(nearby), TV room(2), quiet room, \r\n"
            "\t\tphone room, Internet access(nearby), laundry(2), public copy machine, truck tire repair, "
            "RV tire repair(nearby), engine repair(2), \r\n"
            "\t\ttruck parts, weld repair, lube work(nearby), RV lube work(2), transmission service, towing, "
            "RV towing(nearby), \r\n"
            "\t\troad service(2), RV collision repair, tank washout, RV wash(nearby), permit service(2), "
            "TRANSCOM service, money wire-out service, \r\n"
            "\t\tmoney orders for sale(nearby), Comdata(2), multi-service, EFS (TransCheck) accepted, "
            "T-Chek(nearby), NATSO check link(2), Trendar PC access, \r\n"
            "\t\tAmerican Express, Discover(nearby), other credit cards(2), DAT load monitor, broker, "
            "load board(nearby), barber(2), \r\n"
            "\t\tvideo games, shopping mall, grocery/food store(nearby), handicap accessible(2), outlet mall, "
            "chapel, church services(nearby), \r\n"
            "\t\tRV resort(2), boat launch, men's bathroom stalls(6), women's bathroom stalls(3).\r\n"
            "GPS Latitude: 33.500000\xB0\r\n"
            "GPS Longitude: -112.250000\xB0");
}

// Row 4005 has stalls but no features, so its list opens with the separator. Row 4006 pins
// single-byte characters and the lowest latitude and longitude that still print.
TEST_F(TruckStopRecordset, RowsOfTheFixture) {
  const std::pair<int32_t, const char*> cases[] = {
      {4001, "Truck Stop name: Alpha Stop\r\nAddress: 1 Main St, Springfield, IL 62701\r\n"
             "Features:Open 24 Hrs, showers, men's bathroom stalls(4).\r\n"
             "GPS Latitude: 0.000000\xB0\r\nGPS Longitude: 0.000000\xB0"},
      {4002, "Truck Stop name: Beta Stop\r\nFeatures:truck parking(nearby).\r\n"
             "GPS Latitude: 40.500000\xB0\r\nGPS Longitude: -89.250000\xB0"},
      {4003, ""},  // not in the US
      {4004, ""},  // "us"
      {4005, "Features:, women's bathroom stalls(2).\r\nGPS Latitude: 0.000000\xB0\r\nGPS Longitude: 0.000000\xB0"},
      {4006, "Truck Stop name: Z\xFCrich Rest\r\nFuel brand: Brand\xB0\r\n"
             "GPS Latitude: -90.000000\xB0\r\nGPS Longitude: -180.000000\xB0"},
      {1, ""},  // no truck stop
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so the id is printed to tell which row failed.
  for (const auto& [id, expected] : cases) EXPECT_EQ(text_of(id), expected) << id;
}

}  // namespace
