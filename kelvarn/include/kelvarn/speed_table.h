// Speed table: per road type (class in the low four bits, kind in the high four) a speed in miles per
// hour and a preference (0 preferred, 1 scenic, 2 normal, 4 avoid), each with its default.
// Rows 1-126 are valid; a lookup by a road type outside 0-126 answers row 0 (35 mph, normal), so a
// class byte the network file should not hold never reads past the table.
//
// "Speed.tbl": lines read whole (LF or CR LF). "!" first: comment. Blank (bytes 1-32 and >= 128 are
// blanks): skipped. Otherwise "type default-speed speed word": numbers unsigned decimal of at most four
// digits (a fifth digit starts the next field), a field without a digit ends the load with false (rows
// read so far stay); word "preferred" 0, "scenic" 1, "normal" 2, "avoid" 4 (any case, at most 14 letters),
// anything else 2. A row applies when the type is 1-126, both speeds 1-65535 and the preference 0-4.
// Every load starts from the defaults; after it the lowest preference is recomputed as
// RestorePreferences does. What a load ignores or reads otherwise than written stays as it is, and each
// such line is named in LoadNotes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvarn {

class SpeedTable {
 public:
  static constexpr int kRows = 127;
  struct Row {
    uint16_t speed = 35;
    uint16_t defaultSpeed = 35;
    uint8_t preference = 2;
    uint8_t defaultPreference = 2;
    uint32_t line = 0;  // the table's line that set the row; 0 when it holds the defaults
  };

  SpeedTable() { ResetToDefaults(); }

  void ResetToDefaults();
  // Path in the platform's form (`\` allowed). False when the file cannot be opened or a number is
  // malformed.
  bool LoadSpeedTableFile(const std::string& path);
  bool LoadSpeedTableText(const std::string& text);
  // Why the last load left rows at their defaults: empty when it read the whole file and set a row (or
  // nothing was loaded yet); else "is missing", "cannot be opened (...)", "holds no rows" or "line N: ..."
  // (a field without a digit, which ended the load). Lines ignored for their values are not counted.
  const std::string& LoadProblem() const { return problem_; }
  // Lines the last load read otherwise than written, one text each, "line N: <what>: <what was done>":
  // a road type outside 1-126 or a speed of 0 (row ignored), a second row for a road type (the later
  // one taken), a preference word that means nothing (normal taken), a number of more than four digits
  // (its fifth digit read as the next field).
  const std::vector<std::string>& LoadNotes() const { return notes_; }
  // Whether the loaded table has a row for the road type (else it runs at the defaults).
  bool HasRow(uint32_t type) const { return type < kRows && rows_[type].line != 0; }
  void ResetSpeedTable();
  bool SetRoadTypeSpeeds(uint32_t type, uint32_t speed);
  bool GetRoadTypeSpeeds(uint32_t type, uint16_t* speed) const;
  bool SetRoadTypePreference(uint32_t type, uint32_t preference);
  bool GetRoadTypePreference(uint32_t type, uint8_t* preference) const;
  void PreferKindTwo();
  void RestorePreferences();
  // Seconds = metres * 3600 / (speed * 1609), truncated.
  uint32_t StepTimeFromSpeed(uint32_t type, uint32_t metres) const;

  // The row of a road type; types outside 0-126 read row 0.
  const Row& RowForType(uint32_t type) const { return rows_[type < kRows ? type : 0]; }
  uint8_t LowestPreference() const { return lowest_; }

 private:
  void RecomputeLowest();
  Row rows_[kRows];
  uint8_t lowest_ = 2;
  std::string problem_;
  std::vector<std::string> notes_;
};

}  // namespace kelvarn
