/*
 * Lets COM callers show, edit, undo and query annotations on the map model, and logs their calls
 * together with the result. Callers name a container by an opaque word; container_by_word turns it
 * into a Container, which the log prints as c and its number. Methods that need the model answer
 * E_UNEXPECTED when it is null, then resolve their arguments, act, and log text and HRESULT
 * together, so rejected arguments show up in the log too. BeginStep and EndStep bracket edits in
 * the model, and Undo and Redo work on the steps it holds.
 */
#include "map_faces.h"

#include <plat/com/bstr.h>

#include <cstring>

namespace host::map {

namespace {

// Prints the container twice from one string, because display() has already checked that both
// words of the block name the same container. With two = 2, container "c4", id1 = 0 and id2 = 9
// the result is "{2, c4, c4, 0, 9}".
std::string block_text(const QvDisplayBlock& b, const std::string& container) {
  return "{" + std::to_string(b.two) + ", " + container + ", " + container + ", " + std::to_string(b.id1) + ", " +
         std::to_string(b.id2) + "}";
}

// On success the caller owns the BSTR and frees it. A null string from the conversion is reported
// as E_OUTOFMEMORY.
HRESULT copy_tip(const std::string& text, BSTR* tip) {
  if (!tip) return E_POINTER;
  *tip = plat::bstr_from_cp1252(text);
  return *tip ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// Drops the sinks before the model pointer; methods that need the model answer E_UNEXPECTED from
// then on.
void AnnotationComponent::FinalRelease() {
  annotation_events.UnadviseAll();
  view_events.UnadviseAll();
  model = nullptr;
}

// Needs no model, unlike the AnnotationList2 calls below.
HRESULT AnnotationComponent::QueryFlag(SHORT* result) {
  if (!result) return E_POINTER;
  *result = 0;
  return S_OK;
}

// Validates and logs; it draws nothing itself. The results are E_POINTER for a null block,
// E_INVALIDARG for a container word that does not resolve, and E_FAIL when the container is known
// but holds no object with these ids.
HRESULT AnnotationComponent::display(const char* what, LONG one, QvDisplayBlock* block, LONG minus_one) {
  if (!model) return E_UNEXPECTED;
  std::string text = std::string(what) + "(" + std::to_string(one) + ", ";
  HRESULT hr = S_OK;
  if (!block) {
    hr = E_POINTER;
    text += "null";
  } else {
    Container* c = model->container_by_word(block->container);
    Container* c2 = model->container_by_word(block->container2);
    // Both words must resolve to one and the same container; two valid but different containers
    // are refused like an unknown one.
    if (!c || c != c2) {
      hr = E_INVALIDARG;
      text += "{unknown container}";
    } else {
      text += block_text(*block, "c" + std::to_string(c->number));
      if (!c->object(block->id1, block->id2)) hr = E_FAIL;
    }
  }
  text += ", " + std::to_string(minus_one) + ")";
  model->log_display(text, hr);
  return hr;
}

HRESULT AnnotationComponent::ShowObject(LONG one, QvDisplayBlock* block, LONG minus_one) {
  return display("ShowObject", one, block, minus_one);
}
HRESULT AnnotationComponent::HideObject(LONG one, QvDisplayBlock* block, LONG minus_one) {
  return display("HideObject", one, block, minus_one);
}
HRESULT AnnotationComponent::RedrawObject(LONG one, QvDisplayBlock* block, LONG minus_one) {
  return display("RedrawObject", one, block, minus_one);
}

HRESULT AnnotationComponent::Redraw(LONG zero) {
  if (!model) return E_UNEXPECTED;
  model->log_display("Redraw(" + std::to_string(zero) + ")", S_OK);
  return S_OK;
}

HRESULT AnnotationComponent::Notify(LONG code, intptr_t arg) {
  if (!model) return E_UNEXPECTED;
  // Code 11 lies inside the range but is not accepted, so this cannot become a range test.
  const bool known = code == 9 || code == 10 || code == 12 || code == 13;
  const HRESULT hr = known ? S_OK : E_INVALIDARG;
  model->log_display("Notify(" + std::to_string(code) + ", " + std::to_string(arg) + ")", hr);
  return hr;
}

HRESULT AnnotationComponent::plain(const char* what) {
  if (!model) return E_UNEXPECTED;
  model->log_display(std::string(what) + "()", S_OK);
  return S_OK;
}

// Slots 36-44: the model's undo and redo of layer edits (map_model.h).
HRESULT AnnotationComponent::UndoState() {
  if (!model) return E_UNEXPECTED;
  // S_FALSE is a success code: SUCCEEDED() holds whether or not there is a step to undo, so a
  // caller has to compare with S_OK.
  const HRESULT hr = model->can_undo() ? S_OK : S_FALSE;
  model->log_display("UndoState()", hr);
  return hr;
}
HRESULT AnnotationComponent::RedoState() {
  if (!model) return E_UNEXPECTED;
  const HRESULT hr = model->can_redo() ? S_OK : S_FALSE;
  model->log_display("RedoState()", hr);
  return hr;
}
HRESULT AnnotationComponent::BeginStep() {
  // The null test only guards this call; plain() then turns a missing model into E_UNEXPECTED.
  if (model) model->begin_step();
  return plain("BeginStep");
}
HRESULT AnnotationComponent::EndStep() {
  if (model) model->end_step();
  return plain("EndStep");
}
HRESULT AnnotationComponent::Undo() {
  if (!model) return E_UNEXPECTED;
  const HRESULT hr = model->undo() ? S_OK : S_FALSE;
  model->log_display("Undo()", hr);
  return hr;
}
HRESULT AnnotationComponent::Redo() {
  if (!model) return E_UNEXPECTED;
  const HRESULT hr = model->redo() ? S_OK : S_FALSE;
  model->log_display("Redo()", hr);
  return hr;
}

HRESULT AnnotationComponent::GetUndoTip(BSTR* tip) {
  if (!model) return E_UNEXPECTED;
  HRESULT hr = copy_tip(model->current_undo_tip(), tip);
  model->log_display("GetUndoTip()", hr);
  return hr;
}

HRESULT AnnotationComponent::GetRedoTip(BSTR* tip) {
  if (!model) return E_UNEXPECTED;
  HRESULT hr = copy_tip(model->current_redo_tip(), tip);
  model->log_display("GetRedoTip()", hr);
  return hr;
}

HRESULT AnnotationComponent::CreateObject(IUnknown** handle, IUnknown* owner) {
  if (!model) return E_UNEXPECTED;
  return plat::com_guard([&] {
    HRESULT hr = model->create_annotation_object(reinterpret_cast<uintptr_t>(owner), handle);
    // The new handle is itself the container's word, so looking it up yields the number for the
    // log. Without a handle the log says "none".
    Container* c = handle && *handle ? model->container_by_word(reinterpret_cast<uintptr_t>(*handle)) : nullptr;
    model->log_display("CreateObject() -> " + (c ? "c" + std::to_string(c->number) : std::string("none")), hr);
    return hr;
  });
}

HRESULT AnnotationComponent::RemoveObject(IUnknown* handle) {
  if (!model) return E_UNEXPECTED;
  Container* c = model->container_by_word(reinterpret_cast<uintptr_t>(handle));
  // The text is built before the removal, because the container may no longer be there to give its
  // number afterwards.
  std::string text = "RemoveObject(" + (c ? "c" + std::to_string(c->number) : std::string("unknown")) + ")";
  HRESULT hr = handle ? model->remove_from_list(reinterpret_cast<uintptr_t>(handle)) : E_POINTER;
  // Tested again because FinalRelease clears model, and the removal above may release objects.
  if (model) model->log_display(text, hr);
  return hr;
}

HRESULT AnnotationComponent::DeleteItem(QvObjectBlock* block, LONG minus_one, LONG zero) {
  if (!model) return E_UNEXPECTED;
  std::string text = "DeleteItem(";
  HRESULT hr = S_OK;
  if (!block) {
    hr = E_POINTER;
    text += "null";
  } else if (Container* c = model->container_by_word(block->container); !c) {
    hr = E_INVALIDARG;
    text += "{unknown container}";
  } else {
    text += "{c" + std::to_string(c->number) + ", " + std::to_string(block->id1) + ", " + std::to_string(block->id2) + "}";
    // The container is known at this point, so E_FAIL tells the caller that the object was not
    // deleted, as opposed to a bad container word.
    if (!model->delete_object(*c, block->id1, block->id2)) hr = E_FAIL;
  }
  text += ", " + std::to_string(minus_one) + ", " + std::to_string(zero) + ")";
  model->log_display(text, hr);
  return hr;
}

HRESULT AnnotationComponent::ClearObject(uintptr_t container, LONG minus_one, LONG redraw, LONG zero) {
  if (!model) return E_UNEXPECTED;
  Container* c = model->container_by_word(container);
  HRESULT hr = S_OK;
  std::string text = "ClearObject(";
  if (!c) {
    hr = E_INVALIDARG;
    text += "unknown";
  } else {
    text += "c" + std::to_string(c->number);
    c->objects.clear();
    // Undo steps refer to objects by container number and serial. Once the objects are cleared,
    // the steps recorded for this container have nothing left to act on.
    model->forget_steps_of(c->number);
  }
  text += ", " + std::to_string(minus_one) + ", " + std::to_string(redraw) + ", " + std::to_string(zero) + ")";
  model->log_display(text, hr);
  return hr;
}

HRESULT AnnotationComponent::Message(LONG code, QvAnnotationMessage* block) {
  if (!model) return E_UNEXPECTED;
  if (!block) {
    model->log_message("list " + std::to_string(code) + " null", E_POINTER);
    return E_POINTER;
  }
  // Works on a copy, so the logged text and the values applied agree even if the caller's block
  // changes during the call.
  const QvAnnotationMessage b = *block;
  std::string text = "list " + std::to_string(code) + " {" + std::to_string(b.a) + ", " + std::to_string(b.b) + ", " +
                     std::to_string(b.kind) + ", " + std::to_string(b.d) + ", " + std::to_string(b.c) + "}";
  // Codes other than 18 and 5 keep this result and are still logged.
  HRESULT hr = E_INVALIDARG;
  if (code == 18) {
    hr = model->change_centre(b.c, static_cast<uint32_t>(b.a), static_cast<uint32_t>(b.b), true);
  } else if (code == 5) {
    // The angle arrives as the two halves of a double, low word in a and high word in b. For 1.0
    // radian a is 0 and b is 1072693248 (0x3FF00000). The casts through uint32_t stop a negative a
    // from sign-extending into the high half.
    const uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(b.a)) |
                          (static_cast<uint64_t>(static_cast<uint32_t>(b.b)) << 32);
    double radians;
    static_assert(sizeof radians == sizeof bits);
    std::memcpy(&radians, &bits, sizeof radians);
    hr = model->change_rotation(b.c, radians, true);
  }
  model->log_message(text, hr);
  return hr;
}

// The reverse of code 5 in Message: the primary view's rotation is split into low word, then high
// word. Other codes fail and leave out untouched, and nothing is logged.
HRESULT AnnotationComponent::Query(LONG code, int32_t out[2]) {
  if (!model) return E_UNEXPECTED;
  if (!out) return E_POINTER;
  if (code != 5) return E_INVALIDARG;
  uint64_t bits;
  const double radians = model->primary().rotation;
  std::memcpy(&bits, &radians, sizeof bits);
  out[0] = static_cast<int32_t>(static_cast<uint32_t>(bits));
  out[1] = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
  return S_OK;
}

}  // namespace host::map
