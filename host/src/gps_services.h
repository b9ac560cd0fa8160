// Host services the GPS component uses, each recording what it receives into the framework's record:
// the command menu (ids unique and non-zero), the keyboard commands (a key press calls the registering
// sink's IQuorvelFramework_GpsRouteSink slot 4 with the command's number among that sink's live
// commands, 1, 2, ... in registration order), the status text, the message box (through the platform's
// message-box responder), the file dialog's owner window (the host's top window), the GPS position
// service, the exchange wizard's folder, and inert objects for the services the component only holds.
//
// The Radar's host pieces are here too: the route button's caption (IQuorvelFramework_RadarRouteHost
// slot 3, recorded and kept in captions), the command the Radar toggles by keyboard (CommandMenu slot 19:
// radar_toggle, by default two empty texts and zeros, recorded) and the host's top window, answered by
// FileDialog slot 3 (any kind) and HostService19 slot 3 (which 6; another which E_INVALIDARG), both
// recorded; tests script the window answered and a failure (owner_window, owner_result).
//
// Every fix the GPS component draws (GpsHostService slot 3) is recorded and then handed to the fix hooks
// the host connects (add_fix_hook), in the order they were added, from inside the component's tick: a
// hook that must call another component posts that call (the report host's PostFix does).
#pragma once

#include <host/framework.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

