// The messages of annotation objects (MapLayerOwner) and layers (MapObjects); map_blocks.h lists them.
#include <host/map/map_model.h>

#include "map_faces.h"

#include <plat/com/bstr.h>

namespace host::map {

namespace {

std::string n(int64_t v) { return std::to_string(v); }

template <typename T>
T* block_of(intptr_t arg) {
  return reinterpret_cast<T*>(arg);
}

}  // namespace

// The container is looked up by number on each call, so a COM object whose container is already
// gone gets E_UNEXPECTED.
HRESULT MapModel::container_message(int32_t number, LONG code, intptr_t arg) {
  Container* c = container(number);
  if (!c) return E_UNEXPECTED;
  return c->kind == ContainerKind::kAnnotation ? annotation_message(*c, code, arg) : layer_message(*c, code, arg);
}

// Codes both kinds answer: 10016, 10045, 10051; on layers also 10019, 10023, 10050, 10053. Every one
// of them carries a block.
HRESULT MapModel::object_message(Container& c, LONG code, intptr_t arg, bool* handled) {
  const bool both = code == MAPOBJ_SET_ATTRIBUTE || code == MAPOBJ_GET_COUNT || code == MAPOBJ_TEST;
  const bool layer_only = code == MAPOBJ_GET_ATTRIBUTE || code == MAPOBJ_DELETE || code == MAPOBJ_GET_BY_INDEX ||
                          code == MAPOBJ_COUNT_TYPES;
  *handled = both || (layer_only && c.kind == ContainerKind::kLayer);
  // Not logged here: the caller goes on to its own codes and logs the refusal itself if none
  // matches. Once *handled is true, the returned result is final.
  if (!*handled) return E_INVALIDARG;
  const std::string who = name(c.number) + " " + n(code);
  if (!arg) {
    log_message(who + " null", E_POINTER);
    return E_POINTER;
  }
  switch (code) {
    case MAPOBJ_SET_ATTRIBUTE:
    case MAPOBJ_GET_ATTRIBUTE: {
      const auto& b = *block_of<QvAttributeBlock>(arg);
      std::string text;
      HRESULT hr = code == MAPOBJ_SET_ATTRIBUTE ? set_attribute(c, b, &text) : get_attribute(c, b, &text);
      log_message(who + " " + text, hr);
      return hr;
    }
    case MAPOBJ_GET_COUNT: {
      auto* out = block_of<int32_t>(arg);
      *out = static_cast<int32_t>(c.objects.size());
      log_message(who + " -> " + n(*out), S_OK);
      return S_OK;
    }
    case MAPOBJ_TEST: {
      auto* b = block_of<QvTestBlock>(arg);
      // A missing object is an answer, not an error: the flag becomes 0 and the call still
      // succeeds.
      b->flag = c.object(b->id1, b->id2) ? 1 : 0;
      log_message(who + " {" + n(b->id1) + ", " + n(b->id2) + "} -> " + n(b->flag), S_OK);
      return S_OK;
    }
    case MAPOBJ_DELETE: {
      auto* b = block_of<QvObjectIdBlock>(arg);
      HRESULT hr = delete_object(c, b->id1, b->id2) ? S_OK : E_FAIL;
      log_message(who + " {" + n(b->id1) + ", " + n(b->id2) + ", " + n(b->zero) + "}", hr);
      return hr;
    }
    case MAPOBJ_GET_BY_INDEX: {
      auto* b = block_of<QvIndexBlock>(arg);
      // With three objects, 0 to 2 are valid, while 3 and -1 are refused. The sign is tested first
      // because the cast would turn -1 into a huge index.
      if (b->index < 0 || static_cast<size_t>(b->index) >= c.objects.size()) {
        log_message(who + " {" + n(b->index) + "}", E_INVALIDARG);
        return E_INVALIDARG;
      }
      // Objects are identified by their serial in id2, and id1 is 0 throughout this interface.
      b->id1 = 0;
      b->id2 = c.objects[static_cast<size_t>(b->index)].serial;
      log_message(who + " {" + n(b->index) + "} -> {0, " + n(b->id2) + "}", S_OK);
      return S_OK;
    }
    default: {  // MAPOBJ_COUNT_TYPES
      auto* b = block_of<QvCountTypesBlock>(arg);
      // Objects of type 0 are left out even if one of the codes is 0, and an object counts once
      // even if both codes are equal. Types 5, 7, 0, 5 with codes 5 and 0 give 2.
      int32_t count = 0;
      for (const MapObject& o : c.objects)
        if (o.type() != 0 && (o.type() == b->code1 || o.type() == b->code2)) ++count;
      b->count = count;
      log_message(who + " {" + n(b->code1) + ", " + n(b->code2) + "} -> " + n(count), S_OK);
      return S_OK;
    }
  }
}

// 10021: five words {class, 0, unused, id out} on an annotation object, four {class, 0, id out} on a layer.
HRESULT MapModel::create_message(Container& c, intptr_t arg) {
  const std::string who = name(c.number) + " " + n(MAPOBJ_CREATE);
  if (!arg) {
    log_message(who + " null", E_POINTER);
    return E_POINTER;
  }
  const bool tag = c.kind == ContainerKind::kAnnotation;
  // The first two words mean the same in both layouts, so they can be read before the kind
  // matters.
  auto* words = block_of<int32_t>(arg);
  const std::string text = who + " {" + n(words[0]) + ", " + n(words[1]) + "}";
  // A switch that makes creation fail on demand. It is tested before add_object, so the container
  // stays unchanged.
  if (faults.create_message) {
    log_message(text, E_FAIL);
    return E_FAIL;
  }
  MapObject* o = add_object(c, words[0]);
  // Only creation on a layer becomes an undo step; objects added to an annotation object are not
  // recorded.
  if (!tag) record(Edit(Edit::Kind::kCreated, c.number, o->serial));
  // The id sits one word later in the annotation layout. Using that layout for a layer would write
  // past the end of its four-word block.
  if (tag) {
    block_of<QvCreateTagBlock>(arg)->id1 = 0;
    block_of<QvCreateTagBlock>(arg)->id2 = o->serial;
  } else {
    block_of<QvCreateBlock>(arg)->id1 = 0;
    block_of<QvCreateBlock>(arg)->id2 = o->serial;
  }
  log_message(text + " -> {0, " + n(o->serial) + "}", S_OK);
  return S_OK;
}

HRESULT MapModel::annotation_message(Container& c, LONG code, intptr_t arg) {
  const std::string who = name(c.number) + " " + n(code);
  bool handled = false;
  HRESULT hr = object_message(c, code, arg, &handled);
  if (handled) return hr;
  switch (code) {
    case MAPOBJ_CREATE:
      return create_message(c, arg);
    case MAPOBJ_SHOW: {
      // Here arg points to the flag, whereas a layer's MAPOBJ_SHOW takes the value in arg itself.
      // A null pointer leaves the switch and is logged as E_POINTER at the end.
      auto* b = block_of<int32_t>(arg);
      if (!b) break;
      c.shown = *b != 0;
      log_message(who + " {" + n(*b) + "}", S_OK);
      return S_OK;
    }
    case MAPOBJ_SET_STYLE:
      // The value is arg itself, so 0 is a valid style and not a null pointer.
      c.style = static_cast<int32_t>(arg);
      log_message(who + " " + n(c.style), S_OK);
      return S_OK;
    default:
      log_message(who, E_INVALIDARG);
      return E_INVALIDARG;
  }
  log_message(who + " null", E_POINTER);
  return E_POINTER;
}

HRESULT MapModel::layer_message(Container& c, LONG code, intptr_t arg) {
  const std::string who = name(c.number) + " " + n(code);
  // Copied because drop_layer may destroy c, after which its fields can no longer be read.
  const int32_t number = c.number;
  bool handled = false;
  HRESULT hr = object_message(c, code, arg, &handled);
  if (handled) return hr;
  switch (code) {
    case MAPOBJ_CREATE:
      return create_message(c, arg);
    case MAPOBJ_SHOW:
      // The layer is about to be dropped: it leaves the map.
      if (arg != 0) {
        log_message(who + " " + n(arg), E_INVALIDARG);
        return E_INVALIDARG;
      }
      log_message(who + " 0", S_OK);
      c.shown = false;
      // Has to be the last step: logging and the change to c come first, and nothing touches c
      // afterwards.
      drop_layer(number, false);
      return S_OK;
    case MAPOBJ_SET_LAYER: {
      auto* kind = block_of<int32_t>(arg);
      if (!kind) break;
      // The first word selects the layout of the rest: 1 carries a mode, 2 a list of annotation
      // objects to show.
      if (*kind == 1) {
        c.mode = block_of<QvLayerModeBlock>(arg)->mode;
        log_message(who + " {1, " + n(c.mode) + "}", S_OK);
        return S_OK;
      }
      const QvLayerObjectsBlock* b = block_of<QvLayerObjectsBlock>(arg);
      // The order of the tests matters: ref is read only once the first word is known to be 2, and
      // each pointer is tested before it is followed.
      if (*kind != 2 || !b->ref || b->ref->kind != 2 || !b->ref->list) {
        log_message(who + " {" + n(*kind) + ", ...}", E_INVALIDARG);
        return E_INVALIDARG;
      }
      const QvObjectList& list = *b->ref->list;
      // An empty list may come with a null array and makes the layer show nothing. The upper bound
      // keeps a garbage count from driving the loop.
      if (list.count < 0 || list.count > 4096 || (list.count > 0 && !list.objects)) {
        log_message(who + " {2, {2, {list, " + n(list.count) + "}}}", E_INVALIDARG);
        return E_INVALIDARG;
      }
      // The new list is collected in locals, so one unknown entry fails the call and leaves what
      // the layer showed before intact.
      std::vector<int32_t> shows;
      std::vector<plat::ComPtr<IUnknown>> refs;
      std::string names;
      for (int32_t i = 0; i < list.count; ++i) {
        Container* shown = container_by_word(reinterpret_cast<uintptr_t>(list.objects[i]));
        if (!shown || shown->kind != ContainerKind::kAnnotation) {
          log_message(who + " {2, {2, {unknown object, " + n(list.count) + "}}}", E_INVALIDARG);
          return E_INVALIDARG;
        }
        shows.push_back(shown->number);
        // Holds a reference to each shown object, so it lives at least as long as the layer shows
        // it.
        refs.emplace_back(reinterpret_cast<IUnknown*>(shown->word));
        names += (names.empty() ? "" : " ") + name(shown->number);
      }
      c.shows = std::move(shows);
      // After the swap refs holds the old references, released only on return. A last release runs
      // FinalRelease, which calls back into the model, so both lists must already be up to date by
      // then.
      c.shown_refs.swap(refs);
      log_message(who + " {2, {2, {" + names + ", " + n(list.count) + "}}}", S_OK);
      return S_OK;  // `refs` lets the objects shown before go
    }
    case MAPOBJ_SELECTION:
      // The same code has two meanings: on other layers arg is a plain style value, on a tag layer
      // it is the address that receives the selection.
      if (!c.is_tag_layer()) {
        c.style = static_cast<int32_t>(arg);
        log_message(who + " " + n(c.style), S_OK);
        return S_OK;
      }
      {
        auto* out = block_of<IUnknown*>(arg);
        if (!out) break;
        // No selected objects is a success with a null *out, which is why the log line looks at
        // the pointer and not at the result.
        HRESULT r = selection_object(c, out);
        log_message(who + (*out ? " -> selection" : " -> none"), r);
        return r;
      }
    case MAPOBJ_SELECTION_COUNT: {
      auto* b = block_of<QvSelectionCountBlock>(arg);
      if (!b) break;
      // The caller's pointer is only used as a key and never followed, so a stale or foreign one
      // ends in E_INVALIDARG.
      auto it = selection_words_.find(reinterpret_cast<uintptr_t>(b->selection));
      if (it == selection_words_.end()) {
        log_message(who + " {unknown selection}", E_INVALIDARG);
        return E_INVALIDARG;
      }
      // The selection is a snapshot, so its entries are checked again: if one of three objects has
      // been deleted since, the count is 2.
      int32_t count = 0;
      for (auto [cn, serial] : selections_[it->second].objects)
        if (Container* holder = container(cn); holder && holder->object(0, serial)) ++count;
      b->count = count;
      log_message(who + " {selection} -> " + n(count), S_OK);
      return S_OK;
    }
    case MAPOBJ_PICK_TOOL:
      if (arg != 0 && arg != 1) {
        log_message(who + " " + n(arg), E_INVALIDARG);
        return E_INVALIDARG;
      }
      log_message(who + " " + n(arg), S_OK);
      // Switching off only counts for the layer that holds the tool. If layer 5 holds it and layer
      // 3 sends 0, the call succeeds and layer 5 keeps it.
      if (arg == 1)
        set_pick_tool(number, true);
      else if (pick_tool_layer_ == number)
        set_pick_tool(number, false);
      return S_OK;
    case MAPOBJ_DELETE_SELECTED: {
      // Unlike MAPOBJ_SELECTION_COUNT, arg is the selection pointer itself, not the address of a
      // block.
      auto it = selection_words_.find(static_cast<uintptr_t>(arg));
      if (it == selection_words_.end()) {
        log_message(who + " {unknown selection}", E_INVALIDARG);
        return E_INVALIDARG;
      }
      // Entries whose container or object has gone are skipped; the call succeeds even if nothing
      // was deleted.
      int32_t deleted = 0;
      for (auto [cn, serial] : selections_[it->second].objects)
        if (Container* holder = container(cn); holder && delete_object(*holder, 0, serial)) ++deleted;
      log_message(who + " selection -> " + n(deleted) + " deleted", S_OK);
      return S_OK;
    }
    default:
      log_message(who, E_INVALIDARG);
      return E_INVALIDARG;
  }
  log_message(who + " null", E_POINTER);
  return E_POINTER;
}

// Text is filled in as far as the block could be read, also on failure, so the caller can log what
// was asked for.
HRESULT MapModel::set_attribute(Container& c, const QvAttributeBlock& b, std::string* text) {
  *text = "{" + n(b.id1) + ", " + n(b.id2) + ", " + n(b.attribute) + ", ";
  // May be null. That is reported only at the end, after the value has been written to the text,
  // so the log shows the values meant for a missing object.
  MapObject* o = c.object(b.id1, b.id2);
  const void* value = reinterpret_cast<const void*>(b.value);
  // For these attributes b.value is the value itself; for those in the next group it is the
  // address of one.
  const bool immediate = b.attribute == MAPATTR_HIDDEN || b.attribute == MAPATTR_FEATURE || b.attribute == MAPATTR_VALUE ||
                         b.attribute == MAPATTR_STYLE73 || b.attribute == MAPATTR_STYLE76;
  const bool pointed = b.attribute == MAPATTR_POSITION || b.attribute == MAPATTR_LABEL ||
                       b.attribute == MAPATTR_TYPE_CODES || b.attribute == MAPATTR_POINT ||
                       b.attribute == MAPATTR_MARK5 || b.attribute == MAPATTR_MARK3;
  if (!immediate && !pointed) {
    *text += n(b.value) + "}";
    return E_INVALIDARG;
  }
  // A label needs two checks, the block and the string in it, because both are read below.
  if (pointed && (!value || (b.attribute == MAPATTR_LABEL && !static_cast<const QvLabelValue*>(value)->text))) {
    *text += "null}";
    return E_POINTER;
  }
  HRESULT hr = S_OK;
  switch (b.attribute) {
    case MAPATTR_POSITION: {
      const auto& v = *static_cast<const QvPositionValue*>(value);
      *text += "{" + n(v.zero) + ", " + n(v.x) + ", " + n(v.y) + "}";
      if (o) o->position = lumera::PackedPoint{v.x, v.y};
      break;
    }
    case MAPATTR_LABEL: {
      const auto& v = *static_cast<const QvLabelValue*>(value);
      *text += "{" + n(v.index) + ", \"" + v.text + "\"}";
      // There are two label slots. A bad index stays E_INVALIDARG even if the object is missing
      // too, because the last test replaces only a success.
      if (v.index != 0 && v.index != 1) {
        hr = E_INVALIDARG;
      } else if (o) {
        std::optional<std::string>& label = o->labels[static_cast<size_t>(v.index)];
        // Only layer edits can be undone. The step must be recorded before the label is
        // overwritten, since it takes the old text from there; an unset label stays distinct from
        // an empty one.
        if (c.kind == ContainerKind::kLayer) {
          Edit e(Edit::Kind::kLabelled, c.number, o->serial);
          e.label = v.index;
          e.before = label;
          e.after = std::string(v.text);
          record(std::move(e));
        }
        label = std::string(v.text);
      }
      break;
    }
    case MAPATTR_TYPE_CODES: {
      const auto& v = *static_cast<const QvTypeCodesValue*>(value);
      *text += "{" + n(v.code_b) + ", " + n(v.code_a) + "}";
      if (o) o->type_codes = std::array<uint32_t, 2>{v.code_b, v.code_a};
      break;
    }
    case MAPATTR_POINT: {
      const auto& v = *static_cast<const QvPointValue*>(value);
      *text += "{" + n(v.x) + ", " + n(v.y) + ", " + std::to_string(v.value) + "}";
      if (o) o->point = v;
      break;
    }
    case MAPATTR_MARK5:
    case MAPATTR_MARK3: {
      const auto* w = static_cast<const uint32_t*>(value);
      // The count limits how much of the caller's memory is read: three words for MAPATTR_MARK3,
      // five for MAPATTR_MARK5.
      const size_t count = b.attribute == MAPATTR_MARK5 ? 5 : 3;
      *text += "{";
      for (size_t i = 0; i < count; ++i) *text += (i ? ", " : "") + n(w[i]);
      *text += "}";
      if (o && count == 5) o->mark5 = std::array<uint32_t, 5>{w[0], w[1], w[2], w[3], w[4]};
      if (o && count == 3) o->mark3 = std::array<uint32_t, 3>{w[0], w[1], w[2]};
      break;
    }
    default:  // the immediates
      *text += n(b.value);
      if (o) o->values[b.attribute] = b.value;
  }
  *text += "}";
  // Attribute and value were fine, but there is no object to take them.
  if (SUCCEEDED(hr) && !o) hr = E_FAIL;
  return hr;
}

HRESULT MapModel::get_attribute(Container& c, const QvAttributeBlock& b, std::string* text) {
  *text = "{" + n(b.id1) + ", " + n(b.id2) + ", " + n(b.attribute) + "}";
  void* out = reinterpret_cast<void*>(b.value);
  // The checks run in a fixed order: output pointer, attribute, object. An unsupported attribute
  // with a null pointer therefore gives E_POINTER, and with a missing object E_INVALIDARG.
  if (!out) return E_POINTER;
  MapObject* o = c.object(b.id1, b.id2);
  if (b.attribute != MAPATTR_TYPE && b.attribute != MAPATTR_LABEL_TEXT && b.attribute != MAPATTR_POINT_READ &&
      b.attribute != MAPATTR_VALUE)
    return E_INVALIDARG;
  if (!o) return E_FAIL;
  switch (b.attribute) {
    case MAPATTR_TYPE:
      *static_cast<uint32_t*>(out) = o->type();
      *text += " -> " + n(o->type());
      return S_OK;
    case MAPATTR_LABEL_TEXT: {
      // Reads label 0 only. One that was never set comes back as an empty string, and the caller
      // frees the BSTR.
      const std::string label = o->labels[0].value_or("");
      BSTR s = plat::bstr_from_cp1252(label);
      if (!s) return E_OUTOFMEMORY;
      *static_cast<BSTR*>(out) = s;
      *text += " -> \"" + label + "\"";
      return S_OK;
    }
    case MAPATTR_POINT_READ:
      // A point that was never set is a failure, whereas an unset MAPATTR_VALUE reads as 0.
      if (!o->point) return E_FAIL;
      *static_cast<QvPointValue*>(out) = *o->point;
      *text += " -> {" + n(o->point->x) + ", " + n(o->point->y) + ", " + std::to_string(o->point->value) + "}";
      return S_OK;
    default: {
      // Reads what set_attribute stored under the same key: after setting 7 this returns 7.
      auto it = o->values.find(MAPATTR_VALUE);
      const uint32_t v = it == o->values.end() ? 0u : static_cast<uint32_t>(it->second);
      *static_cast<uint32_t*>(out) = v;
      *text += " -> " + n(v);
      return S_OK;
    }
  }
}

// Gives pairs of container number and serial, in the order of the layer's list and then of the
// objects. Numbers whose container no longer exists are skipped.
std::vector<std::pair<int32_t, uint32_t>> MapModel::selected_of(const Container& layer) const {
  std::vector<std::pair<int32_t, uint32_t>> out;
  for (int32_t s : layer.shows) {
    auto it = containers_.find(s);
    if (it == containers_.end()) continue;
    for (const MapObject& o : it->second.objects)
      if (o.selected) out.emplace_back(s, o.serial);
  }
  return out;
}

HRESULT MapModel::selection_object(Container& layer, IUnknown** out) {
  *out = nullptr;
  auto selected = selected_of(layer);
  // No COM object is created for an empty selection; the caller gets S_OK and a null pointer.
  if (selected.empty()) return S_OK;
  plat::ComObject<MapSelectionObject>* object = nullptr;
  HRESULT hr = plat::CreateObject(&object);
  if (FAILED(hr)) return hr;
  Selection s;
  s.face = object;
  // Must be the same interface pointer that is handed out below. The class has several bases, so
  // another cast could give a different address and later lookups would fail.
  s.word = reinterpret_cast<uintptr_t>(static_cast<IQvMapSelection*>(object));
  s.layer = layer.number;
  s.objects = std::move(selected);
  object->model = this;
  object->number = next_number_++;
  // Two tables work together: the pointer leads to the number, and the number to the stored
  // objects. The number also goes into the COM object, whose FinalRelease uses it to have the
  // selection forgotten.
  selection_words_[s.word] = object->number;
  selections_.emplace(object->number, std::move(s));
  *out = static_cast<IQvMapSelection*>(object);
  return S_OK;
}

}  // namespace host::map
