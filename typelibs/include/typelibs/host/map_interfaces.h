// The host map's interfaces: map layers, annotation objects, the annotation service, the map view and
// its events. Included from framework.h (the IIDs are there).
//
// Slots no caller uses are placeholders that keep the slot numbers; they answer E_NOTIMPL unless an
// implementation says otherwise.
#pragma once

#include <plat/base/wintypes.h>
#include <plat/com/bstr.h>
#include <plat/com/guid.h>
#include <plat/com/unknown.h>
#include <typelibs/host/map_blocks.h>

#include <cstdint>

// The MapTag layer's kind (MapLayers2::CreateLayer). It names a layer kind and is never queried.
inline constexpr IID IID_IQuorvelFramework_MapLayerHost = {0xDAF35264, 0x888E, 0x11D4, {0xA5, 0x81, 0x00, 0x10, 0x5A, 0x21, 0xC7, 0xE5}};

struct IQuorvelFramework_MapLayerSink : IUnknown {
  // event 1: the layer was attached, 2: detached, 3: a notification with `value`.
  virtual HRESULT OnLayerEvent(IUnknown* layer, LONG event, LONG value) = 0;
};

// The layer factory.
struct IQuorvelFramework_MapLayers2 : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }
  virtual HRESULT Placeholder4() { return E_NOTIMPL; }
  virtual HRESULT Placeholder5() { return E_NOTIMPL; }
  // A new layer of `kind` (kept by the host's map until it is dropped); one reference.
  virtual HRESULT CreateLayer(GUID kind, IUnknown** layer) = 0;
};

// The layer manager.
struct IQuorvelFramework_MapLayers : IUnknown {
  // code 10 after a layer was created, 5 after one was destroyed; the second argument 0.
  virtual HRESULT Notify(LONG code, LONG zero) = 0;
};

// A map layer's object interface.
struct IQuorvelFramework_MapObjects : IUnknown {
  // `arg` is an immediate value or a block's address, by code (map_blocks.h).
  virtual HRESULT Message(LONG code, intptr_t arg) = 0;
  virtual HRESULT Placeholder4() { return E_NOTIMPL; }
  virtual HRESULT AttachSink(IUnknown* sink, LONG zero1, LONG zero2) = 0;
  virtual HRESULT DetachSink(LONG zero1, LONG zero2) = 0;
};

// The command interface of an annotation object (a container of map objects).
struct IQuorvelFramework_MapLayerOwner : IUnknown {
  virtual HRESULT Message(LONG code, intptr_t arg) = 0;
};

