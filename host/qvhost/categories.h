// The "Categories" step of `qvhost demo`: the type system of the location library loaded from the data
// folder's reference folder, and the categories that the keyword "coffee" finds.
#pragma once

#include <iosfwd>
#include <string>

namespace host {

// Loads DIR/reference/LocatorCodes.tab, prints the number of types and, for each type found for
// "coffee", its name and hierarchy names. False (with the load's text) when the type system does not load.
bool demo_categories(const std::string& data_dir, std::ostream& out);

}  // namespace host
