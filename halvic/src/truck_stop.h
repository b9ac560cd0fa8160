// The truck-stop record set over table [truckstop] and the composer of a truck stop's description text.
//
// One table (kTruckStopColumns) gives the 162 columns in the record set's order: name, kind and, for
// the 112 amenity columns, the phrase the "Features:" list shows. The record set binds from it, its
// statement is built from it, and the composer walks its amenity columns in order.
#pragma once

#include <cstdint>

#include <plat/mfc/cstring.h>
#include <plat/odbc/database.h>

namespace halvic {

enum class ColumnKind { int32, real, text };

struct TruckStopColumn {
  const char* name;     // as bound and selected, in brackets
  ColumnKind kind;      // ID is long, eight columns are doubles, the rest text of at most 255
  const char* feature;  // the amenity phrase, or null for a column not in the features list
};

inline constexpr int kTruckStopColumnCount = 162;
extern const TruckStopColumn kTruckStopColumns[kTruckStopColumnCount];

// Column indexes into kTruckStopColumns and TruckStopRow.
namespace ts {
enum Column : int {
  ID, NAME, ADDRESS, CITY, STATE, ZIP, COUNTRY, PHONE, FAX, ROAD, EXIT, EXITID, OPEN24HRS, CAPACITY, TRKPARK,
  RVPARK, CAPACITYRV, RVPARKFEE, PARKNVIEW, HAZMAT, REEFERAREA, TRLRDROP, PAVED, SECURITY, OVERNIGHT,
  LIGHTEDLOT, TRKDUMP, RVDUMP, BUSDUMP, FUELBRAND, SELFSERVE, PAYPUMP, FREQFUEL, CLEARTRKFT, CLEARTRKIN,
  CLEARRVFT, CLEARRVIN, FULLSVCRST, BUFFET, FASTFOOD1, FASTFOOD2, FASTFOOD3, TBLPHONE, DELI, TRUCKSTORE,
  TRVLCSTORE, RVSTORE, RVPARTACC, LP, MOTEL, MOTELNAME, MOTELNB, MOTELNB1, MOTELNB2, MOTELNB3, MOTELNB4,
  MOTELNB5, MOTELNB6, SHOWERS, STALLS, STALLSWMN, TRKSHOWERS, LOUNGE, TVROOM, VIDEOROOM, GAMEROOM, QUIETROOM,
  SLEEPROOM, PHONEROOM, INTERNET, LAUNDRY, LOTTERY, PUBLICFAX, PUBLICCOPY, CBREPAIR, TIRERPRTRK, TIRERPRRV,
  ENGREPAIR, ENGRPRRV, GASREPAIR, TRKPARTS, ELECT, WELD, LUBE, LUBERV, AC, ACRV, TRANSMISSN, TRANSMSNRV,
  TOWING, TOWINGRV, ROADSVC, ROADSVCRV, COLLISION, COLLISNRV, TRKTRLRWSH, TANKWSHOUT, RVWASH, PERMITSVC,
  PERMITPPD, ULTRANSNTS, TRANSCOM, ATM, WIREMONOUT, MONEYORDER, COMDATA, TRANSPLAT, TCH, MULTISVC, CCIS,
  EFSTRANSCK, TCK, NATSOCKLNK, TIC, NTS, TRENDAR, MAJORCCVM, MAJORCCAE, MAJORCCD, OTHERCKCD, FEDEXUPS, USPO,
  DATLOADMON, SCALES, BROKER, LOADBOARD, BARBER, SALON, SHOESHINE, VIDEOGAMES, GIFTSHOP, SHOPMALL,
  GROCERFOOD, HANDICAP, HOSPITAL, PHARMACY, OUTLETMALL, THEATER, CHAPEL, CHURCHSVC, RVRESORT, CAMP, SWIM,
  BOATLAUNCH, GOLF, AFFIL1, AFFIL2, AFFIL3, PUBTS, PUBEG, PUBOTD, PUBTF, PUBRF, PUBEA, CARRY, CARRYNOTE,
  ADVTS, ADVTSNOTE, ADVTC, ADVTCNOTE, GPSLAT, GPSLON,
};
}  // namespace ts

// One row: texts and doubles by column index (a column of the other kind stays empty or 0).
struct TruckStopRow {
  int32_t id = 0;
  CString text[kTruckStopColumnCount];
  double number[kTruckStopColumnCount] = {};
};

// The description text of a truck stop: empty unless COUNTRY (trimmed) is exactly "US"; lines
// separated by "\r\n"; the degree sign of the GPS lines is the 1252 byte 0xB0.
CString compose_truck_stop_text(const TruckStopRow& row);

// A double cut to an integer as the text shows counts and clearances: NaN is 0, other values are
// clamped into the int32_t range first, then the fraction is dropped.
int32_t cut_to_int32(double value);

class TruckStop : public CRecordset {
  DECLARE_DYNAMIC(TruckStop)

 public:
  explicit TruckStop(CDatabase* db);

  TruckStopRow m_row;
  int32_t m_ID_Param = 0;

  CString GetDefaultSQL() override;  // "[truckstop]"
  CString GetDefaultConnect() override;  // empty: opened on the manager's database
  void DoFieldExchange(CFieldExchange* pFX) override;
};

// The text of the record set's current row: empty when there is none.
CString compose_truck_stop_text(const TruckStop& rs);

}  // namespace halvic
