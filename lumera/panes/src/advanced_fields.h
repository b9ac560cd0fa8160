// The Advanced pane's field entries and histories, without window code: what an option's entry i is
// (its field record, international, optional, shown), the drop-down choices and the shown text of a field
// box from the option's history, and the history's newest entry.
//
// A history is a list of entries, oldest first, each the field values joined by ",".
#pragma once

#include <plat/mfc/cstring.h>
#include <typelibs/lumera/control_state.h>

#include <array>
#include <string>
#include <vector>

namespace lumera::advanced {

inline constexpr size_t kFieldBoxCount = 5;
inline constexpr std::array<int32_t, kFieldBoxCount> kFieldBoxes{415, 421, 423, 424, 425};
inline constexpr std::array<int32_t, kFieldBoxCount> kFieldLabels{416, 417, 418, 419, 420};

struct EntryView {
  const LumeraAdvField* field = nullptr;  // null: no such entry, or an empty one
  bool international = false;
  bool optional = false;
  bool shown = false;  // a field record, and not international while only US fields are offered
};

// Entry `index` of the option as the pane shows it.
EntryView EntryOf(const ControlState& s, const LumeraAdvOption& option, size_t index);
// An international entry while only US fields are offered: its box is left out.
bool IsInternationalEntryHidden(const ControlState& s, const LumeraAdvOption& option, size_t index);
// An optional entry left empty needs no value, whatever its validation asks of a filled one.
bool OptionalAndEmpty(const EntryView& view, const CString& value);
// The number of entries the pane can show (at most five).
size_t ShownEntryLimit(const LumeraAdvOption& option);
// Part `part` of every history entry, newest first, without empty parts and case-insensitive twins.
std::vector<CString> HistoryChoices(const LumeraStringList& history, size_t part);
// Part `part` of the newest entry (empty when it has none).
CString NewestPart(const LumeraStringList& history, size_t part);
// Removes the first case-insensitive twin of `entry` and appends it as the newest.
void PushHistory(LumeraStringList& history, const CString& entry);
// The text before the first ",".
CString CutAtComma(const CString& text);

}  // namespace lumera::advanced
