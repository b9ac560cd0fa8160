// Makers of the location library's reference test data: the down-version writer of "LocatorCodes.tab"
// and the writer of the sample predefined filters.
#pragma once

#include <string>
#include <vector>

namespace ambrel_ref {

// "LocatorCodes.tab" of `version` (7 to 10) made from the authored version-11 text (CP1252, CR LF kept).
// Versions 7 and 8 hold only the rows strictly below the legacy class 0x08810000 (as bare type codes:
// their layouts have no outer levels) and lose the columns their layout does not have; version 7 also
// lacks column 5. Throws std::runtime_error for a version outside 7-10.
std::string down_version(const std::string& version11, int version);

struct FileBytes {
  std::string name;
  std::string bytes;
};

// The sample predefined filters: ".df2" files stored through the library's object archive and one ".dft"
// bare body with its description.
std::vector<FileBytes> sample_filters();

// A 16 x 16 image in 4-bit colour: a disc of `colour` (1 to 15 of the standard 16-colour palette) with a
// black rim, on a transparent ground (the icon's AND mask) or a white one (the bitmap).
std::string small_icon(int colour);
std::string small_bitmap(int colour);

// The image files a type table names (columns 11, 19 and 25 of its rows, relative names only): ".ico"
// names as small_icon, the others as small_bitmap, each name once, with colours taken in turn. Names
// keep the table's "\" separators.
std::vector<FileBytes> sample_images(const std::string& table);

}  // namespace ambrel_ref
