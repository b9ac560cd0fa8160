// The route loader against a container whose answers come from the input: for every event one byte
// chooses fail, ignore or answer, and an answer takes its flag, counts, keys, coordinates, doubles (NaN
// and infinities included) and texts from the bytes that follow. Once the input is used up every event
// fails, so a load always ends. The loader must never fire an event it does not use, and a route it
// keeps holds no more records than it allows.
#include <pellastor/event_call.h>
#include <pellastor/event_firer.h>
#include <pellastor/route_loader.h>

#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace pellastor;

class Owner : public plat::ComObjectRoot, public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(Owner)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()
  CReportEventFirer firer{this};
};

class Container : public plat::ComObjectRoot, public plat::DispatchBase {
 public:
  QV_COM_MAP_BEGIN(Container)
  QV_COM_ENTRY(IID_IDispatch, plat::DispatchBase)
  QV_COM_ENTRY(pellastor_tlb::DIID__DPellastorEvents, plat::DispatchBase)
  QV_COM_MAP_END()

  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    EventCall call;
    if (FAILED(EventCall::Open(id, params, call)) || call.event().never_fired) __builtin_trap();
    const size_t flag = call.FirstOutput();
    const bool has_flag = flag < call.count() && call.event().shape != 'O' && call.event().params[flag].vt == (VT_BYREF | VT_I2);
    if (left == 0) {
      if (has_flag) call.WriteShort(flag, 0);
      return S_OK;
    }
    const uint8_t action = Byte() % 3;
    if (action == 0 && has_flag) call.WriteShort(flag, 0);
    if (action != 2) return S_OK;
    for (size_t i = flag; i < call.count(); ++i) {
      switch (call.event().params[i].vt & VT_TYPEMASK) {
        case VT_I2: call.WriteShort(i, Take<int16_t>()); break;
        case VT_I4: call.WriteLong(i, Take<int32_t>()); break;
        case VT_R8: call.WriteDouble(i, Take<double>()); break;
        case VT_BSTR: {
          const size_t n = std::min<size_t>(Byte() * size_t{24}, left);
          call.WriteText(i, std::string(reinterpret_cast<const char*>(data), n));
          data += n;
          left -= n;
          break;
        }
        default: break;
      }
    }
    return S_OK;
  }

  const uint8_t* data = nullptr;
  size_t left = 0;

 private:
  uint8_t Byte() {
    if (left == 0) return 0;
    --left;
    return *data++;
  }
  template <typename T>
  T Take() {
    T v{};
    const size_t n = std::min(sizeof v, left);
    std::memcpy(&v, data, n);
    data += n;
    left -= n;
    return v;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::ComObject<Owner>* owner = nullptr;
  plat::ComObject<Container>* container = nullptr;
  plat::CreateObject(&owner);
  plat::CreateObject(&container);
  DWORD cookie = 0;
  plat::com_advise(owner->GetControllingUnknown(), container->GetControllingUnknown(),
                   pellastor_tlb::DIID__DPellastorEvents, &cookie);
  container->data = data;
  container->left = size;
  CRouteLine line;
  if (LoadRoute(&owner->firer, 7, &line)) {
    if (line.GetLegCount() > kMaxLoadCount || line.GetPointCount() > kMaxLoadCount) __builtin_trap();
    for (const CRouteLeg& leg : line.m_legs)
      for (const CItinEntry& e : leg.m_itins)
        if ((e.m_nStartX || e.m_nStartY) && (e.m_nStartY < 0x53000000u || e.m_nStartY > 0xAD000000u)) __builtin_trap();
  }
  owner->firer.point().UnadviseAll();
  owner->Release();
  container->Release();
  return 0;
}
