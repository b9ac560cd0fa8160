/*
 * Keeps a speed and a preference for each road type and turns distances into travel times. Loading
 * resets all rows, then parses a text table line by line: problem_ holds what is wrong with the
 * table as a whole, and notes_ collects remarks on single rows. Each row has a current and a
 * default value, so temporary changes can be undone by ResetSpeedTable for speeds and
 * RestorePreferences for preferences. lowest_ follows the smallest preference code and has to be
 * kept in step when preferences change.
 */
#include <kelvarn/speed_table.h>

#include <cstring>
#include <sstream>

#include <plat/mfc/exceptions.h>
#include <plat/sys/fs.h>

namespace kelvarn {

namespace {

// Bytes from 128 up count as blanks, which is why callers cast to unsigned char first. A NUL or a
// comma is not a blank, so it ends a field and makes the next number fail.
bool IsBlank(unsigned char c) { return (c >= 1 && c <= 32) || c >= 128; }

void SkipBlanks(const std::string& s, size_t* i) {
  while (*i < s.size() && IsBlank(static_cast<unsigned char>(s[*i]))) ++*i;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// At most four digits: stops before the next digit once the value reached 1000 (*cut says so).
bool Number(const std::string& s, size_t* i, uint32_t* value, bool* cut) {
  uint32_t v = 0;
  bool any = false;
  // Leading zeros keep v below 1000 and so do not use up the limit: 00055 is 55, while 12345 gives
  // 1234 and leaves the 5 for the next field.
  while (*i < s.size() && IsDigit(s[*i]) && v < 1000) {
    v = v * 10 + static_cast<uint32_t>(s[*i] - '0');
    ++*i;
    any = true;
  }
  if (*i < s.size() && IsDigit(s[*i])) *cut = true;
  SkipBlanks(s, i);
  *value = v;
  return any;
}

// The preference code of the word at *i (2 for any other word); *word gets the word as read.
uint8_t Word(const std::string& s, size_t* i, std::string* word) {
  std::string& w = *word;
  w.clear();
  while (*i < s.size() && w.size() < 14 && ((s[*i] >= 'a' && s[*i] <= 'z') || (s[*i] >= 'A' && s[*i] <= 'Z'))) {
    char c = s[*i];
    w.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    ++*i;
  }
  SkipBlanks(s, i);
  if (w == "preferred") return 0;
  if (w == "scenic") return 1;
  if (w == "normal") return 2;
  if (w == "avoid") return 4;
  return 2;
}

// Word returns 2 both for normal and for a word it does not know; this tells them apart. A missing
// word is accepted as normal.
bool KnownWord(const std::string& w) {
  return w.empty() || w == "preferred" || w == "scenic" || w == "normal" || w == "avoid";
}

}  // namespace

void SpeedTable::ResetToDefaults() {
  for (Row& r : rows_) r = Row{};
  lowest_ = 2;
}

// Returns false only when a line lacks one of its three numbers; rows read before that line stay
// in force. A table without usable rows returns true but sets problem_, so callers need to look at
// both.
bool SpeedTable::LoadSpeedTableText(const std::string& text) {
  ResetToDefaults();
  problem_.clear();
  notes_.clear();
  bool ok = true;
  bool anyRow = false;
  size_t pos = 0;
  uint32_t lineNumber = 0;
  while (pos < text.size()) {
    ++lineNumber;
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only a mark in the first column makes a comment. With a blank before it, the line is parsed
    // as a row, fails on its first number and ends the table.
    if (!line.empty() && line[0] == '!') continue;
    size_t i = 0;
    SkipBlanks(line, &i);
    if (i >= line.size()) continue;
    uint32_t type = 0, defaultSpeed = 0, speed = 0;
    bool cut = false;
    if (!Number(line, &i, &type, &cut) || !Number(line, &i, &defaultSpeed, &cut) || !Number(line, &i, &speed, &cut)) {
      ok = false;
      problem_ = "line " + std::to_string(lineNumber) + ": a field without a number ends the table there";
      break;
    }
    std::string word;
    uint8_t pref = Word(line, &i, &word);
    const std::string at = "line " + std::to_string(lineNumber) + ": ";
    if (cut) notes_.push_back(at + "a number of more than four digits: its fifth digit was read as the next field");
    if (type < 1 || type > 126) {
      notes_.push_back(at + "road type " + std::to_string(type) + " is outside 1-126: the row is ignored");
      continue;
    }
    if (defaultSpeed < 1 || speed < 1) {
      notes_.push_back(at + "road type " + std::to_string(type) + " has a speed of 0: the row is ignored");
      continue;
    }
    if (!KnownWord(word))
      notes_.push_back(at + "the preference \"" + word + "\" means nothing: road type " + std::to_string(type) +
                       " takes normal");
    Row& r = rows_[type];
    // Line numbers start at 1, so a line other than 0 means the type already had a row. The later
    // row wins.
    if (r.line != 0)
      notes_.push_back(at + "a second row for road type " + std::to_string(type) + " (the first on line " +
                       std::to_string(r.line) + "): this one is taken");
    r.defaultSpeed = static_cast<uint16_t>(defaultSpeed);
    r.speed = static_cast<uint16_t>(speed);
    r.preference = r.defaultPreference = pref;
    r.line = lineNumber;
    anyRow = true;
  }
  if (ok && !anyRow) problem_ = "holds no rows";
  RecomputeLowest();
  return ok;
}

bool SpeedTable::LoadSpeedTableFile(const std::string& path) {
  // Done before the file is opened, so a missing file leaves the defaults and not the previous
  // table.
  ResetToDefaults();
  std::string text;
  problem_.clear();
  notes_.clear();
  try {
    CFile f;
    CFileException error;
    if (!f.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
      char why[256] = {};
      error.GetErrorMessage(why, sizeof why);
      problem_ = error.m_cause == CFileException::fileNotFound ? std::string("is missing")
                                                               : std::string("cannot be opened (") + why + ")";
      return false;
    }
    char buf[4096];
    for (;;) {
      UINT n = f.Read(buf, sizeof buf);
      if (n == 0) break;
      text.append(buf, n);
    }
    f.Close();
  } catch (CException* e) {
    char why[256] = {};
    e->GetErrorMessage(why, sizeof why);
    e->Delete();
    ResetToDefaults();
    problem_ = std::string("cannot be read (") + why + ")";
    return false;
  }
  return LoadSpeedTableText(text);
}

void SpeedTable::ResetSpeedTable() {
  for (Row& r : rows_) r.speed = r.defaultSpeed;
}

bool SpeedTable::SetRoadTypeSpeeds(uint32_t type, uint32_t speed) {
  // The signed cast limits speeds to 1 through 32767: 40000 turns negative and is refused. The
  // last test catches values such as 65537, whose low 16 bits alone would pass as 1.
  if (type < 1 || type > 126 || static_cast<int16_t>(static_cast<uint16_t>(speed)) < 1 || speed > 0xFFFF) return false;
  rows_[type].speed = static_cast<uint16_t>(speed);
  return true;
}

bool SpeedTable::GetRoadTypeSpeeds(uint32_t type, uint16_t* speed) const {
  if (type < 1 || type > 126) return false;
  *speed = rows_[type].speed;
  return true;
}

bool SpeedTable::SetRoadTypePreference(uint32_t type, uint32_t preference) {
  if (type < 1 || type > 126 || preference > 4) return false;
  // The default is set too, so RestorePreferences keeps this choice.
  rows_[type].preference = rows_[type].defaultPreference = static_cast<uint8_t>(preference);
  // lowest_ can only fall here: changing a row from 0 to 4 leaves it at 0 until RecomputeLowest
  // runs.
  if (preference < lowest_) lowest_ = static_cast<uint8_t>(preference);
  return true;
}

bool SpeedTable::GetRoadTypePreference(uint32_t type, uint8_t* preference) const {
  if (type < 1 || type > 126) return false;
  *preference = rows_[type].preference;
  return true;
}

void SpeedTable::PreferKindTwo() {
  // Bit 0x20 decides: type 40 (0x28) gets 1, type 70 (0x46) gets 2. The defaults are not touched,
  // so RestorePreferences undoes this.
  for (int t = 0; t < kRows; ++t) rows_[t].preference = (t & 0x20) != 0 ? 1 : 2;
  lowest_ = 1;
}

void SpeedTable::RestorePreferences() {
  for (Row& r : rows_) r.preference = r.defaultPreference;
  RecomputeLowest();
}

void SpeedTable::RecomputeLowest() {
  // Starting at 2 caps the result: a table whose rows all say avoid (4) still gives 2.
  uint8_t low = 2;
  for (const Row& r : rows_) low = r.defaultPreference < low ? r.defaultPreference : low;
  lowest_ = low;
}

// Seconds for a distance in metres at a speed in miles per hour, with 1609 metres to the mile,
// rounded down: 1609 metres at 60 take 60 seconds, and 100 metres at 30 take 7.
uint32_t SpeedTable::StepTimeFromSpeed(uint32_t type, uint32_t metres) const {
  uint32_t speed = RowForType(type).speed;
  if (speed == 0) return 0;
  double s = static_cast<double>(metres) * 3600.0 / (static_cast<double>(speed) * 1609.0);
  // Converting a double that does not fit into uint32_t is undefined, so large results are capped
  // before the cast.
  if (!(s >= 0) || s >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(s);
}

}  // namespace kelvarn
