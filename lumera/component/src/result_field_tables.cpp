// The result-field settings of ResultFields below each application-defaults key: search hints,
// QuickSearch examples, Advanced fields and options. A later key overrides what an earlier one set.
#include <lumera/component/lumera_component.h>
#include <lumera/component/option_entries.h>
#include <lumera/component/settings_values.h>
#include <lumera/component/value_checks.h>

#include <plat/text/ansi.h>
#include <plat/text/format.h>
#include <wendle/wendle.h>

#include <algorithm>

namespace lumera {

namespace {

// Option numbers are the two-digit numbers of the value names.
constexpr int32_t kMaxOptionNumber = 99;
// Example slots are numbered 00 to 09.
constexpr int32_t kExampleSlots = 10;

// Builds a value name from its number: "Hint%02d_Name" with 7 gives "Hint07_Name".
std::string Name(const char* fmt, int32_t n) { return plat::format(fmt, n); }
std::string Name(const char* fmt, int32_t n, int32_t k) { return plat::format(fmt, n, k); }

// Moves a text that is already listed, ignoring case, to the front. Inserting A, B and then a
// gives "a, B". text must not refer to an element of list, because the erase would destroy it
// before the insert.
void InsertFrontUnique(LumeraStringList& list, const CString& text) {
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const CString& e) { return plat::collate_no_case(e.view(), text.view()) == 0; }),
             list.end());
  list.insert(list.begin(), text);
}

}  // namespace

// Returns the tables to empty before the keys are loaded. The hint entries are reset in place
// because LoadResultFieldSettings indexes them by hint number.
void CLumeraComponent::ClearResultFieldTables() {
  m_hintFields.clear();
  for (LumeraHintEntry& h : m_hints) h = LumeraHintEntry{};
  m_qsExamples.clear();
  m_advFields.clear();
  m_advOptionOrder.clear();
  // Nothing may keep pointing into the option table that goes.
  m_state.m_CurrentSearchAdvOption = nullptr;
  m_state.m_AdvOptionDefault = 0;
  ReleaseStringTables(m_advOptions);
}

