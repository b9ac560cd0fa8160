// The field entries of an Advanced option and the helpers over the option tables.
//
// An option's entries are the field numbers of its `_Fields` list, in order, each resolved in the
// Advanced field table (pAdvFields, indexed by field number, entry 0 empty). A number the table does not
// hold (outside it, or a slot no `AdvField%02ld_Name` filled) is an empty entry. An entry is
// international (its flag word set) when its number is also in the option's `_IntlFields`; its kind
// mask is the field's preferred category (`AdvField%02ld_PrefCat`), which the QuickSearch parser's
// discriminants are matched against.
//
// Free functions without state.
#pragma once

#include <typelibs/lumera/control_state.h>

#include <cstdint>
#include <vector>

namespace lumera {

using LumeraAdvFieldTable = std::vector<LumeraAdvField>;

// The field record of entry `index` of the option; null for an index outside the entries or an empty
// entry.
const LumeraAdvField* OptionEntry(const LumeraAdvOption& option, const LumeraAdvFieldTable& fields, int32_t index);
bool IsInternationalEntry(const LumeraAdvOption& option, int32_t index);

// The number of non-empty entries; with skipFlagged the international ones are not counted.
int32_t CountUsableEntries(const LumeraAdvOption& option, const LumeraAdvFieldTable& fields, bool skipFlagged);

// 2 when the entry's kind mask shares a bit with `mask`; 1 when the entry's kind mask is exactly 2 and
// `mask` is 1; 0 otherwise, also for an index outside the entries, an empty entry or a mask below 1.
int32_t MatchEntryMask(const LumeraAdvOption& option, const LumeraAdvFieldTable& fields, int32_t index, int32_t mask);

// Empties every text and list of the option record and cuts its links to its parent and sub-options.
void ReleaseStringTables(LumeraAdvOption& option);
// Releases every option of the table (as above, so that no record is left pointing at a freed one),
// frees them and leaves the table empty.
void ReleaseStringTables(LumeraAdvOptionTable& table);

}  // namespace lumera
