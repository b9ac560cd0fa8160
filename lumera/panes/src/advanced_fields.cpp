/*
 * Turns an option's field list and its history into what the pane's field boxes show. EntryOf
 * combines the field table, the option's optional list and the US-only switch into one view.
 * PushHistory appends at the back, and NewestPart and HistoryChoices read from there, so a part's
 * position has to equal the entry index at which it was saved. Only PushHistory changes what it is
 * given.
 */
#include "advanced_fields.h"

#include <lumera/component/option_entries.h>
#include <wendle/wendle.h>

#include <algorithm>

namespace lumera::advanced {

EntryView EntryOf(const ControlState& s, const LumeraAdvOption& option, size_t index) {
  EntryView view;
  if (index >= option.fields.size()) return view;
  const auto i = static_cast<int32_t>(index);
  if (s.pAdvFields) view.field = OptionEntry(option, *s.pAdvFields, i);
  view.international = IsInternationalEntry(option, i);
  const int32_t number = option.fields[index];
  view.optional = std::find(option.optionalFields.begin(), option.optionalFields.end(), number) !=
                  option.optionalFields.end();
  view.shown = view.field && !(view.international && s.m_bUSOnly);
  return view;
}

bool IsInternationalEntryHidden(const ControlState& s, const LumeraAdvOption& option, size_t index) {
  return s.m_bUSOnly && index < option.fields.size() && IsInternationalEntry(option, static_cast<int32_t>(index));
}

bool OptionalAndEmpty(const EntryView& view, const CString& value) {
  if (!view.optional || !view.field) return false;
  CString trimmed = value;
  return trimmed.Trim().IsEmpty();
}

size_t ShownEntryLimit(const LumeraAdvOption& option) { return std::min(option.fields.size(), kFieldBoxCount); }

std::vector<CString> HistoryChoices(const LumeraStringList& history, size_t part) {
  std::vector<CString> out;
  CStringArray parts;
  // Walking backwards lets the newest spelling win: for the entries "Oak,Paris", "Elm,Rome" and
  // "OAK,Paris", part 0 gives OAK, then Elm.
  for (auto it = history.rbegin(); it != history.rend(); ++it) {
    const int32_t n = WDLParseCommaSeparatedStrings(*it, parts);
    // A negative count has to be caught before the cast, which would turn it into a huge size.
    if (n < 0 || part >= static_cast<size_t>(n)) continue;
    const CString& value = parts[static_cast<int>(part)];
    if (value.IsEmpty()) continue;
    if (std::none_of(out.begin(), out.end(), [&](const CString& c) { return c.CollateNoCase(value) == 0; }))
      out.push_back(value);
  }
  return out;
}

CString NewestPart(const LumeraStringList& history, size_t part) {
  if (history.empty()) return CString();
  CStringArray parts;
  const int32_t n = WDLParseCommaSeparatedStrings(history.back(), parts);
  return n > 0 && part < static_cast<size_t>(n) ? parts[static_cast<int>(part)] : CString();
}

void PushHistory(LumeraStringList& history, const CString& entry) {
  for (auto it = history.begin(); it != history.end(); ++it)
    if (it->CollateNoCase(entry) == 0) {
      // The erased iterator must not be advanced, so the loop ends at the first twin.
      history.erase(it);
      break;
    }
  history.push_back(entry);
}

CString CutAtComma(const CString& text) {
  const int comma = text.Find(',');
  return comma < 0 ? text : text.Left(comma);
}

}  // namespace lumera::advanced