// Lays one key over what is already loaded: a missing key changes nothing, and a missing hint or
// option value keeps its earlier setting. Advanced fields and the option set are replaced as
// described below.
void CLumeraComponent::LoadResultFieldSettings(const std::string& keyPath) {
  toolkit::CRegistryKey key;
  if (!key.Exists(HKEY_LOCAL_MACHINE, keyPath.c_str()) || !key.Open(HKEY_LOCAL_MACHINE, keyPath.c_str())) return;
  CString text;
  int32_t v = 0;
  // Hints 00..26.
  for (int32_t h = 0; h < kHintCount; ++h) {
    LumeraHintEntry& hint = m_hints[static_cast<size_t>(h)];
    if (key.GetString(Name("Hint%02d_Name", h).c_str(), text)) hint.name = text;
    if (key.GetString(Name("Hint%02d_ShortName", h).c_str(), text)) hint.shortName = text;
    if (key.GetString(Name("Hint%02d_AnimationFile", h).c_str(), text)) hint.animationFile = text;
    if (ReadDwordValue(key, Name("Hint%02d_RequestFlags", h).c_str(), &v)) hint.requestFlags = static_cast<uint32_t>(v);  // an explicit 0 is kept
    // A value that is present replaces the whole list, so one without any valid format leaves the
    // list empty.
    if (key.GetString(Name("Hint%02d_LLF", h).c_str(), text)) {
      hint.latLonFormats.clear();
      for (int32_t f : ParseNumberList(text.view()))
        if (WDLValidLatLonFormat(f)) hint.latLonFormats.push_back(f);
    }
    if (key.GetString(Name("Hint%02d_Fields", h).c_str(), text)) {
      // The map entry is created only when the value exists, so a hint without one gets no entry
      // from this key. Numbers below -1 or above kMaxResultField are dropped.
      std::vector<int32_t>& fields = m_hintFields[h];
      fields.clear();
      for (int32_t f : ParseNumberList(text.view()))
        if (f >= -1 && f <= kMaxResultField) fields.push_back(f);
    }
  }
  // QuickSearch examples: each inserted at the front.
  for (int32_t i = 0; i < kExampleSlots; ++i)
    if (key.GetString(Name("QSEXAMPLE%02d", i).c_str(), text) && !text.IsEmpty()) InsertFrontUnique(m_qsExamples, text);
  // Advanced fields from 01 while a name exists.
  for (int32_t n = 1; n <= kMaxOptionNumber; ++n) {
    CString name;
    // The first gap ends the loop: with names for 01, 02 and 04, field 04 is not read.
    if (!key.GetString(Name("AdvField%02d_Name", n).c_str(), name)) break;
    // The vector is indexed by field number, so it needs n + 1 elements and this loop leaves slot
    // 0 unused.
    if (m_advFields.size() <= static_cast<size_t>(n)) m_advFields.resize(static_cast<size_t>(n) + 1);
    LumeraAdvField& field = m_advFields[static_cast<size_t>(n)];
    // Unlike a hint, a field named again by a later key starts afresh and loses its earlier
    // tooltip, validation, category and size.
    field = LumeraAdvField{};
    field.id = n;
    field.name = name;
    if (key.GetString(Name("AdvField%02d_Tooltip", n).c_str(), text)) field.tooltip = text;
    if (key.GetString(Name("AdvField%02d_Validation", n).c_str(), text) && ScanLong(text.view(), &v))
      field.validation = static_cast<uint32_t>(v);
    if (key.GetString(Name("AdvField%02d_PrefCat", n).c_str(), text) && ScanLong(text.view(), &v))
      field.preferredCategory = v;
    if (key.GetString(Name("AdvField%02d_Size", n).c_str(), text) && ScanLong(text.view(), &v) && IsValidBoolean(v))
      field.size = v;
  }
  // Advanced options: the order names the set.
  if (key.GetString("AdvOptionOrder", text)) {
    // The current option points into the table, so it is cleared before the options are released.
    // Without an order value the options of an earlier key stay, and the values below are laid
    // over them.
    m_state.m_CurrentSearchAdvOption = nullptr;
    ReleaseStringTables(m_advOptions);
    m_advOptionOrder.clear();
    for (int32_t n : ParseNumberList(text.view())) {
      if (n < 1 || n > kMaxOptionNumber) continue;
      m_advOptionOrder.push_back(n);
      if (m_advOptions.size() <= static_cast<size_t>(n)) m_advOptions.resize(static_cast<size_t>(n) + 1);
      // A number that occurs twice stays twice in the order but shares one option.
      if (!m_advOptions[static_cast<size_t>(n)]) {
        m_advOptions[static_cast<size_t>(n)] = std::make_unique<LumeraAdvOption>();
        m_advOptions[static_cast<size_t>(n)]->number = n;
      }
    }
  }
  // The default is read as text first, and as a DWORD if there is no text or it holds no number.
  if (key.GetString("AdvOptionDefault", text) && ScanLong(text.view(), &v)) m_state.m_AdvOptionDefault = v;
  else if (ReadDwordValue(key, "AdvOptionDefault", &v)) m_state.m_AdvOptionDefault = v;
  for (std::unique_ptr<LumeraAdvOption>& slot : m_advOptions) {
    if (!slot) continue;
    LumeraAdvOption& o = *slot;
    const int32_t n = o.number;
    if (key.GetString(Name("AdvOption%02d_Name", n).c_str(), text)) o.name = text;
    if (key.GetString(Name("AdvOption%02d_Hint", n).c_str(), text) && ScanLong(text.view(), &v)) o.hint = v;
    if (key.GetString(Name("AdvOption%02d_HelpInfo", n).c_str(), text)) o.helpInfo = text;
    if (key.GetString(Name("AdvOption%02d_Flags", n).c_str(), text) && ScanLong(text.view(), &v))
      o.flags = static_cast<uint32_t>(v);
    // These lists are replaced as a whole and, unlike the hint fields, are not filtered by range
    // here.
    if (key.GetString(Name("AdvOption%02d_Fields", n).c_str(), text)) o.fields = ParseNumberList(text.view());
    if (key.GetString(Name("AdvOption%02d_OptionalFields", n).c_str(), text))
      o.optionalFields = ParseNumberList(text.view());
    if (key.GetString(Name("AdvOption%02d_IntlFields", n).c_str(), text)) o.intlFields = ParseNumberList(text.view());
    if (key.GetString(Name("AdvOption%02d_Parent", n).c_str(), text) && ScanLong(text.view(), &v)) o.parentNumber = v;
    // Examples are appended in slot order and duplicates are kept, unlike the QuickSearch
    // examples.
    for (int32_t k = 0; k < kExampleSlots; ++k)
      if (key.GetString(Name("AdvOption%02d_Example%02d", n, k).c_str(), text) && !text.IsEmpty())
        o.examples.push_back(text);
  }
  // Parents and children: a parent must be another option of the list.
  for (std::unique_ptr<LumeraAdvOption>& slot : m_advOptions)
    if (slot) {
      // The links are rebuilt on every call, because this key may have changed parent numbers or
      // replaced the options.
      slot->parent = nullptr;
      slot->children.clear();
    }
  for (int32_t n : m_advOptionOrder) {
    // Each number in the order was given an option when it was added, so the pointer is not null.
    // Code that changes one table must keep the other in step.
    LumeraAdvOption* o = m_advOptions[static_cast<size_t>(n)].get();
    const int32_t p = o->parentNumber;
    // An option stays without a parent if the number is its own, below 1, past the table or names
    // an empty slot.
    if (p == n || p < 1 || static_cast<size_t>(p) >= m_advOptions.size() || !m_advOptions[static_cast<size_t>(p)]) continue;
    o->parent = m_advOptions[static_cast<size_t>(p)].get();
    // The order may hold an option twice, but it must appear only once among the children, which
    // follow the order list. These pointers do not own the options; m_advOptions does.
    if (std::find(o->parent->children.begin(), o->parent->children.end(), o) == o->parent->children.end())
      o->parent->children.push_back(o);
  }
}

}  // namespace lumera
