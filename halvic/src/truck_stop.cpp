/*
 * Reads one truckstop row and turns it into the multi-line text shown for a truck stop. A single
 * column table drives both halves: DoFieldExchange walks it to bind each column to the row slot
 * with the same index, and the composer walks it again to trim texts and to list amenities. The
 * composer works on a plain row, so it needs no database; the overload taking a record set only
 * checks that there is a current row. Lines whose deciding value is missing are left out, and an
 * empty result means there is nothing to show.
 */
#include "truck_stop.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace halvic {

// Position matters: the index of an entry is also its slot in the row's text and number arrays and
// must match the ts:: constants the composer uses. Inserting or moving an entry means changing
// those constants too. A non-null third member makes the column an amenity and is the phrase
// printed for it; amenities appear in the text in table order. Those phrases belong on text
// columns, since the composer looks only at trimmed texts for them.
const TruckStopColumn kTruckStopColumns[kTruckStopColumnCount] = {
    {"[ID]", ColumnKind::int32, nullptr},
    {"[NAME]", ColumnKind::text, nullptr},
    {"[ADDRESS]", ColumnKind::text, nullptr},
    {"[CITY]", ColumnKind::text, nullptr},
    {"[STATE]", ColumnKind::text, nullptr},
    {"[ZIP]", ColumnKind::text, nullptr},
    {"[COUNTRY]", ColumnKind::text, nullptr},
    {"[PHONE]", ColumnKind::text, nullptr},
    {"[FAX]", ColumnKind::text, nullptr},
    {"[ROAD]", ColumnKind::text, nullptr},
    {"[EXIT]", ColumnKind::text, nullptr},
    {"[EXITID]", ColumnKind::text, nullptr},
    {"[OPEN24HRS]", ColumnKind::text, "Open 24 Hrs"},
    {"[CAPACITY]", ColumnKind::text, nullptr},
    {"[TRKPARK]", ColumnKind::text, "truck parking"},
    {"[RVPARK]", ColumnKind::text, "RV parking"},
    {"[CAPACITYRV]", ColumnKind::text, nullptr},
    {"[RVPARKFEE]", ColumnKind::text, "fee for RV parking"},
    {"[PARKNVIEW]", ColumnKind::text, "telephone/internet/cable hookup"},
    {"[HAZMAT]", ColumnKind::text, "HAZMAT allowed"},
    {"[REEFERAREA]", ColumnKind::text, "reefer area"},
    {"[TRLRDROP]", ColumnKind::text, "trailer drop area"},
    {"[PAVED]", ColumnKind::text, "paved parking"},
    {"[SECURITY]", ColumnKind::text, "security"},
    {"[OVERNIGHT]", ColumnKind::text, "overnight parking allowed"},
    {"[LIGHTEDLOT]", ColumnKind::text, "lighted lot"},
    {"[TRKDUMP]", ColumnKind::text, "truck dumping area"},
    {"[RVDUMP]", ColumnKind::text, "RV dumping area"},
    {"[BUSDUMP]", ColumnKind::text, "bus dumping area"},
    {"[FUELBRAND]", ColumnKind::text, nullptr},
    {"[SELFSERVE]", ColumnKind::text, "self-serve pumps"},
    {"[PAYPUMP]", ColumnKind::text, "pay at pump"},
    {"[FREQFUEL]", ColumnKind::text, "frequent fueling plan"},
    {"[CLEARTRKFT]", ColumnKind::real, nullptr},
    {"[CLEARTRKIN]", ColumnKind::real, nullptr},
    {"[CLEARRVFT]", ColumnKind::real, nullptr},
    {"[CLEARRVIN]", ColumnKind::real, nullptr},
    {"[FULLSVCRST]", ColumnKind::text, "full-service restaurant"},
    {"[BUFFET]", ColumnKind::text, "buffet"},
    {"[FASTFOOD1]", ColumnKind::text, nullptr},
    {"[FASTFOOD2]", ColumnKind::text, nullptr},
    {"[FASTFOOD3]", ColumnKind::text, nullptr},
    {"[TBLPHONE]", ColumnKind::text, "table phones"},
    {"[DELI]", ColumnKind::text, "deli"},
    {"[TRUCKSTORE]", ColumnKind::text, "truck merchandise store"},
    {"[TRVLCSTORE]", ColumnKind::text, "travel/convenience store"},
    {"[RVSTORE]", ColumnKind::text, "RV store"},
    {"[RVPARTACC]", ColumnKind::text, "RV parts & accessories"},
    {"[LP]", ColumnKind::text, "LP gas"},
    {"[MOTEL]", ColumnKind::text, nullptr},
    {"[MOTELNAME]", ColumnKind::text, nullptr},
    {"[MOTELNB]", ColumnKind::text, nullptr},
    {"[MOTELNB1]", ColumnKind::text, nullptr},
    {"[MOTELNB2]", ColumnKind::text, nullptr},
    {"[MOTELNB3]", ColumnKind::text, nullptr},
    {"[MOTELNB4]", ColumnKind::text, nullptr},
    {"[MOTELNB5]", ColumnKind::text, nullptr},
    {"[MOTELNB6]", ColumnKind::text, nullptr},
    {"[SHOWERS]", ColumnKind::text, "showers"},
    {"[STALLS]", ColumnKind::real, nullptr},
    {"[STALLSWMN]", ColumnKind::real, nullptr},
    {"[TRKSHOWERS]", ColumnKind::text, "trucker showers"},
    {"[LOUNGE]", ColumnKind::text, "lounge"},
    {"[TVROOM]", ColumnKind::text, "TV room"},
    {"[VIDEOROOM]", ColumnKind::text, "video room"},
    {"[GAMEROOM]", ColumnKind::text, "game room"},
    {"[QUIETROOM]", ColumnKind::text, "quiet room"},
    {"[SLEEPROOM]", ColumnKind::text, "sleeping room"},
    {"[PHONEROOM]", ColumnKind::text, "phone room"},
    {"[INTERNET]", ColumnKind::text, "Internet access"},
    {"[LAUNDRY]", ColumnKind::text, "laundry"},
    {"[LOTTERY]", ColumnKind::text, "lottery sales"},
    {"[PUBLICFAX]", ColumnKind::text, "public fax"},
    {"[PUBLICCOPY]", ColumnKind::text, "public copy machine"},
    {"[CBREPAIR]", ColumnKind::text, "CB repair"},
    {"[TIRERPRTRK]", ColumnKind::text, "truck tire repair"},
    {"[TIRERPRRV]", ColumnKind::text, "RV tire repair"},
    {"[ENGREPAIR]", ColumnKind::text, "engine repair"},
    {"[ENGRPRRV]", ColumnKind::text, "RV engine repair"},
    {"[GASREPAIR]", ColumnKind::text, "gas line repair"},
    {"[TRKPARTS]", ColumnKind::text, "truck parts"},
    {"[ELECT]", ColumnKind::text, "electrical repair"},
    {"[WELD]", ColumnKind::text, "weld repair"},
    {"[LUBE]", ColumnKind::text, "lube work"},
    {"[LUBERV]", ColumnKind::text, "RV lube work"},
    {"[AC]", ColumnKind::text, "air conditioning service"},
    {"[ACRV]", ColumnKind::text, "RV air conditioning service"},
    {"[TRANSMISSN]", ColumnKind::text, "transmission service"},
    {"[TRANSMSNRV]", ColumnKind::text, "RV transmission service"},
    {"[TOWING]", ColumnKind::text, "towing"},
    {"[TOWINGRV]", ColumnKind::text, "RV towing"},
    {"[ROADSVC]", ColumnKind::text, "road service"},
    {"[ROADSVCRV]", ColumnKind::text, "RV road service"},
    {"[COLLISION]", ColumnKind::text, "collision repair"},
    {"[COLLISNRV]", ColumnKind::text, "RV collision repair"},
    {"[TRKTRLRWSH]", ColumnKind::text, "truck/trailer wash"},
    {"[TANKWSHOUT]", ColumnKind::text, "tank washout"},
    {"[RVWASH]", ColumnKind::text, "RV wash"},
    {"[PERMITSVC]", ColumnKind::text, "permit service"},
    {"[PERMITPPD]", ColumnKind::text, "call in advance for special permits"},
    {"[ULTRANSNTS]", ColumnKind::text, "ULTRANS payment option"},
    {"[TRANSCOM]", ColumnKind::text, "TRANSCOM service"},
    {"[ATM]", ColumnKind::text, "ATM"},
    {"[WIREMONOUT]", ColumnKind::text, "money wire-out service"},
    {"[MONEYORDER]", ColumnKind::text, "money orders for sale"},
    {"[COMDATA]", ColumnKind::text, "Comdata"},
    {"[TRANSPLAT]", ColumnKind::text, "TransPlatinum"},
    {"[TCH]", ColumnKind::text, "TCH accepted"},
    {"[MULTISVC]", ColumnKind::text, "multi-service"},
    {"[CCIS]", ColumnKind::text, "CCIS accepted"},
    {"[EFSTRANSCK]", ColumnKind::text, "EFS (TransCheck) accepted"},
    {"[TCK]", ColumnKind::text, "T-Chek"},
    {"[NATSOCKLNK]", ColumnKind::text, "NATSO check link"},
    {"[TIC]", ColumnKind::text, "TIC accepted"},
    {"[NTS]", ColumnKind::text, "NTS corporate card accepted"},
    {"[TRENDAR]", ColumnKind::text, "Trendar PC access"},
    {"[MAJORCCVM]", ColumnKind::text, "Visa/MasterCard"},
    {"[MAJORCCAE]", ColumnKind::text, "American Express"},
    {"[MAJORCCD]", ColumnKind::text, "Discover"},
    {"[OTHERCKCD]", ColumnKind::text, "other credit cards"},
    {"[FEDEXUPS]", ColumnKind::text, "FedEx/UPS drop"},
    {"[USPO]", ColumnKind::text, "US post office"},
    {"[DATLOADMON]", ColumnKind::text, "DAT load monitor"},
    {"[SCALES]", ColumnKind::text, "scales"},
    {"[BROKER]", ColumnKind::text, "broker"},
    {"[LOADBOARD]", ColumnKind::text, "load board"},
    {"[BARBER]", ColumnKind::text, "barber"},
    {"[SALON]", ColumnKind::text, "salon"},
    {"[SHOESHINE]", ColumnKind::text, "shoe shine"},
    {"[VIDEOGAMES]", ColumnKind::text, "video games"},
    {"[GIFTSHOP]", ColumnKind::text, "gift shop"},
    {"[SHOPMALL]", ColumnKind::text, "shopping mall"},
    {"[GROCERFOOD]", ColumnKind::text, "grocery/food store"},
    {"[HANDICAP]", ColumnKind::text, "handicap accessible"},
    {"[HOSPITAL]", ColumnKind::text, "hospital"},
    {"[PHARMACY]", ColumnKind::text, "pharmacy"},
    {"[OUTLETMALL]", ColumnKind::text, "outlet mall"},
    {"[THEATER]", ColumnKind::text, "theater"},
    {"[CHAPEL]", ColumnKind::text, "chapel"},
    {"[CHURCHSVC]", ColumnKind::text, "church services"},
    {"[RVRESORT]", ColumnKind::text, "RV resort"},
    {"[CAMP]", ColumnKind::text, "camping"},
    {"[SWIM]", ColumnKind::text, "swimming"},
    {"[BOATLAUNCH]", ColumnKind::text, "boat launch"},
    {"[GOLF]", ColumnKind::text, "golfing"},
    {"[AFFIL1]", ColumnKind::text, nullptr},
    {"[AFFIL2]", ColumnKind::text, nullptr},
    {"[AFFIL3]", ColumnKind::text, nullptr},
    {"[PUBTS]", ColumnKind::text, nullptr},
    {"[PUBEG]", ColumnKind::text, nullptr},
    {"[PUBOTD]", ColumnKind::text, nullptr},
    {"[PUBTF]", ColumnKind::text, nullptr},
    {"[PUBRF]", ColumnKind::text, nullptr},
    {"[PUBEA]", ColumnKind::text, nullptr},
    {"[CARRY]", ColumnKind::text, nullptr},
    {"[CARRYNOTE]", ColumnKind::text, nullptr},
    {"[ADVTS]", ColumnKind::text, nullptr},
    {"[ADVTSNOTE]", ColumnKind::text, nullptr},
    {"[ADVTC]", ColumnKind::text, nullptr},
    {"[ADVTCNOTE]", ColumnKind::text, nullptr},
    {"[GPSLAT]", ColumnKind::real, nullptr},
    {"[GPSLON]", ColumnKind::real, nullptr},
};

