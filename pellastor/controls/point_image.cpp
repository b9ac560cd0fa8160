// The stop and waypoint row images.
#include <pellastor/controls/point_image.h>

#include <array>
#include <cstddef>

namespace pellastor {

int32_t PointImage(int32_t pointType, int32_t attribute) {
  // Columns: 0x2 and 0x4; 0x2 and 0x1 without 0x4; 0x2 only; 0x4 without 0x2; 0x1 only; none.
  static constexpr std::array<std::array<int32_t, 6>, 3> kByType = {{
      {34, 35, 28, 27, 29, 4},  // type 0
      {32, 33, 25, 24, 26, 3},  // type 2
      {30, 31, 22, 21, 23, 5},  // type 3
  }};
  int row;
  switch (pointType) {
    case 0: row = 0; break;
    case 2: row = 1; break;
    case 3: row = 2; break;
    case 5: return 6;
    default: return 4;
  }
  const bool a1 = attribute & 0x1, a2 = attribute & 0x2, a4 = attribute & 0x4;
  int column;
  if (a2 && a4) column = 0;
  else if (a2 && a1) column = 1;
  else if (a2) column = 2;
  else if (a4) column = 3;
  else if (a1) column = 4;
  else column = 5;
  return kByType[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

}  // namespace pellastor
