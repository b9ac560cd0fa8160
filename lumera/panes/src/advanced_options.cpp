#include "advanced_options.h"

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
  for (const auto& o : *s.pAdvOptions)
    if (o && o->children.empty() && IsOfferable(s, *o)) return o.get();
  return nullptr;
}

std::vector<LumeraAdvOption*> TopLevelOptions(const ControlState& s) {
  std::vector<LumeraAdvOption*> out;
  if (!s.pAdvOptionOrder) return out;
  for (int32_t number : *s.pAdvOptionOrder) {
    LumeraAdvOption* o = OptionAt(s, number);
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

}  // namespace lumera::advanced