// ---- record set --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(TruckStop, CRecordset)

TruckStop::TruckStop(CDatabase* db) : CRecordset(db) {
  // Must equal the number of output calls in DoFieldExchange, which makes one per table entry.
  m_nFields = kTruckStopColumnCount;
  m_nParams = 1;
  m_strFilter = "(ID = ?)";
}

// A bare table name instead of a SELECT: the manager opens this set with a null statement, so the
// base class builds the column list from the names in DoFieldExchange.
CString TruckStop::GetDefaultSQL() { return CString("[truckstop]"); }

CString TruckStop::GetDefaultConnect() { return CString(); }

void TruckStop::DoFieldExchange(CFieldExchange* pFX) {
  pFX->SetFieldType(CFieldExchange::outputColumn);
  for (int i = 0; i < kTruckStopColumnCount; ++i) {
    const TruckStopColumn& c = kTruckStopColumns[i];
    // The text and number arrays are indexed by column, not packed, so a slot whose column is of
    // another kind is simply not bound. The ID has a field of its own.
    switch (c.kind) {
      case ColumnKind::int32:
        RFX_Long(pFX, c.name, m_row.id);
        break;
      case ColumnKind::real:
        RFX_Double(pFX, c.name, m_row.number[i]);
        break;
      case ColumnKind::text:
        RFX_Text(pFX, c.name, m_row.text[i], 255);
        break;
    }
  }
  // Switching to param makes the next call supply the value for the "?" in the filter; Requery
  // sends whatever m_ID_Param holds then.
  pFX->SetFieldType(CFieldExchange::param);
  RFX_Long(pFX, "ID_Param", m_ID_Param);
}

