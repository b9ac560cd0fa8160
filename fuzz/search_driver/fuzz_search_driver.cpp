// The find component's data driver under a stream of protocol calls decoded from the input: stored
// records (texts, points, kinds), the host's output record (its slots and places), parameter sets and
// up to 48 calls. Every buffer handed to the driver has exactly the size its record states, so a read
// or write outside the records shows as a sanitizer finding. The driver's own checks: a delivered
// record fits the output record's room.
#include <lumera/component/search_data_driver.h>

#include <lumera/packed_points.h>
#include <qvfc/qvfc.h>
#include <qvparam/qvparam.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Decodes one input from front to back into stored records, an output record, a parameter set and
// then a run of calls on a single driver. Reader is shared by every step, so each value read
// shifts the meaning of the bytes after it, and once the input is used up numbers read as 0.
// Source and Output own their memory and their record members only point into it, so both must
// stay in place while the driver is called. After each fetch Output checks what was delivered.
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t u8() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
  uint32_t u32() { return static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16); }
  std::vector<char> bytes(size_t count) {
    count = std::min(count, n);
    std::vector<char> out(p, p + count);
    p += count;
    n -= count;
    return out;
  }
};

// Stored records and the filter draw from this one short list, so their codes often coincide.
constexpr uint32_t kCodes[] = {0, 0x11070010u, 0x11070000u, 0x11080010u, 0x22000000u};

lumera::PackedPoint Point(Reader& in) {
  // An odd first byte takes two raw words. Otherwise the first value lies in 0x26000000 to
  // 0xD9FFFFFF and the second in 0x53000000 to 0xAD000000, both ends included; the extra 1 in the
  // second modulus lets the upper end occur.
  if (in.u8() & 1) return {in.u32(), in.u32()};
  // Mostly inside the world, near the corners that matter.
  return {0x26000000u + in.u32() % 0xB4000000u, 0x53000000u + in.u32() % 0x5A000001u};
}

// One record in the host's format; every buffer is owned and sized as the record says.
struct Source {
  std::vector<std::unique_ptr<char[]>> buffers;
  std::vector<QuorvelTextSlot> slots;
  std::vector<lumera::PackedPoint> points;
  std::unique_ptr<lumera::PackedPointAdapter> adapter;
  QuorvelMapRecord record;

  explicit Source(Reader& in) {
    record.key = in.u32();
    record.featureCode = kCodes[in.u8() % 5];
    int texts = in.u8() % 13;
    for (int i = 0; i < texts; ++i) {
      size_t size = in.u16() % 400;
      auto buffer = std::make_unique<char[]>(size + 1);
      std::vector<char> b = in.bytes(size);
      if (!b.empty()) std::memcpy(buffer.get(), b.data(), b.size());
      buffer[b.size()] = '\0';
      // The stated length never exceeds the buffer; the text need not be terminated inside it.
      int32_t length = static_cast<int32_t>(in.u16() % (size + 2));
      // For size 10 the buffer has 11 bytes and length is 0 to 11. A null text keeps its stated
      // length, so the driver also meets a slot that claims bytes it lacks.
      slots.push_back({static_cast<int32_t>(in.u8()), length, (in.u8() % 8 == 0) ? nullptr : buffer.get()});
      buffers.push_back(std::move(buffer));
    }
    // Taken only now, since slots may move its storage with each push_back.
    record.texts = slots.empty() ? nullptr : slots.data();
    record.textSlots = static_cast<int32_t>(slots.size());
    record.textCount = static_cast<int32_t>(in.u8() % (slots.size() + 1));
    size_t count = in.u16() % 300;
    // With the input used up this byte reads as 0, so such a record also gets 9000 points, all of
    // them from the padding loop below.
    if (in.u8() % 16 == 0) count = 9000;  // above the stored record's room
    for (size_t i = 0; i < count && in.n > 0; ++i) points.push_back(Point(in));
    while (points.size() < count) points.push_back(points.empty() ? lumera::PackedPoint{0x80000000u, 0x80000000u} : points.back());
    if (!points.empty() && in.u8() % 3 == 0) points.back() = points.front();  // a ring
    adapter = std::make_unique<lumera::PackedPointAdapter>(static_cast<uint32_t>(points.size()), points.data());
    record.points = in.u8() % 10 == 0 ? nullptr : adapter.get();
    record.pointPlaces = static_cast<int32_t>(points.size());
    record.pointCount = static_cast<int32_t>(in.u16() % (points.size() + 1));
  }
};

// The host's output record: slot buffers of exactly the stated lengths.
struct Output {
  std::vector<std::unique_ptr<char[]>> buffers;
  std::vector<QuorvelTextSlot> slots;
  std::vector<lumera::PackedPoint> points;
  std::unique_ptr<lumera::PackedPointAdapter> adapter;
  QuorvelMapRecord record;

  explicit Output(Reader& in) {
    int count = in.u8() % 12;
    for (int i = 0; i < count; ++i) {
      int32_t length = in.u16() % 300;
      buffers.push_back(std::make_unique<char[]>(static_cast<size_t>(std::max(length, 1))));
      slots.push_back({0, length, length == 0 ? nullptr : buffers.back().get()});
    }
    record.texts = slots.empty() ? nullptr : slots.data();
    record.textSlots = count;
    uint32_t places = in.u16() % 9000;
    points.resize(places);
    adapter = std::make_unique<lumera::PackedPointAdapter>(places, points.data());
    record.points = adapter.get();
    record.pointPlaces = static_cast<int32_t>(places);
  }