// The annotation (display) service.
struct IQuorvelFramework_AnnotationList2 : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }
  virtual HRESULT Placeholder4() { return E_NOTIMPL; }
  virtual HRESULT Placeholder5() { return E_NOTIMPL; }
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  virtual HRESULT Placeholder7() { return E_NOTIMPL; }
  virtual HRESULT Placeholder8() { return E_NOTIMPL; }
  // 9, 10, 11: show, take off the display, redraw one object; (1, block, -1).
  virtual HRESULT ShowObject(LONG one, QvDisplayBlock* block, LONG minus_one) = 0;
  virtual HRESULT HideObject(LONG one, QvDisplayBlock* block, LONG minus_one) = 0;
  virtual HRESULT RedrawObject(LONG one, QvDisplayBlock* block, LONG minus_one) = 0;
  virtual HRESULT Placeholder12() { return E_NOTIMPL; }
  virtual HRESULT Placeholder13() { return E_NOTIMPL; }
  virtual HRESULT Placeholder14() { return E_NOTIMPL; }
  virtual HRESULT Placeholder15() { return E_NOTIMPL; }
  virtual HRESULT Placeholder16() { return E_NOTIMPL; }
  virtual HRESULT Placeholder17() { return E_NOTIMPL; }
  virtual HRESULT Placeholder18() { return E_NOTIMPL; }
  virtual HRESULT Placeholder19() { return E_NOTIMPL; }
  virtual HRESULT Placeholder20() { return E_NOTIMPL; }
  virtual HRESULT Placeholder21() { return E_NOTIMPL; }
  virtual HRESULT Placeholder22() { return E_NOTIMPL; }
  virtual HRESULT Placeholder23() { return E_NOTIMPL; }
  virtual HRESULT Placeholder24() { return E_NOTIMPL; }
  virtual HRESULT Placeholder25() { return E_NOTIMPL; }
  virtual HRESULT Placeholder26() { return E_NOTIMPL; }
  virtual HRESULT Redraw(LONG zero) = 0;
  virtual HRESULT Placeholder28() { return E_NOTIMPL; }
  virtual HRESULT Placeholder29() { return E_NOTIMPL; }
  virtual HRESULT Placeholder30() { return E_NOTIMPL; }
  virtual HRESULT Placeholder31() { return E_NOTIMPL; }
  virtual HRESULT Placeholder32() { return E_NOTIMPL; }
  virtual HRESULT Placeholder33() { return E_NOTIMPL; }
  virtual HRESULT Placeholder34() { return E_NOTIMPL; }
  // Notifications 9, 10, 12, 13.
  virtual HRESULT Notify(LONG code, intptr_t arg) = 0;
  // 36 and 42 are asked alone; 37 and 43 bracket one step (their meaning comes with the GPS marks).
  virtual HRESULT UndoState() = 0;
  virtual HRESULT BeginStep() = 0;
  virtual HRESULT Undo() = 0;
  virtual HRESULT GetUndoTip(BSTR* tip) = 0;
  virtual HRESULT Placeholder40() { return E_NOTIMPL; }
  virtual HRESULT Placeholder41() { return E_NOTIMPL; }
  virtual HRESULT RedoState() = 0;
  virtual HRESULT EndStep() = 0;
  virtual HRESULT Redo() = 0;
  virtual HRESULT GetRedoTip(BSTR* tip) = 0;
  virtual HRESULT Placeholder46() { return E_NOTIMPL; }
  virtual HRESULT Placeholder47() { return E_NOTIMPL; }
  virtual HRESULT Placeholder48() { return E_NOTIMPL; }
  virtual HRESULT Placeholder49() { return E_NOTIMPL; }
  virtual HRESULT Placeholder50() { return E_NOTIMPL; }
  virtual HRESULT Placeholder51() { return E_NOTIMPL; }
  virtual HRESULT Placeholder52() { return E_NOTIMPL; }
  virtual HRESULT Placeholder53() { return E_NOTIMPL; }
  virtual HRESULT Placeholder54() { return E_NOTIMPL; }
  // A new annotation object (a container), in the annotation list and shown. `owner` is an identity only.
  virtual HRESULT CreateObject(IUnknown** handle, IUnknown* owner) = 0;
  // Takes the annotation object out of the list; it lives on while referenced.
  virtual HRESULT RemoveObject(IUnknown* handle) = 0;
  virtual HRESULT Placeholder57() { return E_NOTIMPL; }
  virtual HRESULT Placeholder58() { return E_NOTIMPL; }
  virtual HRESULT Placeholder59() { return E_NOTIMPL; }
  virtual HRESULT DeleteItem(QvObjectBlock* block, LONG minus_one, LONG zero) = 0;
  // redraw -1 or 0.
  virtual HRESULT ClearObject(uintptr_t container, LONG minus_one, LONG redraw, LONG zero) = 0;
};

struct IQuorvelFramework_AnnotationList : IUnknown {
  // 18: centre on packed (x = a, y = b); 5: set the rotation to the double whose low and high halves are a and b.
  virtual HRESULT Message(LONG code, QvAnnotationMessage* block) = 0;
  // 5: the rotation's low and high 32-bit halves.
  virtual HRESULT Query(LONG code, int32_t out[2]) = 0;
};

struct IQuorvelFramework_MapViewSource : IUnknown {
  // 3 and 17 open and close a batch of changes; a change outside a batch completes at once.
  virtual HRESULT BeginChange(SHORT cookie, LONG view) = 0;
  virtual HRESULT SetCentre(SHORT cookie, LONG view, LONG y, LONG x) = 0;
  virtual HRESULT SetMagnification(SHORT cookie, LONG view, LONG mag, double value, LONG a, LONG b) = 0;
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  virtual HRESULT Placeholder7() { return E_NOTIMPL; }
  virtual HRESULT Placeholder8() { return E_NOTIMPL; }
  virtual HRESULT Placeholder9() { return E_NOTIMPL; }
  virtual HRESULT Placeholder10() { return E_NOTIMPL; }
  virtual HRESULT Placeholder11() { return E_NOTIMPL; }
  virtual HRESULT Placeholder12() { return E_NOTIMPL; }
  virtual HRESULT Placeholder13() { return E_NOTIMPL; }
  virtual HRESULT Placeholder14() { return E_NOTIMPL; }
  // Centres on the rectangle at the largest magnification in mag1..mag2 at which it fits.
  virtual HRESULT SetView(SHORT cookie, LONG view, LONG y1, LONG x1, LONG y2, LONG x2, LONG mag1, LONG mag2) = 0;
  virtual HRESULT Placeholder16() { return E_NOTIMPL; }
  virtual HRESULT EndChange(SHORT cookie, LONG view) = 0;
};