CString compose_truck_stop_text(const TruckStop& rs) {
  // An ID without a truck-stop row is a normal case and gives an empty text, which QueryByID
  // treats as nothing to append.
  if (!rs.IsOpen() || rs.IsBOF() || rs.IsEOF()) return CString();
  return compose_truck_stop_text(rs.m_row);
}

// ---- composer ----------------------------------------------------------------------------------

namespace {

constexpr const char* kNL = "\r\n";

// Appends one amenity to the list (see the features line): values "N" and "NO" list nothing, "Y" the
// phrase alone, "NB" the phrase with "(nearby)", anything else the phrase with the value in brackets.
void add_feature(const CString& value, const char* phrase, CString& list, int32_t& count) {
  if (value.IsEmpty() || phrase == nullptr || *phrase == '\0') return;
  // The upper-case copy makes the comparisons ignore case, and it is also what gets printed: "nb"
  // for scales gives "scales(nearby)", while "2 lanes" gives "scales(2 LANES)".
  CString upper = value;
  upper.MakeUpper();
  if (upper == "N" || upper == "NO") return;
  // Counted only after "N" and "NO" have been turned away, so the line breaks below follow the
  // amenities really listed.
  ++count;
  if (!list.IsEmpty()) list += ", ";
  // The 7th, 14th, 21st and so on start a new line indented by two tabs. The comma has already
  // been added, so it ends the previous line.
  if (count % 7 == 0) list += "\r\n\t\t";
  list += phrase;
  if (upper != "Y") {
    list += "(";
    list += upper == "NB" ? CString("nearby") : upper;
    list += ")";
  }
}

// Whether v lies in [lo, hi] (or [lo, hi) when hi_open), the closed ends accepted within 2^-52.
bool within(double v, double lo, double hi, bool hi_open) {
  const double slack = std::ldexp(1.0, -52);
  // The negated test also rejects NaN, which fails every ordered comparison. The slack is
  // relative: at 90 it is about 2e-14, enough for a rounding error in the last bits and no more.
  // An open upper end gets no slack.
  if (!(v >= lo - slack * std::fabs(lo))) return false;
  return hi_open ? v < hi : v <= hi + slack * std::fabs(hi);
}

void append_int(CString& text, const char* fmt, int32_t v) {
  // The format must hold exactly one %d. Output beyond 63 characters would be cut; the longest
  // format used here, for the women's stalls, needs at most 37 with a positive count.
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, static_cast<int>(v));
  text += buf;
}

