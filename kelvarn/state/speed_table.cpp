#include <kelvarn/speed_table.h>

#include <cstring>
#include <sstream>

#include <plat/mfc/exceptions.h>
#include <plat/sys/fs.h>

namespace kelvarn {

namespace {

bool IsBlank(unsigned char c) { return (c >= 1 && c <= 32) || c >= 128; }

void SkipBlanks(const std::string& s, size_t* i) {
  while (*i < s.size() && IsBlank(static_cast<unsigned char>(s[*i]))) ++*i;
}

// At most four digits: stops before the next digit once the value reached 1000.
bool Number(const std::string& s, size_t* i, uint32_t* value) {
  uint32_t v = 0;
  bool any = false;
  while (*i < s.size() && s[*i] >= '0' && s[*i] <= '9' && v < 1000) {
    v = v * 10 + static_cast<uint32_t>(s[*i] - '0');
    ++*i;
    any = true;
  }
  SkipBlanks(s, i);
  *value = v;
  return any;
}

uint8_t Word(const std::string& s, size_t* i) {
  std::string w;
  while (*i < s.size() && w.size() < 14 && ((s[*i] >= 'a' && s[*i] <= 'z') || (s[*i] >= 'A' && s[*i] <= 'Z'))) {
    char c = s[*i];
    w.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    ++*i;
  }
  SkipBlanks(s, i);
  if (w == "preferred") return 0;
  if (w == "scenic") return 1;
  if (w == "avoid") return 4;
  return 2;
}

}  // namespace

void SpeedTable::ResetToDefaults() {
  for (Row& r : rows_) r = Row{};
  lowest_ = 2;
}

bool SpeedTable::LoadSpeedTableText(const std::string& text) {
  ResetToDefaults();
  problem_.clear();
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
    if (!line.empty() && line[0] == '!') continue;
    size_t i = 0;
    SkipBlanks(line, &i);
    if (i >= line.size()) continue;
    uint32_t type = 0, defaultSpeed = 0, speed = 0;
    if (!Number(line, &i, &type) || !Number(line, &i, &defaultSpeed) || !Number(line, &i, &speed)) {
      ok = false;
      problem_ = "line " + std::to_string(lineNumber) + ": a field without a number ends the table there";
      break;
    }
    uint8_t pref = Word(line, &i);
    if (type >= 1 && type <= 126 && defaultSpeed >= 1 && defaultSpeed <= 65535 && speed >= 1 && speed <= 65535 &&
        pref <= 4) {
      Row& r = rows_[type];
      r.defaultSpeed = static_cast<uint16_t>(defaultSpeed);
      r.speed = static_cast<uint16_t>(speed);
      r.preference = r.defaultPreference = pref;
      anyRow = true;
    }
  }
  if (ok && !anyRow) problem_ = "holds no rows";
  RecomputeLowest();
  return ok;
}

bool SpeedTable::LoadSpeedTableFile(const std::string& path) {
  ResetToDefaults();
  std::string text;
  problem_.clear();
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
  rows_[type].preference = rows_[type].defaultPreference = static_cast<uint8_t>(preference);
  if (preference < lowest_) lowest_ = static_cast<uint8_t>(preference);
  return true;
}

bool SpeedTable::GetRoadTypePreference(uint32_t type, uint8_t* preference) const {
  if (type < 1 || type > 126) return false;
  *preference = rows_[type].preference;
  return true;
}

void SpeedTable::PreferKindTwo() {
  for (int t = 0; t < kRows; ++t) rows_[t].preference = (t & 0x20) != 0 ? 1 : 2;
  lowest_ = 1;
}

void SpeedTable::RestorePreferences() {
  for (Row& r : rows_) r.preference = r.defaultPreference;
  RecomputeLowest();
}

void SpeedTable::RecomputeLowest() {
  uint8_t low = 2;
  for (const Row& r : rows_) low = r.defaultPreference < low ? r.defaultPreference : low;
  lowest_ = low;
}

uint32_t SpeedTable::StepTimeFromSpeed(uint32_t type, uint32_t metres) const {
  uint32_t speed = RowForType(type).speed;
  if (speed == 0) return 0;
  double s = static_cast<double>(metres) * 3600.0 / (static_cast<double>(speed) * 1609.0);
  if (!(s >= 0) || s >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(s);
}

}  // namespace kelvarn
