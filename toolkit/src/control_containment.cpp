// Control containment: the holder window, its small site and the dialog item creator.
#include <toolkit/control_containment.h>

#include <plat/com/classreg.h>
#include <plat/sys/debug_output.h>
#include <plat/win/dialog.h>
#include <plat/win/wrappers.h>
#include <typelibs/host/windowed_control.h>

#include <map>
#include <mutex>
#include <set>

namespace toolkit {

namespace {

constexpr const char* kHolderClass = "QuorvelControlHolder";

bool EnsureHolderClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExA(nullptr, kHolderClass, &wc)) return true;
  wc = WNDCLASSEXA{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = kHolderClass;
  return RegisterClassExA(&wc) != 0;
}

// The site a contained control gets: it has nothing to redraw, its holder's window is there.
class Site : public plat::ComObjectRoot, public IQuorvelFramework_WindowedControlSite {
 public:
  QV_COM_MAP_BEGIN(Site)
  QV_COM_ENTRY(IID_IQuorvelFramework_WindowedControlSite, IQuorvelFramework_WindowedControlSite)
  QV_COM_MAP_END()
  HRESULT RedrawControl() override { return S_OK; }
};

// A window that carries one contained control. It owns a reference on the control and, when there
// is one, on its dispatch interface. It must live on the heap, because PostNcDestroy deletes it
// once its window is gone.
class Holder : public CWnd {
 public:
  Holder(IQuorvelFramework_WindowedControl* control, IDispatch* dispatch) : control_(control), dispatch_(dispatch) {}
  IDispatch* dispatch() const { return dispatch_; }

  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    switch (msg) {
      case WM_SIZE: {
        RECT r{0, 0, static_cast<LONG>(LOWORD(l)), static_cast<LONG>(HIWORD(l))};
        // The new client size becomes the control's rectangle, so the control fills the holder: a
        // 200 by 100 client area gives {0, 0, 200, 100}.
        if (control_) control_->SetObjectRects(&r);
        break;
      }
      // A parent gets WM_DESTROY before its children do, so the control can still take down its
      // own window here.
      case WM_DESTROY: Release(); break;
      default: break;
    }
    return CWnd::WindowProc(msg, w, l);
  }
  void PostNcDestroy() override { delete this; }

  void Release() {
    // Leaving the map first means GetControlDispatch cannot find a holder whose pointers are being
    // released. Both pointers are nulled below, so a later call releases nothing twice.
    Forget(m_hWnd);
    if (control_) {
      control_->DestroyControlWindow();
      control_->SetSite(nullptr);
      control_->Release();
      control_ = nullptr;
    }
    if (dispatch_) {
      dispatch_->Release();
      dispatch_ = nullptr;
    }
  }

  static void Remember(HWND h, Holder* holder) {
    std::lock_guard<std::mutex> g(mutex());
    map()[h] = holder;
  }
  static void Forget(HWND h) {
    std::lock_guard<std::mutex> g(mutex());
    map().erase(h);
  }
  static Holder* Find(HWND h) {
    std::lock_guard<std::mutex> g(mutex());
    const auto it = map().find(h);
    return it == map().end() ? nullptr : it->second;
  }

 private:
  static std::mutex& mutex() {
    // Never freed, so windows destroyed while static objects are torn down can still use it; the
    // map below is kept the same way.
    static auto* m = new std::mutex;
    return *m;
  }
  static std::map<HWND, Holder*>& map() {
    static auto* m = new std::map<HWND, Holder*>;
    return *m;
  }
  IQuorvelFramework_WindowedControl* control_;
  IDispatch* dispatch_;
};

}  // namespace

HWND CreateControl(REFCLSID clsid, HWND parent, const RECT& rect, UINT id, DWORD style) {
  if (!EnsureHolderClass()) return HWND{};
  IQuorvelFramework_WindowedControl* control = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IQuorvelFramework_WindowedControl,
                                reinterpret_cast<void**>(&control));
  if (FAILED(hr) || !control) {
    OutputDebugStringA("control containment: the control could not be created\n");
    return HWND{};
  }
  IDispatch* dispatch = nullptr;
  control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  plat::ComObject<Site>* site = nullptr;
  if (SUCCEEDED(plat::CreateObject(&site))) {
    control->SetSite(site->GetControllingUnknown());
    site->Release();
  }
  // The holder takes over both references here and its Release gives them back; this function must
  // not release them itself.
  auto* holder = new Holder(control, dispatch);
  if (!holder->Create(kHolderClass, "", style, rect, CWnd::FromHandle(parent), id)) {
    holder->Release();
    delete holder;
    return HWND{};
  }
  const HWND h = holder->GetSafeHwnd();
  // Registered before the control makes its window, so a lookup from within that call already
  // finds the holder.
  Holder::Remember(h, holder);
  RECT client{};
  ::GetClientRect(h, &client);
  HWND inner{};
  if (FAILED(control->CreateControlWindow(h, &client, &inner))) {
    OutputDebugStringA("control containment: the control's window could not be created\n");
    holder->DestroyWindow();  // releases the control, then deletes the holder
    return HWND{};
  }
  return h;
}

// The pointer is borrowed: no reference is added, and it lasts only as long as the holder keeps
// its own. An unknown window or a control without IDispatch gives null.
IDispatch* GetControlDispatch(HWND holder) {
  Holder* h = holder ? Holder::Find(holder) : nullptr;
  return h ? h->dispatch() : nullptr;
}

void EnableControlContainment(REFCLSID clsid) {
  const std::string name = plat::format_guid(clsid);
  // clsid is captured by value because the creator is called after this function has returned.
  plat::RegisterDialogItemCreator(name, [clsid](HWND dialog, const plat::DialogItemTemplate& item, const RECT& px) {
    return CreateControl(clsid, dialog, px, static_cast<UINT>(item.id), item.style | WS_CHILD);
  });
}

}  // namespace toolkit
