/*
 * Decides which search options the pane may offer and which one it shows. IsOfferable is the
 * common test for the lists, and ChooseOption falls back step by step until some option can be
 * shown or none is left. ChooseTakeOver answers a different question: it scores options against
 * the kinds and parts of a QuickSearch. Nothing here changes the state; the caller makes the
 * returned option current.
 */
#include "advanced_options.h"

#include <lumera/component/option_entries.h>
#include <lumera/component/value_checks.h>

#include <algorithm>

namespace lumera::advanced {

namespace {

constexpr int32_t kRouteHint = 26;

// Start-option and option-order tests: a table option without sub-options, not flagged 0x100 and not
// suppressed.
bool IsPlainChoice(const ControlState& s, const LumeraAdvOption* option) {
  return option && option->children.empty() && !(option->flags & kOptionNeverOffered) &&
         !IsSuppressed(s, option->number);
}

}  // namespace

LumeraAdvOption* OptionAt(const ControlState& s, int32_t number) {
  if (!s.pAdvOptions || number < 1 || static_cast<size_t>(number) >= s.pAdvOptions->size()) return nullptr;
  return (*s.pAdvOptions)[static_cast<size_t>(number)].get();
}

bool IsTableOption(const ControlState& s, const LumeraAdvOption* option) {
  if (!option || !s.pAdvOptions) return false;
  return std::any_of(s.pAdvOptions->begin(), s.pAdvOptions->end(),
                     [option](const std::unique_ptr<LumeraAdvOption>& o) { return o.get() == option; });
}

bool IsSuppressed(const ControlState& s, int32_t number) {
  // A negative number is turned away first, because the unsigned cast below would make it a large
  // value.
  if (!s.parSuppressedOptions || number < 0) return false;
  return std::binary_search(s.parSuppressedOptions->begin(), s.parSuppressedOptions->end(),
                            static_cast<uint32_t>(number));
}

bool FitsFormat(const ControlState& s, const LumeraAdvOption& option) {
  return !HasFieldFlags(option.flags) || TestFieldFlagForKind(option.flags, s.m_current_llf);
}

bool IsOfferable(const ControlState& s, const LumeraAdvOption& option) {
  if (option.flags & kOptionNeverOffered) return false;
  if (IsSuppressed(s, option.number)) return false;
  const bool route = s.parATWRouteShapePoints != nullptr;
  if (!route && (option.hint == kRouteHint || (option.flags & kOptionNeedsRoute))) return false;
  return FitsFormat(s, option);
}

LumeraAdvOption* ChooseOption(const ControlState& s, LumeraAdvOption* given) {
  if (!s.pAdvOptions || !s.pAdvOptionOrder) return nullptr;
  LumeraAdvOption* candidate = nullptr;
  if (IsTableOption(s, given)) {
    // A given option without sub-options is taken as it is, without the IsOfferable test; only the
    // format check below can still replace it. A parent is not shown itself: its first offerable
    // child stands in for it.
    if (given->children.empty()) {
      candidate = given;
    } else {
      for (LumeraAdvOption* child : given->children)
        if (IsTableOption(s, child) && IsOfferable(s, *child)) {
          candidate = child;
          break;
        }
    }
  }
  // The replacement is looked for in table order among options that carry format bits. If none
  // fits, the candidate becomes null and the choice goes on with the start option.
  if (candidate && HasFieldFlags(candidate->flags) && !FitsFormat(s, *candidate)) {
    LumeraAdvOption* replacement = nullptr;
    for (const auto& o : *s.pAdvOptions)
      if (o && HasFieldFlags(o->flags) && FitsFormat(s, *o)) {
        replacement = o.get();
        break;
      }
    candidate = replacement;
  }
  if (candidate) return candidate;
  if (LumeraAdvOption* start = OptionAt(s, s.m_AdvOptionDefault); IsPlainChoice(s, start)) return start;
  for (int32_t number : *s.pAdvOptionOrder) {
    LumeraAdvOption* o = OptionAt(s, number);
    if (IsPlainChoice(s, o) && FitsFormat(s, *o)) return o;
  }
  // The last resort walks the table itself, so it also reaches options that pAdvOptionOrder does
  // not name.
  for (const auto& o : *s.pAdvOptions)
    if (o && o->children.empty() && IsOfferable(s, *o)) return o.get();
  return nullptr;
}

std::vector<LumeraAdvOption*> TopLevelOptions(const ControlState& s) {
  std::vector<LumeraAdvOption*> out;
  if (!s.pAdvOptionOrder) return out;
  for (int32_t number : *s.pAdvOptionOrder) {
    LumeraAdvOption* o = OptionAt(s, number);
    // The order list may name an option twice; the find keeps its first place only. An option with
    // a parent is left to the Within list.
    if (o && !o->parent && IsOfferable(s, *o) && std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
  }
  return out;
}

std::vector<LumeraAdvOption*> OfferableChildren(const ControlState& s, const LumeraAdvOption& top) {
  std::vector<LumeraAdvOption*> out;
  for (LumeraAdvOption* child : top.children)
    if (IsTableOption(s, child) && IsOfferable(s, *child)) out.push_back(child);
  return out;
}

namespace {

struct Scored {
  int32_t score = 0;
  size_t consumed = 0;
  std::vector<std::string> values;
};

// Walks the entries once and hands out the discriminants in order; an entry that does not match
// leaves the discriminant for the next entry. With parts a, b and three entries of which the
// second matches the first discriminant by 2 and the third matches the second by 1, the score is
// 3, consumed is 2 and the values are "", "a", "b".
Scored Score(const ControlState& s, const LumeraAdvOption& option, const LumeraAdvFieldTable& fields,
             const std::vector<int32_t>& discriminants, const std::vector<std::string>& parts) {
  Scored out;
  for (size_t i = 0; i < option.fields.size(); ++i) {
    std::string value;
    const auto index = static_cast<int32_t>(i);
    const bool hidden = s.m_bUSOnly && IsInternationalEntry(option, index);
    if (!hidden && out.consumed < discriminants.size()) {
      const int32_t match = MatchEntryMask(option, fields, index, discriminants[out.consumed]);
      if (match > 0) {
        out.score += match;
        if (out.consumed < parts.size()) value = parts[out.consumed];
        ++out.consumed;
      }
    }
    out.values.push_back(value);
  }
  return out;
}

}  // namespace

TakeOver ChooseTakeOver(const ControlState& s, int32_t hint, const std::vector<int32_t>& discriminants,
                        const std::vector<std::string>& parts) {
  TakeOver out;
  if (!s.pAdvOptionOrder || !s.pAdvOptions) return out;
  static const LumeraAdvFieldTable kNoFields;
  const LumeraAdvFieldTable& fields = s.pAdvFields ? *s.pAdvFields : kNoFields;
  const size_t wanted = std::min(discriminants.size(), parts.size());
  LumeraAdvOption *first = nullptr, *matching = nullptr, *best = nullptr;
  Scored best_scored;
  for (int32_t number : *s.pAdvOptionOrder) {
    LumeraAdvOption* o = OptionAt(s, number);
    if (!o || !o->children.empty() || IsSuppressed(s, o->number) || o->hint != hint) continue;
    if (!first) first = o;
    if (!matching && static_cast<size_t>(CountUsableEntries(*o, fields, s.m_bUSOnly != 0)) == wanted) matching = o;
    Scored scored = Score(s, *o, fields, discriminants, parts);
    // Strictly greater, so the earlier option in the order list wins a tie and an option without a
    // match, score 0, does not become best.
    if (scored.score > best_scored.score) {
      best = o;
      best_scored = std::move(scored);
    }
  }
  if (best) {
    out.option = best;
    out.values = best_scored.values;
    // With parts a, b, c and two of them consumed, c is appended behind the entry values, so no
    // text of the user is dropped here.
    for (size_t k = best_scored.consumed; k < parts.size(); ++k) out.values.push_back(parts[k]);
    return out;
  }
  out.option = matching ? matching : first;
  // No candidate matched a discriminant when this point is reached, so Score gives one empty text
  // for each entry and the caller finds nothing to add to the history.
  if (out.option) out.values = Score(s, *out.option, fields, discriminants, parts).values;
  return out;
}

}  // namespace lumera::advanced
