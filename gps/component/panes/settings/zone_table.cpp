/*
 * Lists the time zones with their whole-hour offsets east of UTC and finds a row by an offset
 * given in minutes west.
 */
#include <gps/component/panes/held_time.h>

namespace gps::component {

const std::array<ZoneRow, kZoneCount>& ZoneTable() {
  // Abbreviations repeat, AST four times for instance, so they cannot identify a row; the hours
  // from -12 to 12 each occur once.
  static constexpr std::array<ZoneRow, kZoneCount> kRows{{
      {"Eastern", "EST", -5},         {"Central", "CST", -6},       {"Mountain", "MST", -7},
      {"Pacific", "PST", -8},         {"Alaska", "AST", -9},        {"Hawaii", "HST", -10},
      {"Samoa", "SST", -11},          {"Dateline", "DST", -12},     {"Fiji", "FST", 12},
      {"Central Pacific", "CPST", 11}, {"West Pacific", "WPST", 10}, {"Tokyo", "TST", 9},
      {"Beijing", "BST", 8},          {"Bangkok", "BST", 7},        {"Central Asia", "CAST", 6},
      {"West Asia", "WAST", 5},       {"Arabian", "AST", 4},        {"Russian", "RST", 3},
      {"E. Europe", "EEST", 2},       {"W. Europe", "WEST", 1},     {"GMT", "GMT", 0},
      {"Azores", "AST", -1},          {"Mid-Atlantic", "MAST", -2}, {"SA Eastern", "SAEST", -3},
      {"Atlantic", "AST", -4},
  }};
  return kRows;
}

// Minutes west have the opposite sign to the table's hours: 300 matches Eastern, as -5 * -60 is
// 300, and gives row 0. An offset that is not a whole hour, such as -330, matches nothing and
// gives -1.
int32_t ZoneRowForMinutesWest(int32_t minutes_west) {
  const auto& rows = ZoneTable();
  for (int32_t i = 0; i < kZoneCount; ++i)
    if (rows[static_cast<size_t>(i)].hours * -60 == minutes_west) return i;
  return -1;
}

}  // namespace gps::component