class GpsServices : public plat::ComObjectRoot,
                    public IQuorvelFramework_CommandMenu,
                    public IQuorvelFramework_KeyCommandHost,
                    public IQuorvelFramework_StatusText,
                    public IQuorvelFramework_MessageBox,
                    public IQuorvelFramework_FileDialog,
                    public IQuorvelFramework_GpsHostService,
                    public IQuorvelFramework_HostService16,
                    public IQuorvelFramework_HostService17,
                    public IQuorvelFramework_HostService18,
                    public IQuorvelFramework_HostService19,
                    public IQuorvelFramework_RadarRouteHost,
                    public ITavellexWizard {
 public:
  QV_COM_MAP_BEGIN(GpsServices)
  QV_COM_ENTRY(IID_IQuorvelFramework_CommandMenu, IQuorvelFramework_CommandMenu)
  QV_COM_ENTRY(IID_IQuorvelFramework_KeyCommandHost, IQuorvelFramework_KeyCommandHost)
  QV_COM_ENTRY(IID_IQuorvelFramework_StatusText, IQuorvelFramework_StatusText)
  QV_COM_ENTRY(IID_IQuorvelFramework_MessageBox, IQuorvelFramework_MessageBox)
  QV_COM_ENTRY(IID_IQuorvelFramework_FileDialog, IQuorvelFramework_FileDialog)
  QV_COM_ENTRY(IID_IQuorvelFramework_GpsHostService, IQuorvelFramework_GpsHostService)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService16, IQuorvelFramework_HostService16)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService17, IQuorvelFramework_HostService17)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService18, IQuorvelFramework_HostService18)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService19, IQuorvelFramework_HostService19)
  QV_COM_ENTRY(IID_IQuorvelFramework_RadarRouteHost, IQuorvelFramework_RadarRouteHost)
  QV_COM_ENTRY(IID_ITavellexWizard, ITavellexWizard)
  QV_COM_MAP_END()

  // The list of the services this object answers.
  static const std::vector<IID>& iids();

  // Command menu.
  HRESULT BeginCommands(SHORT cookie) override;
  HRESULT EndCommands(SHORT cookie) override;
  HRESULT AddMenu(SHORT cookie, LONG* id, LONG zero, BSTR text, BSTR text2, BSTR help, HICON icon,
                  LONG voiceIndex) override;
  HRESULT AddCommand(SHORT cookie, LONG* id, LONG zero, BSTR text, BSTR text2, BSTR shortcut, BSTR menuText,
                     BSTR help, LONG position, LONG a, LONG b) override;
  HRESULT SetCommandState(SHORT cookie, LONG id, LONG state) override;
  HRESULT GetRadarToggleCommand(BSTR* text, BSTR* text2, LONG* a, LONG* b, LONG* c, LONG* d, LONG* e) override;
  // Keyboard commands.
  HRESULT RegisterKey(LONG key, LONG modifier, BSTR text, IUnknown* sink, LONG a, LONG* id) override;
  HRESULT UnregisterKey(LONG id) override;
  // Status text, message box, file dialog, GPS position.
  HRESULT SetText(SHORT cookie, BSTR text) override;
  // A component's message on the status line (slot 5), recorded beside the status texts of slot 4.
  HRESULT ShowMessageText(SHORT cookie, BSTR text) override;
  HRESULT Show(BSTR text, BSTR title, LONG style, LONG* answer) override;
  HRESULT DialogOwner(LONG kind, HWND* window) override;
  HRESULT GetHostWindow(HWND* window, LONG which) override;
  HRESULT SetButtonCaption(BSTR caption) override;
  HRESULT SetPosition(double x, double y, double elevation, double heading, double speed, LONG status,
                      double time) override;
  HRESULT ResetPosition(LONG a, LONG b) override;
  // The exchange wizard's folder: wizard_folder, recorded.
  HRESULT GetWizardFolder(BSTR* folder) override;
  // HostService16 slot 3: "DrawLayer" is a plain layer of the map (kind kDrawLayerKind), made on the
  // first request and the same one afterwards; any other name E_INVALIDARG.
  HRESULT GetLayer(BSTR name, IUnknown** layer) override;
  static constexpr GUID kDrawLayerKind = {0x7E21C0D4, 0x3B5A, 0x4C8E, {0x91, 0x6F, 0x2D, 0xA8, 0x43, 0x17, 0xB0, 0x5C}};
  IUnknown* draw_layer() const { return draw_layer_.get(); }

  // A drawn fix as slot 3 gives it: the packed position (the slot's doubles, whole numbers in range;
  // a fix outside that range reaches no hook), elevation, heading, speed, status and time.
  struct DrawnFix {
    uint32_t x = 0, y = 0;
    double elevation = 0, heading = 0, speed = 0;
    LONG status = 0;
    double time = 0;
  };
  using FixHook = std::function<void(const DrawnFix&)>;
  // Connects a hook for every drawn fix; answers its id (from 1) for remove_fix_hook.
  int32_t add_fix_hook(FixHook hook);
  void remove_fix_hook(int32_t id);

  // The host's side: a key press (false when no command has that key); the registered commands.
  bool press_key(LONG key, LONG* handled);
  struct Command {
    SHORT cookie;
    LONG id;
    LONG position;
    std::string text;
  };
  const std::vector<Command>& commands() const { return commands_; }
  LONG state_of(LONG id) const;

  Framework* framework = nullptr;  // not counted: the framework holds this object
  plat::ComPtr<IUnknown> draw_layer_;
  HWND top_window = nullptr;
  // The Radar's pieces (see above).
  struct ToggleCommand {
    std::string text, text2;
    LONG a = 0, b = 0, c = 0, d = 0, e = 0;
  };
  ToggleCommand radar_toggle;
  std::vector<std::string> captions;
  // The window FileDialog slot 3 and HostService19 slot 3 answer: null means top_window.
  HWND owner_window = nullptr;
  HRESULT owner_result = S_OK;  // a failure is answered with a null window
  // Where the exchange wizard's library lies: by default the folder of the platform library, where the
  // build puts the stand-in (build/lib).
  std::string wizard_folder = default_wizard_folder();
  static std::string default_wizard_folder();

 private:
  void record(const std::string& call);
  struct Key {
    LONG id;
    LONG key;
    plat::ComPtr<IUnknown> sink;
  };
  std::vector<Command> commands_;
  std::vector<std::pair<LONG, LONG>> states_;
  std::vector<Key> keys_;
  LONG next_id_ = 1;
  std::vector<std::pair<int32_t, FixHook>> fix_hooks_;
  int32_t next_hook_ = 1;
};

}  // namespace host