void append_degrees(CString& text, const char* prefix, double v) {
  char buf[512];
  // Six decimals, then the degree sign as its single Windows-1252 byte: 41.5 with the latitude
  // prefix gives "GPS Latitude: 41.500000" and the sign. Reading the text as UTF-8 would break
  // that byte.
  std::snprintf(buf, sizeof buf, "%s%f\xB0", prefix, v);
  text += buf;
  text += kNL;
}

}  // namespace

int32_t cut_to_int32(double value) {
  // The range tests have to come before the cast, because converting an out-of-range double or a
  // NaN to an integer is undefined behaviour. Inside the range the fraction is dropped toward
  // zero: 13.9 gives 13 and -0.5 gives 0. NaN becomes 0, which the composer's "> 0" tests treat as
  // no value.
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

CString compose_truck_stop_text(const TruckStopRow& in) {
  // The columns as the text uses them: every text trimmed (NULL texts read as empty, NULL doubles as 0).
  CString t[kTruckStopColumnCount];
  // Works on trimmed copies so that a column holding only blanks counts as empty in the tests
  // below; the row itself is not changed. Slots of numeric columns stay empty.
  for (int i = 0; i < kTruckStopColumnCount; ++i)
    if (kTruckStopColumns[i].kind == ColumnKind::text) t[i] = CString(in.text[i]).Trim();
  const double* n = in.number;

  CString text;
  // The match is exact and case-sensitive, so "us", "USA" or an empty country ends here with an
  // empty text.
  if (t[ts::COUNTRY] != "US") return text;

  // An empty column drops its whole line, prefix included.
  auto line = [&](const char* prefix, int col) {
    if (t[col].IsEmpty()) return;
    text += prefix;
    text += t[col];
    text += kNL;
  };
  line("Truck Stop name: ", ts::NAME);
  // The street address alone decides whether this line appears. A full row reads "Address: 100
  // Main St, Dallas, TX 75201".
  if (!t[ts::ADDRESS].IsEmpty()) {
    text += "Address: ";
    text += t[ts::ADDRESS] + ", " + t[ts::CITY] + ", " + t[ts::STATE] + " " + t[ts::ZIP];
    text += kNL;
  }
  line("Phone: ", ts::PHONE);
  line("Fax: ", ts::FAX);
  line("Road: ", ts::ROAD);
  line("Exit: ", ts::EXIT);
  line("Truck Capacity: ", ts::CAPACITY);
  line("RV Capacity: ", ts::CAPACITYRV);
  line("Fuel brand: ", ts::FUELBRAND);

  // Feet decide: below 1 after cutting, the line is dropped whatever the inches say, which also
  // covers NULL columns read as 0. 13 feet and 6 inches give "13 ft 6 in"; with no inches the line
  // stops after the feet.
  auto clearance = [&](const char* prefix, int feet_col, int inch_col) {
    int32_t feet = cut_to_int32(n[feet_col]);
    if (feet <= 0) return;
    text += prefix;
    append_int(text, "%d ft ", feet);
    int32_t inches = cut_to_int32(n[inch_col]);
    if (inches > 0) append_int(text, "%d in", inches);
    text += kNL;
  };
  clearance("Truck clearance: ", ts::CLEARTRKFT, ts::CLEARTRKIN);
  clearance("RV clearance: ", ts::CLEARRVFT, ts::CLEARRVIN);

  // Walks a run of neighbouring columns, so FASTFOOD1 to FASTFOOD3 and MOTELNB1 to MOTELNB6 must
  // stay adjacent in the table; a column put between them would be printed too. The first column
  // decides whether there is a line at all, and empty later ones are skipped.
  auto joined = [&](const char* prefix, int first, int last) {
    if (t[first].IsEmpty()) return;
    text += prefix;
    text += t[first];
    for (int c = first + 1; c <= last; ++c)
      if (!t[c].IsEmpty()) text += CString(", ") + t[c];
    text += kNL;
  };
  joined("Fast food: ", ts::FASTFOOD1, ts::FASTFOOD3);
  line("Motel: ", ts::MOTELNAME);
  joined("Nearby motel: ", ts::MOTELNB1, ts::MOTELNB6);

  CString list;
  // Carried through the calls by reference, since add_feature needs the running total to place its
  // line breaks.
  int32_t count = 0;
  for (int i = 0; i < kTruckStopColumnCount; ++i)
    if (kTruckStopColumns[i].feature != nullptr) add_feature(t[i], kTruckStopColumns[i].feature, list, count);
  // The stall columns hold numbers, so they bypass add_feature: 4 gives "men's bathroom
  // stalls(4)". They do not advance count, and zero or negative values list nothing.
  if (int32_t men = cut_to_int32(n[ts::STALLS]); men > 0) append_int(list, ", men's bathroom stalls(%d)", men);
  if (int32_t women = cut_to_int32(n[ts::STALLSWMN]); women > 0)
    append_int(list, ", women's bathroom stalls(%d)", women);
  list.TrimRight();
  if (!list.IsEmpty()) {
    text += "Features:";
    text += list;
    text += ".";
    text += kNL;
  }

  // Both coordinates must be in range or neither is printed. Longitude 180 is refused while -180
  // is accepted, so that meridian has one spelling only; latitude accepts both poles.
  if (within(n[ts::GPSLAT], -90.0, 90.0, false) && within(n[ts::GPSLON], -180.0, 180.0, true)) {
    append_degrees(text, "GPS Latitude: ", n[ts::GPSLAT]);
    append_degrees(text, "GPS Longitude: ", n[ts::GPSLON]);
  }
  // Removes the line break that ended the last line, so the caller can join this text to a
  // description with a single "\r\n" and leave no blank line at the end.
  text.Trim();
  return text;
}

}  // namespace halvic
