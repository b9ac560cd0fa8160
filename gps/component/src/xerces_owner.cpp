/*
 * Counts the live XercesUse objects under one mutex, so that the first starts the Xerces platform,
 * the last shuts it down, and those between share it.
 */
#include <gps/component/xerces_owner.h>

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <mutex>

namespace gps::component {

namespace {

std::mutex g_lock;
int32_t g_uses = 0;
int32_t g_initialisations = 0;
bool g_initialised = false;

}  // namespace

XercesUse::XercesUse() {
  std::lock_guard<std::mutex> g(g_lock);
  if (g_uses == 0) {
    try {
      xercesc::XMLPlatformUtils::Initialize();
      g_initialised = true;
      ++g_initialisations;
    } catch (const xercesc::XMLException&) {
      g_initialised = false;
    }
  }
  // Counted even when Initialize threw, since the destructor always decrements; another attempt
  // comes only after the count has returned to zero.
  ++g_uses;
  m_ok = g_initialised;
}

XercesUse::~XercesUse() {
  std::lock_guard<std::mutex> g(g_lock);
  if (--g_uses == 0 && g_initialised) {
    xercesc::XMLPlatformUtils::Terminate();
    g_initialised = false;
  }
}

int32_t XercesUse::Uses() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_uses;
}

int32_t XercesUse::Initialisations() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_initialisations;
}

}  // namespace gps::component
