// CGpsSystem: construction, destruction and final release.
#include <gps/component/gps_system.h>

#include <gps/engine/dispatch.h>
#include <gps/engine/elapsed.h>

#include <plat/sys/folders.h>
#include <plat/sys/module.h>
#include <plat/win/icon.h>

#include <mutex>


namespace gps::component {

namespace {

std::mutex g_factory_lock;
CGpsSystem::RinexFactory g_rinex_factory;

std::unique_ptr<CRinexLogControl> MakeRinex(CGpsManager* manager, uint32_t id) {
  CGpsSystem::RinexFactory factory;
  {
    std::lock_guard<std::mutex> g(g_factory_lock);
    factory = g_rinex_factory;
  }
  if (factory) return factory(manager, id);
  return std::make_unique<CRinexLogControl>(manager, id);
}

// Icon 224: a small picture of our own, registered once under this module.
HICON LoadComponentIcon() {
  static const bool registered = [] {
    plat::win::IconPicture picture;
    picture.cx = picture.cy = 16;
    picture.pixels.assign(16 * 16, RGB(0x00, 0x60, 0xC0));
    for (int i = 4; i < 12; ++i) {  // a light cross: the position mark
      picture.pixels[static_cast<size_t>(8 * 16 + i)] = RGB(0xFF, 0xFF, 0xFF);
      picture.pixels[static_cast<size_t>(i * 16 + 8)] = RGB(0xFF, 0xFF, 0xFF);
    }
    plat::win::IconResource icon;
    icon.sizes.push_back(std::move(picture));
    plat::win::RegisterIcon(plat::this_module(), kGpsIconId, std::move(icon));
    return true;
  }();
  (void)registered;
  return LoadIconA(plat::this_module(), MAKEINTRESOURCEA(kGpsIconId));
}

}  // namespace

void CGpsSystem::SetRinexFactoryForTest(RinexFactory factory) {
  std::lock_guard<std::mutex> g(g_factory_lock);
  g_rinex_factory = std::move(factory);
}

CGpsSystem::CGpsSystem() {
  // Sink sets, connection points, cookies and host pointers start empty (members); then the defaults.
  SetGpsDefaults();
  m_logsFolder = plat::DocumentsFolder() + "/GPSLogs/";
  m_icon = LoadComponentIcon();  // a null handle is kept and passed on
  // The dispatch tables are plain arrays the worker reads: fill them only while no worker runs.
  if (!CGpsManager::WorkerStarted()) RegisterBuiltinProtocols();
  m_manager.StartWorker();
  ElapsedMs(&m_elapsedStamp);
  try {
    m_rinex = MakeRinex(&m_manager, kGpsId);
  } catch (...) {
    m_rinex.reset();  // every RINEX method checks for a missing controller
  }
}

CGpsSystem::~CGpsSystem() {
  m_transferStop.raise();
  if (m_transfer.thread.joinable()) m_transfer.thread.join();
  if (m_icon) DestroyIcon(m_icon);
  m_manager.StopWorker();
  m_rinex.reset();
  m_eventSink.Detach();
  m_panMapEvents.UnadviseAll();
  m_loggingEvents.UnadviseAll();
  m_statusEvents.UnadviseAll();
}

void CGpsSystem::FinalRelease() {
  m_averagingLayer.Remove();
  m_trailLayer.Remove();
  for (IUnknown** held : {&m_hostService17, &m_hostService16, &m_hostService18, &m_messageBox, &m_folders,
                          &m_hostService1, &m_hostService7, &m_gpsHostService}) {
    toolkit::ReleaseFrameworkService(held);
  }
  m_settingChangeSinks.UnadviseAll();
  m_optionChangeSinks.UnadviseAll();
  m_mapViewSinks.UnadviseAll();
  m_gpsHostSinks.UnadviseAll();
  m_commandMenuSinks.UnadviseAll();
  m_control.reset();
  m_framework.reset();
}

void CGpsSystem::SetControlForTest(IUnknown* control) { m_control = control; }

void CGpsSystem::SetSettingsKey(const std::string& key) {
  m_settingsKey = key;
  m_hasSettingsKey = true;
}

}  // namespace gps::component
