// The Settings pane's held start time on arbitrary input: byte 0 the zone index (signed), byte 1 DST,
// byte 2 "use current", byte 3 the date text's length (mod 20), then the date text and the time text (at
// most 19 bytes each, as the record keeps them). Runs the Date/Time validation and the conversion; the
// result is either refused or a valid DATE (years 100-9999), and a date and time that validation accepts
// always convert with a zone from the table.
#include <gps/component/panes/date_time_dialog.h>
#include <gps/component/panes/held_time.h>

#include <plat/sys/systime.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int32_t zone = static_cast<int8_t>(data[0]);
  const int32_t dst = data[1] & 1;
  const bool use_current = (data[2] & 1) != 0;
  const size_t date_length = data[3] % 20;
  const char* rest = reinterpret_cast<const char*>(data + 4);
  const size_t left = size - 4;
  const std::string date(rest, date_length < left ? date_length : left);
  const size_t time_start = date.size();
  const size_t time_length = left - time_start < 19 ? left - time_start : 19;
  const std::string time(rest + time_start, time_length);

  const std::string problem = gps::component::DateTimeProblem(date.c_str(), time.c_str(), use_current);
  DATE when = 0;
  const bool converted = gps::component::HeldTimeToUtc(date.c_str(), time.c_str(), zone, dst, &when);
  if (converted) {
    plat::DateFields fields{};
    if (!plat::FieldsFromDate(when, &fields) || fields.year < 100 || fields.year > 9999) __builtin_trap();
  }
  // Accepted by validation: a date of years 1980-2079 or 100-9999 that converts in any table zone unless
  // it lies at the very ends of the DATE range.
  if (problem.empty() && zone >= 0 && zone < gps::component::kZoneCount && !converted) {
    gps::component::HeldFields f{};
    if (!gps::component::ReadHeldDateTime(date.c_str(), time.c_str(), &f)) __builtin_trap();
    if (f.year > 100 && f.year < 9999) __builtin_trap();
  }
  return 0;
}
