// Sequences of routing-interface calls with arguments drawn from the input (indexes -2..105, units
// -1..7, classes and kinds out of range, VARIANT_BOOL -1/0/1/0x7FFF, null or valid pointers, stops in
// and around a small generated region), interleaved with data-driver announcements, drops, usage
// changes, Notify 7 and Disconnect/Connect of the routing component under a host stand-in. Nothing may
// crash, hang or misbehave, and every answer must be one the routing interface documents.
//
// Input: a sequence of (operation byte, argument bytes...); an input makes at most 3 calculations.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <host/datadrivers/folder_service.h>
#include <host/datadrivers/host_data_component.h>
#include <host/framework.h>
#include <kelvarn/road_edits.h>
#include <kelvarn_component/road_router.h>
#include <netfiles/region.h>
#include <netfiles/synth.h>
#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <plat/sys/registry.h>

namespace {

namespace fs = std::filesystem;

// An operation cut off by the end of the input still runs, on zero bytes: Index gives -2, Unit -1,
// Bool -1, Small -16, and Null says true, so optional pointers are then null.
struct Reader {
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  bool More() const { return at < n; }
  uint8_t U8() { return at < n ? p[at++] : 0; }
  int32_t Index() { return static_cast<int32_t>(U8() % 108) - 2; }
  int32_t Unit() { return static_cast<int32_t>(U8() % 9) - 1; }
  VARIANT_BOOL Bool() {
    static const VARIANT_BOOL kValues[4] = {-1, 0, 1, 0x7FFF};
    return kValues[U8() % 4];
  }
  // Ranges from -16 to 239, so callers get values below and above the valid ones.
  int32_t Small() { return static_cast<int32_t>(U8()) - 16; }
  // True for 32 of the 256 byte values, one in eight.
  bool Null() { return (U8() & 7) == 0; }
};

// State shared by all inputs of the process; the stops of every input are placed around origin.
struct World {
  fs::path dir;
  geoPoint origin{};
  DWORD cookie = 0;
};

// Once per process: a small region made as qvnet synth makes it, an in-memory registry, the component
// registered in process.
World& TheWorld() {
  // The initializer of a static local runs once, on the first call. A failed step aborts, since no
  // input could be tested without the region.
  static World w = [] {
    World w;
    // The token is dropped and the store is not popped here, so it stays in place for the inputs
    // that follow.
    plat::registry_testing::push_memory_store("");
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/qv-fuzz-router-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    w.dir = made;
    netfiles::SynthOptions o;
    o.nodes = 300;
    netfiles::Region region;
    netfiles::Manifest manifest;
    netfiles::Datasets d;
    std::string edits, error;
    // Each step needs the output of the one before; the chain stops at the first failure, whose
    // message is then in error.
    if (!netfiles::GenerateRegion(o, &region, &manifest, &edits, &error) || !netfiles::BuildDatasets(region, &d, &error) ||
        !netfiles::WriteOutputFolder((w.dir / "network").string(), d, manifest, "", &error)) {
      std::fprintf(stderr, "router_calls: %s\n", error.c_str());
      std::abort();
    }
    netfiles::ParsePoint(manifest.Get("point.town.0"), &w.origin);
    plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
    plat::CreateObject(&factory);
    factory->set_creator(&plat::CreateInstance<kelvarn::CRoadRouter>);
    plat::register_inproc_class(kelvarn::CLSID_Kelvarn, kelvarn::kKelvarnProgId, kelvarn::kKelvarnIndependentProgId,
                                factory, &w.cookie);
    factory->Release();
    std::atexit([] { fs::remove_all(TheWorld().dir); });
    return w;
  }();
  return w;
}

// The full list of accepted answers: any other code aborts, success codes such as S_FALSE
// included. A new documented result has to be added here.
void Check(HRESULT hr) {
  switch (hr) {
    case S_OK:
    case E_FAIL:
    case E_POINTER:
    case E_INVALIDARG:
    case E_OUTOFMEMORY:
    case KELVARN_E_NO_ROADS:
    case KELVARN_E_AREA_TOO_LARGE:
      return;
    default:
      std::fprintf(stderr, "router_calls: undocumented answer 0x%08X\n", static_cast<unsigned>(hr));
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  // The folder outlives a single input, so an edit table left by an earlier one would make this
  // run depend on it. A file that is not there is no error.
  fs::remove(w.dir / "network/routing/RoadEdits.tbl");
  Reader in{data, size};
  host::HostConfig config;
  config.settings_folder = w.dir.string();
  host::Host h(config);
  host::ProvideDataFolders(h.framework(), w.dir.string());
  h.start({host::kHostDataProgId, kelvarn::kKelvarnIndependentProgId});
  plat::ComPtr<IQuorvelFramework_RoadRouter> r;
  host::HostDataComponent* dataComponent = nullptr;
  SHORT cookie = -1;
  // Picks out the router by its ProgID, with the cookie that case 34 needs, and the data component
  // by its type. The latter may stay null, hence the checks in cases 34 to 37.
  for (host::ComponentEntry& e : h.framework().entries()) {
    if (e.prog_id == kelvarn::kKelvarnIndependentProgId) {
      e.component->QueryInterface(IID_IQuorvelFramework_RoadRouter4, r.put_void());
      cookie = e.cookie;
    }
    if (host::HostDataComponent* d = host::HostDataComponent::From(e.component.get())) dataComponent = d;
  }
  if (!r) std::abort();
  // Valid because the registered factory creates a CRoadRouter in this process. The concrete type
  // gives access to Notify, Connect and Disconnect.
  auto* impl = static_cast<kelvarn::CRoadRouter*>(r.get());
  plat::ComPtr<IQuorvelKelvarn_RouteStatus> status;
  r->QueryInterface(IID_IQuorvelKelvarn_RouteStatus, status.put_void());
  int calculations = 0;
  // These results are shared by all operations, so what one call leaves behind can become the
  // argument of a later one, as with edit and codes.
  LONG l = 0;
  SHORT s = 0;
  VARIANT_BOOL b = 0;
  double d = 0;
  geoPoint p{}, q{};
  RouteStepInfo info{};
  kelvarn::RoadEdit edit{};
  LONG codes[8] = {};
  // Each step is 2048 units, from 16 steps below the origin to 239 above. A negative step relies
  // on unsigned wraparound: -16 moves the coordinate back by 32768.
  auto point = [&](Reader& rd) {
    return geoPoint{w.origin.x + static_cast<uint32_t>(rd.Small()) * 2048u, w.origin.y + static_cast<uint32_t>(rd.Small()) * 2048u};
  };
  while (in.More()) {
    uint8_t op = in.U8() % 40;
    switch (op) {
      // Two points are drawn and one coordinate used from each, so the stop takes four coordinate
      // bytes.
      case 0: Check(r->AddStop(static_cast<LONG>(point(in).x), static_cast<LONG>(point(in).y), in.Bool())); break;
      case 1: Check(r->RemoveStop(in.Index())); break;
      case 2: Check(r->ClearStops()); break;
      case 3: Check(r->GetStop(in.Index(), in.Null() ? nullptr : &p, in.Null() ? nullptr : &b)); break;
      case 4: Check(r->SetStopFlag(in.Index(), in.Bool())); break;
      case 5:
        // From the fourth time on the operation does nothing and takes no argument bytes.
        if (calculations++ < 3) Check(r->CalculateRoute(in.Small() / 4, in.Null() ? nullptr : &b));
        break;
      // First with a null result pointer, then with a real one at a newly drawn index. The name
      // starts as null, which SysFreeString accepts.
      case 6: Check(r->GetStepName(in.Index(), nullptr)); {
          BSTR name = nullptr;
          Check(r->GetStepName(in.Index(), &name));
          SysFreeString(name);
        }
        break;
      case 7: Check(r->GetStepRoadType(in.Index(), in.Null() ? nullptr : &l, in.Null() ? nullptr : &l)); break;
      case 8: Check(r->GetStepDistance(in.Index(), in.Unit(), &d)); break;
      case 9: Check(r->GetStepDistance2(in.Index(), in.Unit(), &d)); break;
      case 10: Check(r->GetRouteDistance(in.Unit(), in.Null() ? nullptr : &d)); break;
      case 11:
        Check(r->GetStep(in.Index(), in.Unit(), in.Null() ? nullptr : &info));
        // The name belongs to the caller. It is set to null after freeing because info is reused,
        // and a later call that does not fill it would otherwise free it twice.
        SysFreeString(info.name);
        info.name = nullptr;
        break;
      case 12: Check(r->GetShapePoint(in.Index(), &p)); break;
      case 13: Check(r->GetStepShapeStart(in.Index(), &l)); Check(r->GetStepShapeEnd(in.Index(), &l)); break;
      case 14: Check(r->GetRouteStop(in.Index(), &p)); Check(r->GetLegEnds(in.Index(), &p, &q)); break;
      case 15: Check(r->SetRoadTypeSpeeds(in.Small(), in.Small(), in.Small() * 1000)); break;
      case 16: Check(r->GetRoadTypeSpeeds(in.Small(), in.Small(), &s)); break;
      case 17: Check(r->SetRoadTypePreference(in.Small(), in.Small(), in.Small())); break;
      case 18: Check(r->GetRoadTypePreference(in.Small(), in.Small(), &l)); break;
      case 19: {
        // At most 8, the size of codes, so the count never exceeds the array.
        LONG n = in.U8() % 9;
        // Codes run from 0x11070C30 to 0x11070D2F.
        for (LONG i = 0; i < 8; ++i) codes[i] = 0x11070C40 + in.Small();
        Check(r->SetRoadClassFeatures(in.Small(), in.Null() ? nullptr : codes, n));
        break;
      }
      case 20: Check(r->GetRoadClassFeatures(in.Small(), in.Null() ? nullptr : codes, in.U8() % 9)); break;
      case 21: Check(r->ApplyRoadClassSet(in.Small())); Check(r->ClearRoadClassFeatures(in.Small())); break;
      case 22: Check(r->SetFeatureRoadClass(0x11070C40 + in.Small(), in.Small())); break;
      case 23: Check(r->SetRoadClassMode(in.Small())); Check(r->GetRoadClassMode(&l)); break;
      case 24: {
        geoPoint a = point(in), m = point(in), c = point(in);
        edit.ax = a.x; edit.ay = a.y; edit.mx = m.x; edit.my = m.y; edit.bx = c.x; edit.by = c.y;
        edit.flags = in.U8();
        edit.featureCode = 0x11070C40 + in.Small();
        // The fields are set even when null is passed, so edit stays filled for later operations.
        Check(r->AddRoadEdit(in.Null() ? nullptr : &edit));
        break;
      }
      case 25: Check(r->RemoveRoadEdit(in.Index())); Check(r->GetRoadEditCount(&l)); break;
      case 26: Check(r->ClearRoadEdits()); break;
      // All three run whatever the first answers, so the search and the update may also get an
      // edit that earlier operations built.
      case 27: Check(r->GetRoadEdit(in.Index(), &edit)); Check(r->FindRoadEdit(&edit, &l)); Check(r->UpdateRoadEdit(&edit)); break;
      case 28: {
        geoPoint a = point(in), c = point(in);
        Check(r->SetOverlayPath(static_cast<LONG>(a.x), static_cast<LONG>(a.y), static_cast<LONG>(c.x), static_cast<LONG>(c.y)));
        break;
      }
      case 29: Check(r->ClearOverlayPath()); break;
      case 30: Check(r->SetLocalSearch(in.Bool())); Check(r->SetConnectivitySearch(in.Bool())); break;
      case 31: Check(r->SetSnapLimit2(in.Small() & 3)); Check(r->SetSnapLimit(in.U8() * 40)); break;
      case 32: Check(r->FindNearestNode(static_cast<LONG>(point(in).x), static_cast<LONG>(point(in).y), in.U8() % 6, in.U8() * 100,
                                        &p, &l, &l, in.Null() ? nullptr : &l));
        break;
      case 33: Check(r->SetLongLegOption(in.Bool())); Check(r->GetLongLegOption(&b)); break;
      case 34:
        if (dataComponent != nullptr) dataComponent->ComponentAdded(cookie);
        break;
      case 35:
        if (dataComponent != nullptr) dataComponent->AnnounceDeferred();
        break;
      case 36:
        // Both values contain bit 0x4; they differ in the high bit only.
        if (dataComponent != nullptr) dataComponent->ChangeUsage(in.U8() & 1 ? 0x4 : 0x04000004);
        break;
      case 37:
        if (dataComponent != nullptr) dataComponent->CloseDriver();
        break;
      case 38: {
        // A mutable string, because data() must give a non-const pointer.
        std::u16string key(u"Software\\Quorvel\\Routing");
        Check(impl->Notify(in.U8() % 12, in.Null() ? nullptr : key.data()));
        break;
      }
      case 39:
        // The same object is connected again, so r, impl and status stay in use across it.
        Check(impl->Disconnect());
        Check(impl->Connect(h.framework_unknown()));
        break;
    }
    // Runs after every operation and takes one more byte for the leg index, which therefore
    // follows each operation's arguments in the input.
    if (status) {
      Check(status->GetRouteStatus(&l));
      Check(status->GetLegSearch(in.Index(), &l));
      // The network's damage is told after status 24 only.
      LONG now = 0;
      // Stays null if the call sets nothing; SysStringLen then gives 0 and the check below holds.
      BSTR damage = nullptr;
      Check(status->GetNetworkDamage(&damage));
      if (status->GetRouteStatus(&now) == S_OK && now != kelvarn::kStatusNetworkDamaged && SysStringLen(damage) != 0)
        __builtin_trap();
      SysFreeString(damage);
    }
  }
  // Both interface pointers are released before the host shuts down, so none held here outlasts
  // it; impl must not be used from here on.
  r.reset();
  status.reset();
  h.shutdown();
  return 0;
}
