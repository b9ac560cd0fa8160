/*
 * Turns a number of seconds into a short text rounded to the nearest minute, empty for zero or
 * less.
 */
#include <lumera/component/drive_time.h>

namespace lumera {

CString FormatDriveTime(int32_t seconds) {
  CString text;
  if (seconds <= 0) return text;
  if (seconds < 60) return CString("less than 1 min");
  if (seconds < 3600) {
    text.Format("%d min", (seconds + 30) / 60);
    return text;
  }
  int32_t hours = seconds / 3600;
  int32_t minutes = (seconds % 3600 + 30) / 60;
  // Rounding can fill the hour: 7199 seconds give 1 hr 60 min, carried here to 2 hr 0 min.
  if (minutes == 60) {
    ++hours;
    minutes = 0;
  }
  text.Format("%d hr %d min", hours, minutes);
  return text;
}

}  // namespace lumera
