// The field entries of an Advanced option and the helpers over the option tables.
#include <lumera/component/option_entries.h>

#include <algorithm>

namespace lumera {

// Turns an entry's position in an option into its field description, in two steps: the position,
// counted from 0, gives a field number, and that number, counted from 1, is the slot in the field
// table. The slot must carry the same number as its id, or the entry is unusable and gives
// nullptr. With fields {5, 9}, index 1 leads to slot 9, provided its id is 9. Counting and mask
// matching build on this lookup, so they treat unusable entries alike.
const LumeraAdvField* OptionEntry(const LumeraAdvOption& option, const LumeraAdvFieldTable& fields, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= option.fields.size()) return nullptr;
  const int32_t number = option.fields[static_cast<size_t>(index)];
  if (number < 1 || static_cast<size_t>(number) >= fields.size()) return nullptr;
  const LumeraAdvField& field = fields[static_cast<size_t>(number)];
  return field.id == number ? &field : nullptr;
}

// The comparison is by field number, not position, so a number listed twice is flagged at both
// places.
bool IsInternationalEntry(const LumeraAdvOption& option, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= option.fields.size()) return false;
  const int32_t number = option.fields[static_cast<size_t>(index)];
  return std::find(option.intlFields.begin(), option.intlFields.end(), number) != option.intlFields.end();
}

// Of four entries, one without a usable field and one usable but international, this counts 3, or
// 2 with skipFlagged.
int32_t CountUsableEntries(const LumeraAdvOption& option, const LumeraAdvFieldTable& fields, bool skipFlagged) {
  int32_t count = 0;
  const int32_t entries = static_cast<int32_t>(std::min<size_t>(option.fields.size(), INT32_MAX));
  for (int32_t i = 0; i < entries; ++i)
    if (OptionEntry(option, fields, i) && !(skipFlagged && IsInternationalEntry(option, i))) ++count;
  return count;
}

// A shared bit gives 2, and category 2 against mask 1 gives the weaker 1. Category 6 with mask 4
// gives 2, but category 6 with mask 1 gives 0.
int32_t MatchEntryMask(const LumeraAdvOption& option, const LumeraAdvFieldTable& fields, int32_t index, int32_t mask) {
  if (mask < 1) return 0;
  const LumeraAdvField* entry = OptionEntry(option, fields, index);
  if (!entry) return 0;
  const int32_t kind = entry->preferredCategory;
  if ((kind & mask) != 0) return 2;
  if (kind == 2 && mask == 1) return 1;
  return 0;
}

void ReleaseStringTables(LumeraAdvOption& option) {
  option.parent = nullptr;
  option.children.clear();
  option.name.Empty();
  option.helpInfo.Empty();
  option.inputDisplay.Empty();
  option.currentExample.Empty();
  option.fields.clear();
  option.optionalFields.clear();
  option.intlFields.clear();
  option.history.clear();
  option.examples.clear();
  option.iniExamples.clear();
}

// All options are emptied, parent links included, before the table destroys the first of them.
// Null slots are allowed.
void ReleaseStringTables(LumeraAdvOptionTable& table) {
  for (std::unique_ptr<LumeraAdvOption>& slot : table)
    if (slot) ReleaseStringTables(*slot);
  table.clear();
}

}  // namespace lumera
