/*
 * Holds a table of map records and hands them out one at a time to a host that asks by request.
 * BeginRequest keeps the caller's request and filter and resets the cursor, FetchNext moves the
 * cursor to the next match and copies it to the request's output, FetchCurrent repeats the last
 * delivery, and EndRequest forgets it all. The request is held by pointer, so it must stay valid
 * until EndRequest. Data type and usage are each kept as a number and as text, and the setters
 * change both together.
 */
#include <lumera/component/search_data_driver.h>

#include <lumera/component/region_test.h>
#include <plat/mfc/cstring.h>
#include <plat/text/ansi.h>
#include <plat/text/format.h>
#include <qvparam/qvparam.h>
#include <qvfc/qvfc.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace lumera {

namespace {

constexpr char kDataType[] = "QVS.DataDriver.DataType";
constexpr char kDataUsage[] = "QVS.DataDriver.DataUsage";
constexpr char kDataTypeValue[] = "QVS.DataDriver.DataType.Value";
constexpr char kDataUsageValue[] = "QVS.DataDriver.DataUsage.Value";
constexpr char kCorridorRadius[] = "QVS.DataDriver.Ambrel.ATW.Radius";
constexpr char kCorridorPoints[] = "QVS.DataDriver.Ambrel.ATW.PointArrayNoMFC";
constexpr char kCorridorPointCount[] = "QVS.DataDriver.Ambrel.ATW.PointArrayNoMFCSize";
constexpr char kHighlights[] = "Lumera highlights";

// The two halves of a rectangle that crosses the +-180 degree line.
constexpr uint32_t kEastEdgeX = 0xD9FFFFFFu;
constexpr uint32_t kWestEdgeX = 0x26000000u;

bool SameName(const char* a, const char* b) { return _mbsicmp(a, b) == 0; }

// Looks at no more than limit bytes, so text without a terminator in that range counts as limit
// long and callers cut it there.
size_t BoundedLength(const char* text, size_t limit) {
  const void* end = std::memchr(text, 0, limit);
  return end == nullptr ? limit : static_cast<size_t>(static_cast<const char*>(end) - text);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A whole text as a 32-bit decimal: the signed range, and 2147483648..4294967295 as unsigned. Blanks
// may surround the number; nothing else may.
std::optional<uint32_t> ParseUsage(std::string_view text) {
  plat::ScanLong32 scan = plat::scan_long32(text);
  if (!scan.any_digits) return std::nullopt;
  for (size_t i = scan.consumed; i < text.size(); ++i)
    if (!IsBlank(text[i])) return std::nullopt;
  // Negative numbers keep their bit pattern: "-1" becomes 4294967295.
  if (!scan.overflow) return static_cast<uint32_t>(scan.value);
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  // A number that left the signed range can still fit as unsigned, but not with a minus sign:
  // "-2147483649" is refused.
  if (i < text.size() && text[i] == '-') return std::nullopt;
  if (i < text.size() && text[i] == '+') ++i;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    // Testing after each digit keeps the 64-bit sum from overflowing. "3000000000" passes, while
    // "4294967296" fails at its last digit.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

CSearchDataDriver::CSearchDataDriver()
    : name_("Find"),
      dataTypeText_(plat::format("%d", kInitialDataType)),
      dataUsageText_(plat::format("%d", static_cast<int32_t>(kInitialDataUsage))) {}

CSearchDataDriver::~CSearchDataDriver() { ClearRecords(); }

// ---- Parameters ----

int32_t CSearchDataDriver::GetParameter(QuorvelDriverParam* param) {
  if (param == nullptr || param->name == nullptr) return QVDD_E_PARAMETER;
  if (SameName(param->name, kDataType)) {
    // The caller gets a pointer into the driver's own string, which holds only until that
    // parameter is set again or the driver is destroyed.
    param->value = reinterpret_cast<intptr_t>(dataTypeText_.c_str());
  } else if (SameName(param->name, kDataUsage)) {
    param->value = reinterpret_cast<intptr_t>(dataUsageText_.c_str());
  } else if (SameName(param->name, kDataTypeValue)) {
    param->value = dataType_;
  } else if (SameName(param->name, kDataUsageValue)) {
    param->value = static_cast<intptr_t>(dataUsage_);
  } else {
    return QVDD_E_PARAMETER;
  }
  return 0;
}

// Usage can be set as text or as a number, the data type by number alone; its text name is refused
// here although GetParameter answers it.
int32_t CSearchDataDriver::SetParameter(const QuorvelDriverParam* param) {
  if (param == nullptr || param->name == nullptr) return QVDD_E_PARAMETER;
  if (SameName(param->name, kDataUsage)) {
    const char* text = reinterpret_cast<const char*>(param->value);
    if (text == nullptr) return QVDD_E_PARAMETER;
    std::string kept(text, BoundedLength(text, kMaxParameterText));
    std::optional<uint32_t> value = ParseUsage(kept);
    // Nothing has been assigned yet, so a refused text leaves the old number and text in place. An
    // accepted one is kept as written, blanks included.
    if (!value) return QVDD_E_PARAMETER;
    dataUsageText_ = std::move(kept);
    dataUsage_ = *value;
  } else if (SameName(param->name, kDataTypeValue)) {
    dataType_ = static_cast<int32_t>(param->value);
    dataTypeText_ = plat::format("%d", dataType_);
  } else if (SameName(param->name, kDataUsageValue)) {
    dataUsage_ = static_cast<uint32_t>(param->value);
    // Printed as signed, so 4294967295 reads back as "-1", which ParseUsage turns into the same
    // number again.
    dataUsageText_ = plat::format("%d", static_cast<int32_t>(dataUsage_));
  } else {
    return QVDD_E_PARAMETER;
  }
  return 0;
}

int32_t CSearchDataDriver::LookUpHighlights(const ParameterSet* set) {
  intptr_t value = 0;
  paramGet(set, kHighlights, &value);
  return QVDD_E_NOT_SUPPORTED;
}

int32_t CSearchDataDriver::ParameterSet10(const ParameterSet* set) { return LookUpHighlights(set); }
int32_t CSearchDataDriver::ParameterSet11(const ParameterSet* set) { return LookUpHighlights(set); }
int32_t CSearchDataDriver::ParameterSet12(const ParameterSet* set) { return LookUpHighlights(set); }

// ---- Name and flags ----

int32_t CSearchDataDriver::GetName(char* buffer, int32_t size) {
  if (buffer == nullptr || size < 1) return QVDD_E_NOT_SUPPORTED;
  // One byte is reserved for the terminator, which is why a size below 1 is refused: "Find" in a
  // buffer of 3 gives "Fi".
  size_t n = std::min({name_.size(), static_cast<size_t>(size) - 1, kMaxName});
  std::memcpy(buffer, name_.data(), n);
  buffer[n] = '\0';
  return 0;
}

int32_t CSearchDataDriver::SetName(const char* text) {
  if (text == nullptr) {
    name_.clear();
  } else {
    name_.assign(text, BoundedLength(text, kMaxName));
  }
  return 0;
}

int32_t CSearchDataDriver::SetFlag(int index, uint8_t value) {
  flags_[index] = value;
  return 0;
}

int32_t CSearchDataDriver::GetFlag(int index, uint8_t* value) const {
  if (value == nullptr) return QVDD_E_NOT_SUPPORTED;
  *value = flags_[index];
  return 0;
}

// ---- Requests ----

int32_t CSearchDataDriver::BeginRequest(QuorvelRequest* request, int32_t filter, const ParameterSet* params) {
  if (request == nullptr) return QVDD_E_NO_REQUEST;
  if (!enabled()) return QVDD_E_DISABLED;
  // A second request is refused until EndRequest. A region request that began with nothing to
  // deliver is not active and does not block the next one.
  if (active_) return QVDD_E_ALREADY_OPEN;
  request_ = request;
  filter_ = filter;
  cursor_ = 0;
  delivered_ = false;
  switch (request->kind) {
    case 1: return BeginRegion(params);
    case 2: return BeginKind2(params);
    case 3: return BeginKind3(params);
    default: return QVDD_E_KIND;
  }
}

int32_t CSearchDataDriver::BeginRegion(const ParameterSet* params) {
  // The corridor values belong to one request; without this reset, those of the previous request
  // would carry over.
  radius_ = 0;
  corridorPoints_ = nullptr;
  corridorCount_ = 0;
  alongTheWay_ = false;
  bool sawRadius = false, sawPoints = false, sawCount = false;
  int32_t count = params == nullptr ? 0 : params->GetCount();
  for (int32_t i = 0; i < count; ++i) {
    CString name;
    intptr_t value = 0;
    if (!params->GetAt(i, name, value)) break;
    if (SameName(name, kCorridorRadius)) {
      // A radius parameter without a value counts as radius 0.
      const double* radius = paramPtr<const double>(value);
      radius_ = radius == nullptr ? 0.0 : *radius;
      sawRadius = true;
    } else if (SameName(name, kCorridorPoints)) {
      corridorPoints_ = paramPtr<const void>(value);
      sawPoints = true;
    } else if (SameName(name, kCorridorPointCount)) {
      corridorCount_ = value;
      sawCount = true;
    }
    if (sawRadius && sawPoints && sawCount) {
      // A corridor counts only when all three parameters were seen and are usable. With radius 0,
      // or with one of them absent, the request goes on as a plain rectangle search.
      alongTheWay_ = radius_ > 0 && corridorCount_ >= 1 && corridorPoints_ != nullptr;
      break;
    }
  }
  if (alongTheWay_) {
    // A corridor search gets no records from this driver, so it is left inactive and the host is
    // told at once that there is nothing.
    active_ = false;
    return QVDD_E_NOTHING;
  }
  active_ = !store_.empty();
  return active_ ? 0 : QVDD_E_NOTHING;
}

int32_t CSearchDataDriver::FetchNext(intptr_t) {
  if (!enabled()) return QVDD_E_DISABLED;
  if (request_ == nullptr) return QVDD_E_NOT_OPEN;
  // The kind is read from the caller's request again at every fetch, so it must not change between
  // BeginRequest and EndRequest.
  switch (request_->kind) {
    case 1: return FetchRegion();
    case 2: return FetchKind2();
    case 3: return FetchKind3();
    default: return QVDD_E_KIND;
  }
}

int32_t CSearchDataDriver::FetchCurrent(intptr_t) {
  if (!enabled()) return QVDD_E_DISABLED;
  if (request_ == nullptr) return QVDD_E_NOT_OPEN;
  switch (request_->kind) {
    case 1: return CurrentRegion();
    case 2: return CurrentKind2();
    case 3: return CurrentKind3();
    default: return QVDD_E_KIND;
  }
}

// The common gate of both region fetches. Past it, request_ and its output are not null, so the
// callers use them without further tests.
int32_t CSearchDataDriver::RegionReady() const {
  if (!enabled()) return QVDD_E_DISABLED;
  if (!active_ || request_ == nullptr) return QVDD_E_NOT_OPEN;
  if (request_->output == nullptr || alongTheWay_) return QVDD_E_NOTHING;
  return 0;
}

int32_t CSearchDataDriver::FetchRegion() {
  if (int32_t ready = RegionReady(); ready != 0) return ready;
  const QuorvelRequest& r = *request_;
  PackedRect parts[2];
  int partCount = 1;
  // A left edge greater than the right one means the rectangle crosses the 180 degree line. From
  // x1 0xD0000000 to x2 0x30000000 it becomes 0xD0000000..0xD9FFFFFF and 0x26000000..0x30000000.
  if (r.x1 > r.x2) {
    parts[0] = PackedRect{r.x1, r.y1, kEastEdgeX, r.y2};
    parts[1] = PackedRect{kWestEdgeX, r.y1, r.x2, r.y2};
    partCount = 2;
  } else {
    parts[0] = PackedRect{r.x1, r.y1, r.x2, r.y2};
  }
  while (cursor_ < store_.size()) {
    // The cursor moves on before the tests, so after a delivery the delivered record is at cursor_
    // - 1, where CurrentRegion looks for it.
    const StoredMapRecord* record = store_.at(cursor_++);
    if (record == nullptr) continue;
    const PackedPoint* points = record->points.GetData();
    uint32_t count = record->points.GetSize();
    bool inside = false;
    // The loop stops at the first half that matches, so a record touching both halves is delivered
    // once.
    for (int i = 0; i < partCount && !inside; ++i) inside = RegionTest(points, count, parts[i]);
    if (!inside || FilterCompare(filter_, record->featureCode) == 0) continue;
    CopyStoredRecord(*record, r.output);
    delivered_ = true;
    return 0;
  }
  // Once the walk has run out, FetchCurrent must answer nothing instead of repeating a record; the
  // cursor alone could not tell the two cases apart.
  delivered_ = false;
  return QVDD_E_NOTHING;
}

int32_t CSearchDataDriver::CurrentRegion() {
  if (int32_t ready = RegionReady(); ready != 0) return ready;
  // Cursor 0 means nothing was fetched yet; a cursor beyond the size means the store was emptied
  // after the last fetch.
  if (cursor_ == 0 || cursor_ > store_.size() || !delivered_) return QVDD_E_NOTHING;
  const StoredMapRecord* record = store_.at(cursor_ - 1);
  if (record == nullptr) return QVDD_E_NOTHING;
  CopyStoredRecord(*record, request_->output);
  return 0;
}

int32_t CSearchDataDriver::EndRequest(intptr_t) {
  // Forgotten first, so that a disabled driver keeps no stale request.
  bool wasActive = active_;
  request_ = nullptr;
  filter_ = 0;
  cursor_ = 0;
  delivered_ = false;
  active_ = false;
  if (!enabled()) return QVDD_E_DISABLED;
  // A walk that ran to its end is still active and ends with 0; QVDD_E_NOT_OPEN is for a request
  // that never became active or was already ended.
  return wasActive ? 0 : QVDD_E_NOT_OPEN;
}

// ---- The record store ----

void CSearchDataDriver::AddRecord(const QuorvelMapRecord& record, int32_t kind) { store_.Add(record, kind); }

// Leaves an open request as it is: its cursor is tested against the new size, so later region
// fetches find nothing unless records are added again.
void CSearchDataDriver::ClearRecords() { store_.Clear(); }

}  // namespace lumera
