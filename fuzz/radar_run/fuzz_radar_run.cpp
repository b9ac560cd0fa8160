// A Radar run of the find component against the fake router and a data connection answering candidates
// decoded from the input, with the fake find control as the pane: up to 20 candidates (rectangles
// anywhere in 32 bits or near the map centre, feature codes, names of 0-300 bytes), per candidate the
// router's answer (ok flag, time, distance including NaN and infinities, 0-64 steps, 0-512 shape points,
// step shape indices from -1 to past the end), router methods that fail, the overlay's answer, the radius
// and the progress message at which the control interrupts. Afterwards every destination's texts are
// built. No crash, hang or undefined behaviour; adjacent destinations obey the order key; every object
// made for the input is gone once the host let go.
//
// Input: [count][interrupt][overlay][radius][failing lo][failing hi][place info], then per candidate
// [kind][position: 16 bytes raw or 4 bytes of offsets][code][name length][name][ok][seconds: 4]
// [metres: 8][steps][shape: 2][seed]. Missing bytes read 0.
#include <host/datadrivers/data_driver_wrapper.h>
#include <host/framework.h>
#include <host/testing/fake_find_control.h>
#include <host/testing/fake_router.h>
#include <host/testing/recording_services.h>
#include <lumera/component/drive_time.h>
#include <lumera/component/lumera_component.h>
#include <lumera/component/radar_directions.h>
#include <lumera/component/radar_engine.h>
#include <lumera/resources/find_resources.h>

#include <plat/com/variant.h>
#include <plat/win/dialog.h>
#include <plat/win/responders.h>
#include <qvparam/qvparam.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using host::testing::FakeRouter;

// Hands out the input front to back. Reads past the end give zeros, so a short input still makes a
// complete scenario, and pos never goes beyond size.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  uint8_t u8() { return pos < size ? data[pos++] : 0; }
  template <typename T>
  T raw() {
    // Bytes are copied through a buffer because the input has no alignment for T. Any bit pattern
    // may come out, which is how NaN and infinities reach the distances.
    uint8_t b[sizeof(T)] = {};
    for (uint8_t& x : b) x = u8();
    T v;
    std::memcpy(&v, b, sizeof v);
    return v;
  }
};

// Xorshift generator that expands one seed byte into a whole route, the same on each replay. A
// zero state would stay zero forever, so it is swapped for a nonzero constant first.
uint32_t Next(uint32_t* state) {
  uint32_t x = *state ? *state : 0x9E3779B9u;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return *state = x;
}

// Ignores the rectangle and filter and returns the records as they are, so candidates far from the
// map centre also reach the component.
struct Source : WDLRegionSource {
  int32_t QueryRegion(const geoRect&, HFILTER, CArray<WDLPOIInfo, WDLPOIInfo&>& found, CString&) override {
    for (WDLPOIInfo& r : records) found.Add(r);
    return 0;
  }
  std::vector<WDLPOIInfo> records;
};

constexpr uint32_t kCodes[] = {0x8813C26, 0x8813DF0, 0x8813DF4, 0x8813DF5, 0x8813CA0, 0x8813D24, 0, 0xFFFFFFFFu};
// The position in this list is the bit number in the failing mask. Reordering it changes what
// saved inputs mean, and a 16-bit mask cannot reach past sixteen names.
const char* const kFailable[] = {"GetRouteDistance", "GetRouteTime",      "GetShapePointCount", "GetShapePoint",
                                 "GetStepCount",     "GetStepName",       "GetStepTime",        "GetStepDistance",
                                 "GetStepShapeStart", "GetStepShapeEnd",  "CalculateRoute",     "GetConnectivitySearch",
                                 "SetOverlayPath",   "AddStop"};
// The first entry is what a missing radius byte selects.
const double kRadii[] = {10.0, 0.5, 5.0, 50.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(), 1e9};

// Runs once per process, through the static's initializer. The responder answers message boxes by
// their style, so none waits for a user.
void Setup() {
  static const bool done = [] {
    lumera::RegisterFindControlResources();
    plat::win::SetMessageBoxResponder(
        [](const plat::win::MessageBoxShown& box) { return plat::win::DefaultMessageBoxAnswer(box.style); });
    return true;
  }();
  (void)done;
}

