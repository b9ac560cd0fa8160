// 7. Shut down: the report destroyed, the host shut down (its components stopped, disconnected and
// released in reverse list order), then the checks: every deliverable may be unloaded, none of the
// host's own objects lives, no window, timer or thread is left and no file descriptor more is open than
// before the trip.
#include <plat/com/unknown.h>
#include <plat/sys/clock.h>
#include <plat/sys/dl.h>
#include <plat/win/recorded.h>

#include <filesystem>

#include "../../qvhost/components.h"
#include "trip_session.h"

namespace host::scenario {

namespace {
constexpr char kDesktopClass[] = "#32769";  // the window layer's desktop, there before any host
}  // namespace

bool ShutDown(TripSession& s, std::ostream& out, std::string* why) {
  ShutdownRecord& r = s.record.shutdown;
  if (s.report) {
    s.report->Shutdown();
    s.report.reset();
    out << "route report control destroyed\n";
  }
  if (s.host) {
    const size_t before = s.host->record().size();
    s.host->shutdown();
    for (size_t i = before; i < s.host->record().size(); ++i) r.lifecycle.push_back(s.host->record()[i].text());
    r.host_timers = s.host->framework().timer_count();
    s.host.reset();
    out << "host shut down\n";
  }
  s.search.reset();
  s.choices = nullptr;
  s.choices_held.reset();
  Deliver();

  // The libraries stay loaded until the process ends, so each can still be asked.
  for (const std::string& file : built_component_files()) {
    HMODULE m = GetModuleHandleA(std::filesystem::path(file).filename().string().c_str());
    if (!m) continue;  // never loaded: nothing of it lives
    auto canUnload = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(m, "DllCanUnloadNow")));
    if (canUnload && canUnload() != S_OK) r.busy_libraries.push_back(std::filesystem::path(file).filename().string());
  }
  r.host_objects = plat::module_object_count() - s.objects_before;
  size_t windows = 0;
  for (const auto& [cls, n] : plat::win::LiveWindowCounts())
    if (cls != kDesktopClass) windows += n;
  r.windows = windows;
  r.thread_timers = plat::NextTimerDue().has_value() ? 1 : 0;
  r.threads = ThreadCount() - s.threads_before;
  r.descriptors = DescriptorCount() - s.descriptors_before;

  out << "libraries that cannot be unloaded: " << r.busy_libraries.size();
  for (const std::string& b : r.busy_libraries) out << " " << b;
  out << "\n";
  out << "host objects: " << r.host_objects << "\n";
  out << "windows: " << r.windows << "\n";
  out << "host timers: " << r.host_timers << ", window and thread timers: " << r.thread_timers << "\n";
  out << "threads more than before: " << r.threads << "\n";
  out << "file descriptors more than before: " << r.descriptors << "\n";
  if (!r.busy_libraries.empty() || r.host_objects != 0 || r.windows != 0 || r.host_timers != 0 ||
      r.thread_timers != 0 || r.threads > 0 || r.descriptors > 0)
    return *why = "something is left after the shut-down", false;
  return true;
}

}  // namespace host::scenario
