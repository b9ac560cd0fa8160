/*
 * Loads the search data into indexes owned by one object, then gives the services pointers to
 * them. Those pointers are set only after each load has succeeded, and ProvideTo registers the
 * same object under each interface id.
 */
#include "search_setup.h"

#include <host/terminal_text.h>
#include <host/user_messages.h>

#include <cstdlib>
#include <ostream>

namespace host {

HostSearch::HostSearch() {
  plat::CreateObject(&services_);
  // held_ keeps the object that services_ points to. Declared last, it is released before the
  // indexes are destroyed.
  held_.Attach(services_->GetControllingUnknown());
}

bool HostSearch::Open(const std::string& data_dir, bool script_from_environment, std::string* why, bool with_roads) {
  const char* scriptFile = script_from_environment ? std::getenv("QUORVEL_SEARCH_SCRIPT") : nullptr;
  const bool withScript = scriptFile && *scriptFile;
  // The chain stops at the first failure, so `why` keeps that reader's message and the services
  // receive none of the indexes.
  if ((withScript && !script_.Load(scriptFile, why)) ||
      (with_roads && !roads_.Load(data_dir + "/network/roads/HostRoads.qrd", why)) || !places_.Open(data_dir, why) ||
      !catalog_.Open(data_dir, why))
    return false;
  if (with_roads) services_->SetRoads(&roads_);
  services_->SetPlaces(&places_);
  if (withScript) services_->SetScript(&script_);
  services_->SetCatalog(&catalog_);
  return true;
}

void HostSearch::ProvideTo(Framework& framework) {
  for (const IID& iid : search::SearchServices::iids()) framework.provide_service(iid, services_->GetControllingUnknown());
}

bool PlaceNamesFailed(const search::SearchServices& services, const std::string& who, std::ostream& err) {
  if (services.failure().empty()) return false;
  err << who << ": the place names could not be read: " << printable_paths(module_text(services.failure())) << "\n";
  return true;
}

}  // namespace host
