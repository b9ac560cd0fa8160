// The route report control driven by the input: a short sequence of dispatch calls chosen by the input
// (route keys, flags, units, bearings, products, GPS switches, faces) against a container whose answers
// come from the input too (counts, keys, texts, coordinates, doubles including NaN, GPS positions). Once
// the input is used up every event fails, so the events per input are bounded by its length. The control
// must not crash or hang; one control per input, the thread's windows reset after it.
#include <pellastor/control/pellastor_control.h>
#include <pellastor/event_call.h>

#include <plat/com/bstr.h>
#include <plat/com/connpoint.h>
#include <plat/com/variant.h>
#include <plat/win/recorded.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace pellastor;

// One cursor serves both the main loop and the container, so an event fired inside a call takes
// bytes that the next operation would otherwise have read. Reading past the end gives zeros, which
// keeps every read valid without a check at the call site.
struct Input {
  const uint8_t* data = nullptr;
  size_t left = 0;
  uint8_t Byte() {
    if (left == 0) return 0;
    --left;
    return *data++;
  }
  template <typename T>
  T Take() {
    T v{};
    // A value wider than what is left is filled in part and the rest stays zero: with 3 bytes
    // left, a double takes those 3 and its other 5 are 0.
    const size_t n = std::min(sizeof v, left);
    std::memcpy(&v, data, n);
    data += n;
    left -= n;
    return v;
  }
};

class Container : public plat::ComObjectRoot, public plat::DispatchBase {
 public:
  QV_COM_MAP_BEGIN(Container)
  QV_COM_ENTRY(IID_IDispatch, plat::DispatchBase)
  QV_COM_ENTRY(pellastor_tlb::DIID__DPellastorEvents, plat::DispatchBase)
  QV_COM_MAP_END()

  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    EventCall call;
    // An event id or argument list that does not open, or an event marked as never fired, is a
    // finding in itself, so the sink also checks what the control fires.
    if (FAILED(EventCall::Open(id, params, call)) || call.event().never_fired) __builtin_trap();
    const size_t first = call.FirstOutput();
    // The first output counts as a success flag only when it is a by-reference short; other events
    // have no flag to clear.
    const bool has_flag = first < call.count() && call.event().params[first].vt == (VT_BYREF | VT_I2);
    // Failure is told through the flag, while the HRESULT stays S_OK. An event without a flag
    // simply gets no outputs written.
    if (in->left == 0) {
      if (has_flag) call.WriteShort(first, 0);
      return S_OK;
    }
    // 0 clears the flag, 1 leaves all outputs as the caller set them, 2 goes on to fill them.
    const uint8_t action = in->Byte() % 3;
    if (action == 0 && has_flag) call.WriteShort(first, 0);
    if (action != 2) return S_OK;
    // Filling starts at the flag itself, so the input can also give a zero flag together with
    // filled outputs.
    for (size_t i = first; i < call.count(); ++i) {
      switch (call.event().params[i].vt & VT_TYPEMASK) {
        case VT_I2: call.WriteShort(i, static_cast<SHORT>(in->Take<int8_t>())); break;  // small counts and flags
        // The factor 65537 repeats a small positive number in both halves of the long: 3 becomes
        // 0x00030003.
        case VT_I4: call.WriteLong(i, static_cast<LONG>(in->Take<int8_t>()) * (in->Byte() % 2 ? 1 : 65537)); break;
        case VT_R8: call.WriteDouble(i, in->Take<double>()); break;
        case VT_BSTR: {
          // At most 15 characters. The limit is passed by reference, so it is read after the
          // length byte has been taken off it.
          const size_t n = std::min<size_t>(in->Byte() % 16, in->left);
          call.WriteText(i, std::string(reinterpret_cast<const char*>(in->data), n));
          in->data += n;
          in->left -= n;
          break;
        }
        default: break;
      }
    }
    return S_OK;
  }
  Input* in = nullptr;
};

VARIANT I2(SHORT v) {
  VARIANT x;
  plat::SetVariantI2(x, v);
  return x;
}
VARIANT I4(LONG v) {
  VARIANT x;
  plat::SetVariantI4(x, v);
  return x;
}

void Call(IDispatch* d, DISPID id, std::vector<VARIANT> args) {
  // DISPPARAMS wants its arguments last first: for {key, value} the value stands at index 0.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS p{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  UINT err = 0;
  d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, &err);
  // Only these copies are cleared; args holds the same VARIANTs, and clearing both would free an
  // owned value twice.
  for (VARIANT& v : reversed) VariantClear(&v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  plat::ComObject<CPellastorCtrl>* ctrl = nullptr;
  plat::ComObject<Container>* container = nullptr;
  plat::CreateObject(&ctrl);
  plat::CreateObject(&container);
  // Must be set before the advise, because Invoke uses the pointer unchecked as soon as events can
  // arrive.
  container->in = &in;
  DWORD cookie = 0;
  plat::com_advise(ctrl->GetControllingUnknown(), container->GetControllingUnknown(),
                   pellastor_tlb::DIID__DPellastorEvents, &cookie);
  HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 400, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  RECT r{0, 0, 760, 300};
  ctrl->CreateControlWindow(parent, &r, nullptr);
  // Each round takes an operation, a key and a value byte, also where the operation uses neither
  // argument.
  for (int calls = 0; calls < 24 && in.left > 0; ++calls) {
    const uint8_t op = in.Byte();
    // The top bit scales the key and still counts in the modulo below: operation 0x8C is 140, so
    // case 0, and key byte 2 becomes 131074.
    const LONG key = static_cast<LONG>(in.Take<int8_t>()) * ((op & 0x80) ? 65537 : 1);
    const SHORT value = static_cast<SHORT>(in.Take<int8_t>());
    switch (op % 20) {
      case 0: Call(ctrl, 5, {I4(key)}); break;
      case 1: Call(ctrl, 6, {I4(key)}); break;
      case 2: Call(ctrl, 7, {}); break;
      case 3: Call(ctrl, 8, {I4(key)}); break;
      case 4: Call(ctrl, 9, {I2(value)}); break;
      // Masking keeps the argument within 10040 to 10043, also for negative values: -1 & 3 is 3.
      case 5: Call(ctrl, 12, {I2(static_cast<SHORT>(10040 + (value & 3)))}); break;
      case 6: Call(ctrl, 13, {I4(key)}); break;
      case 7: Call(ctrl, 14, {I2(value)}); break;
      case 8: Call(ctrl, 15, {}); break;
      case 9: Call(ctrl, 16, {I4(key)}); break;
      case 10: Call(ctrl, 17, {I4(key), I2(value)}); break;
      case 11: Call(ctrl, 21, {I2(value)}); break;
      case 12: Call(ctrl, 23, {I2(value)}); break;
      case 13: Call(ctrl, 24, {I4(value)}); break;
      case 14: Call(ctrl, 27, {}); break;
      case 15: Call(ctrl, 28, {}); break;
      case 16: Call(ctrl, 3, {}); break;
      case 17: Call(ctrl, 11, {I2(value)}); break;
      case 18: Call(ctrl, 19, {}); break;
      default: Call(ctrl, 20, {}); break;
    }
  }
  // The window goes while the container is still connected, so events fired on the way down reach
  // a live sink.
  ctrl->DestroyControlWindow();
  plat::com_unadvise(ctrl->GetControllingUnknown(), pellastor_tlb::DIID__DPellastorEvents, cookie);
  ctrl->Release();
  container->Release();
  DestroyWindow(parent);
  plat::win::ResetThreadState();
  return 0;
}
