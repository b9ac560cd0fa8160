/*
 * Keeps the user's road edits in memory and reads and writes them as a text file of hex bytes. An
 * edit is identified by its three points, which SameEdit compares; the store also gives it an id
 * and takes its road class from the feature table. Loading parses the whole file first and then
 * passes each record through AddRoadEdit, so ids and classes are worked out anew. Each change goes
 * through MarkChanged, which raises the two flags shared with the owner and the store's own
 * changedSinceLoad_.
 */
#include <kelvarn/road_edits.h>

#include <cstdio>
#include <cstring>

#include <kelvarn/feature_table.h>
#include <plat/mfc/exceptions.h>
#include <plat/sys/fs.h>
#include <plat/sys/path.h>
#include <plat/sys/replace_file.h>

namespace kelvarn {

namespace {

constexpr uint32_t kMaxRecordSize = 4096;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads a token as hex and keeps the low 32 bits. One character that is not a hex digit makes the
// whole token 0: 1F gives 31, but 1G and 0x1F give 0.
uint32_t HexToken(const std::string& t) {
  uint64_t v = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return 0;
    }
    v = ((v << 4) | static_cast<uint64_t>(d)) & 0xFFFFFFFFull;
  }
  return static_cast<uint32_t>(v);
}

}  // namespace

bool SameEdit(const RoadEdit& a, const RoadEdit& b) {
  return a.ax == b.ax && a.ay == b.ay && a.mx == b.mx && a.my == b.my && a.bx == b.bx && a.by == b.by;
}

// Copies the first 56 bytes of the struct as 14 words and writes each word low byte first, so
// 0x11070410 becomes 10 04 07 11. The layout of RoadEdit is therefore the file format: moving a
// field changes what existing files mean.
void EncodeRoadEdit(const RoadEdit& e, uint8_t out[56]) {
  uint32_t f[14];
  std::memcpy(f, &e, 56);
  for (int i = 0; i < 14; ++i)
    for (int k = 0; k < 4; ++k) out[i * 4 + k] = static_cast<uint8_t>(f[i] >> (8 * k));
}

RoadEdit DecodeRoadEdit(const uint8_t in[56]) {
  uint32_t f[14];
  for (int i = 0; i < 14; ++i)
    f[i] = uint32_t{in[i * 4]} | uint32_t{in[i * 4 + 1]} << 8 | uint32_t{in[i * 4 + 2]} << 16 |
           uint32_t{in[i * 4 + 3]} << 24;
  RoadEdit e;
  std::memcpy(&e, f, 56);
  return e;
}

std::string RoadEditsText(const std::vector<RoadEdit>& edits) {
  // The header is a format number and the record size, in hex as the parser reads it: 38 is 56
  // bytes.
  std::string s = "1\n38\n";
  char hex[4];
  for (const RoadEdit& e : edits) {
    uint8_t b[56];
    EncodeRoadEdit(e, b);
    for (int i = 0; i < 56; ++i) {
      snprintf(hex, sizeof hex, "%02X", b[i]);
      if (i > 0) s.push_back(' ');
      s += hex;
    }
    s.push_back('\n');
  }
  return s;
}

// Line breaks count as plain blanks, so records are split by byte count alone. Bytes left over at
// the end that do not fill a record are dropped, and an empty text is a success with no records.
bool ParseRoadEditsText(const std::string& text, std::vector<RoadEdit>* records, std::string* error) {
  records->clear();
  std::vector<uint32_t> tokens;
  size_t i = 0;
  std::string t;
  uint32_t size = 0;
  int seen = 0;
  std::vector<uint8_t> buf;
  while (i < text.size()) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i >= text.size()) break;
    t.clear();
    while (i < text.size() && !IsSpace(text[i])) t.push_back(text[i++]);
    uint32_t v = HexToken(t);
    ++seen;
    if (seen == 1) continue;  // format number
    if (seen == 2) {
      size = v;
      if (size == 0 || size > kMaxRecordSize) {
        *error = "RoadEdits.tbl: record size " + std::to_string(size) + " (must be 1-4096)";
        return false;
      }
      continue;
    }
    buf.push_back(static_cast<uint8_t>(v));
    if (buf.size() == size) {
      // Records of another size are accepted: a shorter one is filled up with zeros, and a longer
      // one loses what follows byte 56.
      uint8_t rec[56] = {};
      std::memcpy(rec, buf.data(), size < 56 ? size : 56);
      records->push_back(DecodeRoadEdit(rec));
      buf.clear();
    }
  }
  return true;
}

RoadEditStore::RoadEditStore(const FeatureTable* features, bool* changed) : features_(features), changed_(changed) {}

void RoadEditStore::MarkChanged() {
  // changed_ must point to two flags in a row. This class only ever raises them; lowering them is
  // left to their owner.
  if (changed_ != nullptr) changed_[0] = changed_[1] = true;
  changedSinceLoad_ = true;
}

