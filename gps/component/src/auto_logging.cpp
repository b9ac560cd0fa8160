// The automatic track log: the log folder made when missing, a free "NewLogFile<n>.gpl" name, and when
// the log stops the "Save GPS Log File As" dialog. Whatever happens in the dialog or the file steps, the
// recorded log is kept: under the chosen path when the save worked, else under its automatic name in
// the log folder.
#include <gps/component/folder_maker.h>
#include <gps/component/folder_paths.h>
#include <gps/component/gps_system.h>

#include <plat/sys/file_identity.h>
#include <plat/sys/fs.h>
#include <plat/sys/path.h>
#include <plat/win/menu.h>
#include <plat/win/winuser.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace gps::component {

namespace {

constexpr char kErrorCaption[] = "Quorvel GPS Error";
constexpr char kTempName[] = "TempLogsvrt.gpx";
constexpr size_t kMaxPath = 259;
constexpr size_t kLogNameSize = 300;
constexpr int kMaxLogNumbers = 1000;

bool IsFolder(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Whether two paths name one existing file.
bool SameFile(const std::string& a, const std::string& b) {
  const plat::MappedPath ma = plat::map_path(a);
  const plat::MappedPath mb = plat::map_path(b);
  return ma.error == 0 && mb.error == 0 && plat::same_file(ma.path, mb.path);
}

// Through the host's message-box service when it is held, else the platform's.
void ShowError(IUnknown* messageBox, const std::string& text) {
  plat::ComPtr<IQuorvelFramework_MessageBox> service;
  if (messageBox) messageBox->QueryInterface(IID_IQuorvelFramework_MessageBox, service.put_void());
  if (service) {
    Bstr t(text);
    Bstr caption(kErrorCaption);
    LONG answer = 0;
    service->Show(t, caption, MB_ICONERROR, &answer);
    return;
  }
  MessageBoxA(nullptr, text.c_str(), kErrorCaption, MB_ICONERROR);
}

// Centres the dialog on the screen once it is set up.
UINT_PTR SaveDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_NOTIFY || !lParam) return 0;
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->code != CDN_INITDONE) return 0;
  HWND frame = GetParent(dialog);
  if (!frame) return 0;
  RECT r{};
  GetWindowRect(frame, &r);
  const int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
  SetWindowPos(frame, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return 0;
}

}  // namespace

bool CGpsSystem::EnsureFolder(const std::string& folder, IUnknown* messageBox) {
  std::string path = folder;
  if (path.size() < kMaxPath && !path.empty() && IsSeparator(path.back())) path.pop_back();
  if (path.empty()) return false;
  if (IsFolder(path)) return true;
  if (path.size() < kMaxPath) {
    if (_mkdir(path.c_str()) == 0) return true;
    if (errno == EEXIST && IsFolder(path)) return true;
    if (MakeFolderPath(path.c_str())) return true;
  }
  ShowError(messageBox, "Can't create " + path);
  return false;
}

std::string CGpsSystem::NewLogFileName() const {
  const std::string folder = WithTrailingSeparator(m_logsFolder);
  for (int n = 1; n <= kMaxLogNumbers; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "NewLogFile%d.gpl", n);
    if (!Exists(folder + name)) return name;
  }
  return {};
}

void CGpsSystem::StartAutoLogging() {
  if (!EnsureFolder(m_logsFolder, m_messageBox)) return;
  const std::string name = NewLogFileName();
  if (name.empty()) return;
  m_currentLogName = name;
  m_autoLogStarted = true;
  m_autoLogEverStarted = true;
  Bstr path(WithTrailingSeparator(m_logsFolder) + name);
  LONG recorded = 0;
  RecordLog(0, path, 0, &recorded);
}

void CGpsSystem::SaveLogAs() {
  plat::ComPtr<IUnknown> found;
  toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_FileDialog, m_framework.get(), found.put());
  plat::ComPtr<IQuorvelFramework_FileDialog> dialogs;
  if (found) found->QueryInterface(IID_IQuorvelFramework_FileDialog, dialogs.put_void());
  HWND owner = nullptr;
  if (dialogs) dialogs->DialogOwner(2, &owner);

  const std::string folder = WithTrailingSeparator(m_logsFolder);
  const std::string source = folder + m_currentLogName;
  const std::string temp = folder + kTempName;
  // A temporary file left by an earlier save whose log could not be put back is a recorded log too: it
  // takes a free automatic name rather than being replaced. The log is renamed, never copied, to temp.
  bool ready = true;
  if (Exists(temp)) {
    const std::string spare = NewLogFileName();
    ready = !spare.empty() && MoveFileA(temp.c_str(), (folder + spare).c_str());
  }
  if (!ready || !MoveFileA(source.c_str(), temp.c_str())) {
    ShowError(m_messageBox, "Can't save " + source);
    if (dialogs) dialogs->DialogOwner(1, &owner);
    return;
  }

  static constexpr char kFilter[] = "GPS Log Files (*.gpl)\0*.gpl\0";
  std::string initialDir = folder.substr(0, folder.size() > 1 ? folder.size() - 1 : folder.size());
  char file[kLogNameSize + 1] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = kFilter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = initialDir.c_str();
  ofn.lpstrTitle = "Save GPS Log File As";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLEHOOK;
  ofn.lpfnHook = &SaveDialogHook;
  if (GetSaveFileNameA(&ofn)) {
    const std::string chosen = file;
    if (CopyFileA(temp.c_str(), chosen.c_str(), FALSE)) {
      // The chosen path may name the temporary file itself: then the copy is the log.
      if (!SameFile(temp, chosen)) DeleteFileA(temp.c_str());
      m_currentLogName = chosen;
    } else {
      MoveFileA(temp.c_str(), source.c_str());
      ShowError(m_messageBox, "Can't save " + chosen);
    }
  } else {
    // Cancelled: the log goes back under its automatic name (if even that fails, it stays as temp and the
    // next save keeps it).
    if (!MoveFileA(temp.c_str(), source.c_str())) ShowError(m_messageBox, "Can't save " + source);
  }
  if (dialogs) dialogs->DialogOwner(1, &owner);
}

}  // namespace gps::component
