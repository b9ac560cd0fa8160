// The host's search services over a data folder, as qvhost find, qvhost radar and the trip set them up:
// the street names of DIR/network/roads/HostRoads.qrd, the place names and ZIP Codes of DIR/reference,
// the category catalog and, when asked, the search script named by QUORVEL_SEARCH_SCRIPT (--search-script);
// then provided to a host's framework under every search-service interface.
#pragma once

#include <host/framework.h>
#include <host/search/place_names.h>
#include <host/search/road_names.h>
#include <host/search/search_script.h>
#include <host/search/search_services.h>
#include <host/search/type_catalog.h>

#include <plat/com/unknown.h>

#include <iosfwd>
#include <string>

namespace host {

class HostSearch {
 public:
  HostSearch();
  HostSearch(const HostSearch&) = delete;
  HostSearch& operator=(const HostSearch&) = delete;

  // Reads the data (the script first when `script_from_environment` and the variable names one); false
  // with the reader's message. Without `with_roads` no street names are read or searched.
  bool Open(const std::string& data_dir, bool script_from_environment, std::string* why, bool with_roads = true);
  // The services answer every search-service interface of the framework.
  void ProvideTo(Framework& framework);

  search::SearchServices& services() { return *services_; }
  search::PlaceNameIndex& places() { return places_; }

 private:
  // The indexes outlive the services' use of them: the host that holds the services goes first.
  search::RoadNameIndex roads_;
  search::PlaceNameIndex places_;
  search::SearchScript script_;
  search::TypeCatalog catalog_;
  plat::ComObject<search::SearchServices>* services_ = nullptr;
  plat::ComPtr<IUnknown> held_;
};

// Whether the services' last search could not read the place names; if so said on err as "WHO: the
// place names could not be read: " and the library's message naming the file (a failure of the data,
// not an empty answer).
bool PlaceNamesFailed(const search::SearchServices& services, const std::string& who, std::ostream& err);

}  // namespace host