uint32_t RoadEditStore::ClassOf(uint32_t code) const {
  uint8_t c = 0;
  if (features_ != nullptr) {
    int found = features_->LookupFeatureClass(code);
    if (found >= 0) return static_cast<uint32_t>(found);
  }
  (void)c;
  // Class 9 stands in when there is no table or the code is not in it.
  return 9;
}

// An edit with the same three points is overwritten in place and keeps its id, so points stay
// unique in the list. The caller's edit gets the id back, but the looked-up road class goes only
// into the stored copy.
bool RoadEditStore::AddRoadEdit(RoadEdit* edit) {
  for (RoadEdit& stored : edits_) {
    if (SameEdit(stored, *edit)) {
      uint32_t keep = stored.id;
      stored = *edit;
      stored.id = keep;
      stored.roadClass = ClassOf(edit->featureCode);
      edit->id = keep;
      MarkChanged();
      return true;
    }
  }
  // Takes the lowest free id, so ids are reused: with 0 and 2 taken, the next edit gets 1.
  uint32_t id = 0;
  while (ids_.count(id) != 0) ++id;
  edit->id = id;
  ids_.insert(id);
  RoadEdit copy = *edit;
  copy.roadClass = ClassOf(edit->featureCode);
  edits_.push_back(copy);
  MarkChanged();
  return true;
}

void RoadEditStore::RemoveRoadEdit(uint32_t id) {
  for (size_t i = 0; i < edits_.size(); ++i) {
    if (edits_[i].id == id) {
      // Later edits move down one place, so indexes from FindRoadEdit go stale while ids still
      // hold. An unknown id changes nothing and raises no flag.
      edits_.erase(edits_.begin() + static_cast<long>(i));
      ids_.erase(id);
      MarkChanged();
      return;
    }
  }
}

void RoadEditStore::ClearRoadEdits() {
  edits_.clear();
  ids_.clear();
  MarkChanged();
}

bool RoadEditStore::GetRoadEdit(uint32_t index, RoadEdit* out) const {
  if (index >= edits_.size()) return false;
  *out = edits_[index];
  return true;
}

// The points in *edit are the search key; on a match the whole stored record replaces *edit,
// otherwise it is left alone.
bool RoadEditStore::FindRoadEdit(RoadEdit* edit, uint32_t* index) const {
  for (size_t i = 0; i < edits_.size(); ++i) {
    if (SameEdit(edits_[i], *edit)) {
      *edit = edits_[i];
      if (index != nullptr) *index = static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

// Unlike AddRoadEdit, this never adds an edit, and it keeps the stored road class instead of
// looking it up again.
bool RoadEditStore::UpdateRoadEdit(const RoadEdit& edit) {
  for (RoadEdit& stored : edits_) {
    if (SameEdit(stored, edit)) {
      uint32_t id = stored.id, cls = stored.roadClass;
      stored = edit;
      stored.id = id;
      stored.roadClass = cls;
      MarkChanged();
      return true;
    }
  }
  return false;
}

std::string RoadEditStore::FilePath(const std::string& folder) {
  std::string f = folder;
  if (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  return f + "\\RoadEdits.tbl";
}

bool RoadEditStore::LoadRoadEdits(const std::string& folder, std::string* error) {
  std::string path = FilePath(folder);
  std::string text;
  try {
    CFile f;
    if (!f.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
      // An empty error tells the caller that the file could not be opened, as opposed to one that
      // was opened but is bad.
      if (error != nullptr) error->clear();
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
    e->Delete();
    if (error != nullptr) *error = plat::map_path(path).path + ": read error";
    return false;
  }
  std::vector<RoadEdit> records;
  std::string err;
  if (!ParseRoadEditsText(text, &records, &err)) {
    if (error != nullptr) *error = plat::map_path(path).path + ": " + err;
    return false;
  }
  // Reached only after a good parse, so a failed load leaves the current edits in place.
  edits_.clear();
  ids_.clear();
  for (RoadEdit& r : records) AddRoadEdit(&r);
  // Needed for a file without records, where AddRoadEdit never runs. It also sets
  // changedSinceLoad_, so that flag must be cleared after this call.
  MarkChanged();
  loaded_ = true;
  changedSinceLoad_ = false;
  return true;
}

bool RoadEditStore::SaveRoadEdits(const std::string& folder, std::string* error) {
  const std::string path = FilePath(folder);
  const plat::MappedPath to = plat::map_path(path);
  if (to.error != 0) {
    if (error != nullptr)
      *error = (to.path.empty() ? path : to.path) + (to.error == ERROR_ACCESS_DENIED
                                                         ? ": permission denied (a folder on the way may not be searched)"
                                                         : ": a folder on the way is missing");
    return false;
  }
  std::string why;
  if (!plat::replace_file(to.path, RoadEditsText(edits_), &why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  changedSinceLoad_ = false;
  return true;
}

}  // namespace kelvarn