// Aborts directly, so the checks also hold in builds where assert is compiled out.
void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  Reader in{data, size};
  const int count = in.u8() % 21;
  const int interruptAt = in.u8();
  const uint8_t overlay = in.u8();
  const double radius = kRadii[in.u8() % std::size(kRadii)];
  const uint16_t failing = in.raw<uint16_t>();
  const uint8_t placeInfo = in.u8();

  plat::ComObject<host::Framework>* fw = nullptr;
  plat::ComObject<lumera::CLumeraComponent>* component = nullptr;
  plat::ComObject<FakeRouter>* router = nullptr;
  plat::ComObject<host::testing::FakeMapPlaces>* map = nullptr;
  plat::ComObject<host::testing::FakeFindControl>* control = nullptr;
  plat::ComObject<host::QuorvelFrameworkDataDriver>* driver = nullptr;
  plat::CreateObject(&fw);
  plat::CreateObject(&component);
  plat::CreateObject(&router);
  plat::CreateObject(&map);
  plat::CreateObject(&control);
  plat::CreateObject(&driver);
  const lumera::PackedPoint centre = lumera::PackDegrees({8.0, 50.0});
  map->centreX = centre.x;
  map->centreY = centre.y;
  map->capable = placeInfo & 1;
  map->placeKind = (placeInfo >> 1) & 1 ? 1 : 2;
  fw->provide_service(IID_IQuorvelFramework_RoadRouter4, router->GetControllingUnknown());
  fw->provide_service(IID_IQuorvelFramework_MapViewSource2, map->GetControllingUnknown());
  fw->provide_service(IID_IQuorvelFramework_HostService10, map->GetControllingUnknown());
  for (size_t i = 0; i < std::size(kFailable); ++i)
    if (failing & (1u << i)) router->failing.insert(kFailable[i]);
  // Bit 7 sets the router's starting connectivity, which is kept to compare after the run.
  router->connectivity = overlay & 0x80 ? VARIANT_TRUE : VARIANT_FALSE;
  const VARIANT_BOOL before = router->connectivity;
  // The low two bits choose the overlay rule and bits 2 to 6 the limit for case 2. For example
  // 0x16 gives case 2 with 5 * 20 = 100.0.
  switch (overlay & 3) {
    case 1: router->overlayRules = {{-1.0, KELVARN_E_NO_ROADS}}; break;
    case 2: router->overlayRules = {{static_cast<double>((overlay >> 2) & 0x1F) * 20.0, KELVARN_E_AREA_TOO_LARGE}}; break;
    case 3: router->overlayRules = {{-1.0, E_FAIL}}; break;
    default: break;
  }

  // The driver is given a bare pointer to this local, so it has to outlive the run and the
  // teardown below.
  Source source;
  for (int i = 0; i < count; ++i) {
    WDLPOIInfo r;
    r.id = static_cast<uint32_t>(i + 1);
    const uint8_t kind = in.u8();
    // Bit 0 takes four raw corners, which may be inverted or far away. Otherwise the candidate
    // lies near the centre, as a small square if bit 1 is set, or else as a single point.
    if (kind & 1) {
      r.rect.p1.x = in.raw<uint32_t>();
      r.rect.p1.y = in.raw<uint32_t>();
      r.rect.p2.x = in.raw<uint32_t>();
      r.rect.p2.y = in.raw<uint32_t>();
    } else {
      // Offsets run from -524288 to 524272. Cast to unsigned, a negative one wraps, and the
      // addition then moves the point back below the centre.
      const int32_t dx = in.raw<int16_t>() * 16, dy = in.raw<int16_t>() * 16;
      r.rect.p1 = {centre.x + static_cast<uint32_t>(dx), centre.y + static_cast<uint32_t>(dy)};
      r.rect.p2 = kind & 2 ? geoPoint{r.rect.p1.x + 4000, r.rect.p1.y + 4000} : r.rect.p1;
    }
    r.featureCode = kCodes[in.u8() % std::size(kCodes)];
    // Scales the byte to 0 to 300: 128 gives 150 and 255 gives 300.
    const size_t nameLength = static_cast<size_t>(in.u8()) * 300 / 255;
    std::string name;
    // Setting bit 0x20 keeps NUL out of the name, which would otherwise be cut short at c_str().
    for (size_t k = 0; k < nameLength; ++k) name.push_back(static_cast<char>(in.u8() | 0x20));
    r.name = name.c_str();
    source.records.push_back(r);

    FakeRouter::Route route;
    // One value in four fails, zero included, so candidates read after the input has run out have
    // failing routes.
    route.fails = in.u8() % 4 == 0;
    route.seconds = in.raw<int32_t>();
    route.metres = in.raw<double>();
    const int steps = in.u8() % 65;
    const int shape = in.raw<uint16_t>() % 513;
    // Adding the index gives candidates with equal seed bytes different routes.
    uint32_t seed = in.raw<uint8_t>() * 2654435761u + static_cast<uint32_t>(i);
    const lumera::PackedPoint to = lumera::CentreOf({r.rect.p1.x, r.rect.p1.y, r.rect.p2.x, r.rect.p2.y});
    for (int k = 0; k < shape; ++k)
      route.shape.push_back({to.x + (Next(&seed) % 20000u) - 10000u, to.y + (Next(&seed) % 20000u) - 10000u});
    for (int k = 0; k < steps; ++k) {
      FakeRouter::Step st;
      st.name = k % 3 ? "Road " + std::to_string(k) : std::string();
      // The cast to signed comes before the remainder, so negative times occur too, down to -4999.
      st.seconds = static_cast<LONG>(Next(&seed)) % 5000;
      const uint32_t m = Next(&seed) % 8;
      st.metres = m == 0 ? std::numeric_limits<double>::quiet_NaN() : m == 1 ? -5.0 : static_cast<double>(Next(&seed) % 100000);
      // With 10 shape points this gives -1 to 11, while valid indices end at 9. Start and end are
      // drawn separately, so the end may come before the start. The + 3 also keeps the divisor
      // above zero for an empty shape.
      st.shapeStart = static_cast<LONG>(Next(&seed) % static_cast<uint32_t>(shape + 3)) - 1;
      st.shapeEnd = static_cast<LONG>(Next(&seed) % static_cast<uint32_t>(shape + 3)) - 1;
      route.steps.push_back(st);
    }
    router->ScriptRoute(to.x, to.y, std::move(route));
  }

  driver->SetUsage(0x40000000u);
  ParameterSet* set = nullptr;
  driver->GetParameterSet(&set);
  set->Set("QVS.DataDriver.Connection", paramFromPtr(static_cast<WDLRegionSource*>(&source)));
  component->Connect(fw->GetControllingUnknown());
  component->DataDriverAdded(1, static_cast<IQuorvelFramework_DataDriver*>(driver));
  component->AttachControl(0, 1, control->GetControllingUnknown());
  int addItems = 0;
  // Counts from 1, so an interrupt byte of 0 never stops the run. With 3 the answers are 1, 1, 0
  // and then 1 again.
  control->scripts[LCTL_RADAR_ADD_ITEM] = [&] { control->radarAddItemAnswer = ++addItems == interruptAt ? 0 : 1; };

  VARIANT r, none, out;
  VariantInit(&r);
  VariantInit(&none);
  VariantInit(&out);
  plat::SetVariantR8(r, radius);
  component->Message(LCMD_RADAR_RUN, r, none, none, none, none, none, &out);
  VariantClear(&out);

  // The router is as it was; the order holds; every destination's texts can be built.
  Check(!router->overlay && router->connectivity == before);
  ControlState& state = component->state();
  // Both flags must be back to zero however the run ended, interrupted or failed included.
  Check(state.RadarInProgress == 0 && state.TimerInterrupt == 0);
  const std::vector<RadarDestination*>& list = *state.pItins;
  // Asks that no destination sorts before its predecessor, so ties pass, as do lists of none or
  // one.
  for (size_t i = 1; i < list.size(); ++i) Check(!lumera::RadarDestinationBefore(*list[i], *list[i - 1]));
  // Summing the lengths gives the built texts a use; the value itself is not checked.
  size_t total = 0;
  for (const RadarDestination* d : list) {
    CString info = lumera::FormatDriveTime(d->time);
    info += lumera::RadarDistanceText(d->distance / 1000.0, 1);
    for (int k = 0; k < 4; ++k) info += d->candidate.info[k];
    CString directions;
    for (const CString& line : d->directions) directions += line;
    total += static_cast<size_t>(info.GetLength() + directions.GetLength());
    // An unrouted destination needs at least two shape points, while a routed one may have a
    // single point.
    Check(d->shape.GetSize() >= 2 || (d->routed && d->shape.GetSize() >= 1));
  }
  (void)total;

  // The component disconnects and the driver lets go of its source before the releases. The
  // references state and list point into the component and must not be used from here on.
  component->Disconnect();
  driver->SetDriver(nullptr);
  driver->Release();
  component->Release();
  control->Release();
  map->Release();
  router->Release();
  fw->Release();
  // Has to follow the last release, since a reference still held anywhere shows up here as a live
  // object.
  Check(host::testing::live_doubles() == 0 && host::testing::FakeFindControl::live() == 0);
  return 0;
}