struct IQuorvelFramework_MapViewSource2 : IUnknown {
  virtual HRESULT GetCentre(LONG* y, LONG* x) = 0;
  // The magnification and its range (0, 31).
  virtual HRESULT GetMagnification(LONG* mag, LONG pair[2]) = 0;
  virtual HRESULT Placeholder5() { return E_NOTIMPL; }
  virtual HRESULT GetViewValue(double* value) = 0;
  virtual HRESULT Placeholder7() { return E_NOTIMPL; }
  virtual HRESULT Placeholder8() { return E_NOTIMPL; }
  // 17: GetViewValue answers the rotation in radians.
  virtual HRESULT GetViewValueKind(LONG* kind) = 0;
  virtual HRESULT Placeholder10() { return E_NOTIMPL; }
  virtual HRESULT GetViewRect(LONG* y1, LONG* x1, LONG* y2, LONG* x2) = 0;
};

struct IQuorvelFramework_HostService15 : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }
  virtual HRESULT Placeholder4() { return E_NOTIMPL; }
  virtual HRESULT Placeholder5() { return E_NOTIMPL; }
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  virtual HRESULT Placeholder7() { return E_NOTIMPL; }
  virtual HRESULT Placeholder8() { return E_NOTIMPL; }
  virtual HRESULT Placeholder9() { return E_NOTIMPL; }
  virtual HRESULT Placeholder10() { return E_NOTIMPL; }
  virtual HRESULT Placeholder11() { return E_NOTIMPL; }
  virtual HRESULT Placeholder12() { return E_NOTIMPL; }
  virtual HRESULT Placeholder13() { return E_NOTIMPL; }
  virtual HRESULT Placeholder14() { return E_NOTIMPL; }
  virtual HRESULT Placeholder15() { return E_NOTIMPL; }
  virtual HRESULT Placeholder16() { return E_NOTIMPL; }
  virtual HRESULT Placeholder17() { return E_NOTIMPL; }
  virtual HRESULT Placeholder18() { return E_NOTIMPL; }
  // The primary view's corners: top-left, top-right, bottom-right, bottom-left.
  virtual HRESULT GetViewCorners(LONG* x0, LONG* y0, LONG* x1, LONG* y1, LONG* x2, LONG* y2, LONG* x3, LONG* y3) = 0;
};

// The map's view events; the host fires only slot 4.
struct IQuorvelFramework_MapViewSink : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }
  // The map moved: the source's cookie (-1: the user) and the new centre.
  virtual HRESULT ViewChanged(SHORT source, LONG y, LONG x) = 0;
  virtual HRESULT Placeholder5() { return E_NOTIMPL; }
  virtual HRESULT Placeholder6() { return E_NOTIMPL; }
  virtual HRESULT Placeholder7() { return E_NOTIMPL; }
  virtual HRESULT Placeholder8() { return E_NOTIMPL; }
  virtual HRESULT Placeholder9() { return E_NOTIMPL; }
  virtual HRESULT Placeholder10() { return E_NOTIMPL; }
  virtual HRESULT Placeholder11() { return E_NOTIMPL; }
  virtual HRESULT Placeholder12() { return E_NOTIMPL; }
  virtual HRESULT Placeholder13() { return E_NOTIMPL; }
  virtual HRESULT Placeholder14() { return E_NOTIMPL; }
  virtual HRESULT Placeholder15() { return E_NOTIMPL; }
  virtual HRESULT Placeholder16() { return E_NOTIMPL; }
  virtual HRESULT Placeholder17() { return E_NOTIMPL; }
};

struct IQuorvelFramework_MapViewSink2 : IUnknown {
  virtual HRESULT GetObjectText(SHORT id, BSTR* text) = 0;
};

struct IQuorvelFramework_AnnotationSink : IUnknown {
  // change 1: objects deleted, 2: the selection changed.
  virtual HRESULT AnnotationsChanged(IUnknown* container, LONG change) = 0;
};

struct IQuorvelFramework_ResultHost : IUnknown {
  virtual HRESULT Placeholder3() { return E_NOTIMPL; }
  virtual HRESULT RedrawComponentLayer(SHORT cookie) = 0;
};