  // Covers every slot, also those past textCount: an untouched one passes because make_unique
  // zeroes its buffer. A slot of length 0 is skipped, as its text is null.
  void Check() const {
    if (record.textCount < 0 || record.textCount > record.textSlots) __builtin_trap();
    if (record.pointCount < 0 || record.pointCount > record.pointPlaces) __builtin_trap();
    for (const QuorvelTextSlot& s : slots)
      if (s.length > 0 && std::memchr(s.text, 0, static_cast<size_t>(s.length)) == nullptr) __builtin_trap();
  }
};

// The position decides the value's type in the entry point: 0 and 3 get a pointer to the radius or
// 0, 1 gets the corridor array, 2 and 4 a small number. Keep the order in step with that choice.
const char* const kParameterNames[] = {
    "QVS.DataDriver.Ambrel.ATW.Radius", "QVS.DataDriver.Ambrel.ATW.PointArrayNoMFC",
    "QVS.DataDriver.Ambrel.ATW.PointArrayNoMFCSize", "qvs.datadriver.ambrel.atw.radius", "Lumera highlights"};
// Entry 1 takes a text pointer, so call 7 may read it but never sets it from a raw number. The
// null at the end tries a parameter without a name.
const char* const kDriverParameters[] = {"QVS.DataDriver.DataType", "QVS.DataDriver.DataUsage",
                                         "QVS.DataDriver.DataType.Value", "qvs.datadriver.datausage.value",
                                         "QVS.DataDriver.Other", nullptr};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  lumera::CSearchDataDriver driver;
  std::vector<std::unique_ptr<Source>> sources;
  int records = in.u8() % 65;
  for (int i = 0; i < records && in.n > 0; ++i) sources.push_back(std::make_unique<Source>(in));
  for (const auto& s : sources) driver.AddRecord(s->record, in.u8() % 2);
  Output out(in);

  double radius = static_cast<double>(in.u8() % 3);
  // Four points, because the size parameter's value is at most 4 (a byte modulo 5) and must not
  // claim more than the array holds.
  lumera::PackedPoint corridor[4] = {};
  ParameterSet params;
  int paramCount = in.u8() % 5;
  for (int i = 0; i < paramCount; ++i) {
    int which = in.u8() % 5;
    intptr_t value = which == 0 || which == 3 ? (in.u8() % 4 == 0 ? 0 : paramFromPtr(&radius))
                     : which == 1           ? paramFromPtr(corridor)
                                            : static_cast<intptr_t>(in.u8() % 5);
    params.Set(kParameterNames[which], value);
  }

  HFILTER filter = FilterCreate(QVFC_KIND_INCLUDE);
  FilterAdd(filter, kCodes[in.u8() % 5]);
  QuorvelRequest request;
  request.output = &out.record;

  int calls = in.u8() % 48;
  for (int i = 0; i < calls && in.n > 0; ++i) {
    switch (in.u8() % 12) {
      case 0:
        request.kind = static_cast<int32_t>(in.u8() % 5);
        request.x1 = in.u32();
        request.y1 = in.u32();
        request.x2 = in.u32();
        request.y2 = in.u32();
        request.output = in.u8() % 8 == 0 ? nullptr : &out.record;
        driver.BeginRequest(in.u8() % 16 == 0 ? nullptr : &request, in.u8() % 8 == 0 ? 0 : filter,
                            in.u8() % 2 ? &params : nullptr);
        break;
      case 1:
      case 2:
        driver.FetchNext(0);
        out.Check();
        break;
      case 3:
        driver.FetchCurrent(0);
        out.Check();
        break;
      case 4: driver.EndRequest(0); break;
      case 5: driver.SetFlag1(in.u8() % 4 == 0 ? 0 : 1); break;
      case 6: {
        std::vector<char> text = in.bytes(in.u16() % 320);
        text.push_back('\0');
        QuorvelDriverParam p{"QVS.DataDriver.DataUsage", reinterpret_cast<intptr_t>(text.data())};
        driver.SetParameter(&p);
        break;
      }
      case 7: {
        int which = in.u8() % 6;
        QuorvelDriverParam p{kDriverParameters[which], static_cast<intptr_t>(in.u32())};
        if (in.u8() % 2) {
          driver.GetParameter(&p);
        } else if (which != 1) {
          driver.SetParameter(&p);  // a name whose value is a number, not a text
        }
        break;
      }
      case 8: {
        // room runs from -2 to 697. The buffer keeps at least one byte, so zero and negative rooms
        // still come with a valid pointer.
        int32_t room = static_cast<int32_t>(in.u16() % 700) - 2;
        std::vector<char> buffer(static_cast<size_t>(std::max(room, 1)));
        driver.GetName(buffer.data(), room);
        break;
      }
      case 9: {
        std::vector<char> text = in.bytes(in.u16() % 700);
        text.push_back('\0');
        driver.SetName(in.u8() % 8 == 0 ? nullptr : text.data());
        break;
      }
      case 10:
        // Allowed in the middle of a request, unlike ClearRecords below. The test for empty also
        // prevents a modulo by zero.
        if (!sources.empty()) driver.AddRecord(sources[in.u8() % sources.size()]->record, 0);
        break;
      case 11:
        if (!driver.active()) driver.ClearRecords();
        break;
    }
  }
  // Call 5 may have left the flag at 0, so it is set to 1 before the last EndRequest; after that
  // the driver must hold no request and not be active.
  driver.SetFlag1(1);
  driver.EndRequest(0);
  if (driver.request() != nullptr || driver.active()) __builtin_trap();
  // Freed last, since the driver was handed this handle in BeginRequest.
  FilterDestroy(filter);
  return 0;
}
