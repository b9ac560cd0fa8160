// The COM faces of the host map (private to the model): annotation objects and layers, selections,
// the annotation component and the framework's map services. Each forwards to its model; once the
// model is gone every call answers E_UNEXPECTED.
#pragma once

#include <host/map/map_model.h>
#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

namespace host::map {

// An annotation object (answers IQuorvelFramework_MapLayerOwner) or a layer (answers
// IQuorvelFramework_MapObjects); both share Message in slot 3.
class MapContainerObject : public plat::ComObjectRoot,
                           public MapFace,
                           public IQuorvelFramework_MapLayerOwner,
                           public IQuorvelFramework_MapObjects {
 public:
  // Both interfaces are listed for both kinds; QueryInterfaceOverride then refuses the one that
  // does not belong to the object's kind.
  QV_COM_MAP_BEGIN(MapContainerObject)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapLayerOwner, IQuorvelFramework_MapLayerOwner)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapObjects, IQuorvelFramework_MapObjects)
  QV_COM_MAP_END()

  HRESULT QueryInterfaceOverride(REFIID iid, void** out);
  // Makes the model forget this container's number, so the release of the last reference also
  // changes the model.
  void FinalRelease();

  // One body serves both interfaces, and the model tells the kinds apart by the container's own
  // kind.
  HRESULT Message(LONG code, intptr_t arg) override;
  // The two LONG arguments are accepted and ignored, here and in DetachSink.
  HRESULT AttachSink(IUnknown* sink, LONG zero1, LONG zero2) override;
  HRESULT DetachSink(LONG zero1, LONG zero2) override;

  // Decides which interface QueryInterfaceOverride refuses. An object meant as a layer has to be
  // given its kind before anyone queries it, or it would answer as an annotation object.
  ContainerKind kind = ContainerKind::kAnnotation;
};

// The host-private interface of a selection object (it has no methods of its own).
inline constexpr IID IID_IQvMapSelection = {0x5E1EC7A0, 0x3B2D, 0x4F61, {0x9A, 0x47, 0x2C, 0x80, 0x61, 0x0D, 0xE4, 0x19}};
// Its pointer value serves as the selection's identity: the layer messages look it up in a table
// and do not call through it.
struct IQvMapSelection : IUnknown {};

// Carries only the model and a number. The list of selected objects is kept in the model under
// that number and is forgotten when the last reference goes.
class MapSelectionObject : public plat::ComObjectRoot, public MapFace, public IQvMapSelection {
 public:
  QV_COM_MAP_BEGIN(MapSelectionObject)
  QV_COM_ENTRY(IID_IQvMapSelection, IQvMapSelection)
  QV_COM_MAP_END()
  void FinalRelease();
};

// One object serves the component sink and both annotation lists, and offers two connection
// points. The sink methods need no model, while the list methods check for it on each call.
class AnnotationComponent : public plat::ComObjectRoot,
                            public MapFace,
                            public IQuorvelFramework_ComponentSink,
                            public IQuorvelFramework_AnnotationList2,
                            public IQuorvelFramework_AnnotationList,
                            public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(AnnotationComponent)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink, IQuorvelFramework_ComponentSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_AnnotationList2, IQuorvelFramework_AnnotationList2)
  QV_COM_ENTRY(IID_IQuorvelFramework_AnnotationList, IQuorvelFramework_AnnotationList)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()

  plat::ConnectionPoint annotation_events{this, IID_IQuorvelFramework_AnnotationSink};
  // Sinks advised here are dropped in FinalRelease, as are those of annotation_events.
  plat::ConnectionPoint view_events{this, IID_IQuorvelFramework_MapViewSink};
  void FinalRelease();

  // ComponentSink: the map's annotation component is never connected; every call answers S_OK.
  HRESULT SetCookie(SHORT) override { return S_OK; }
  // The argument is not kept, so connecting creates no reference that Disconnect would have to
  // release.
  HRESULT Connect(IUnknown*) override { return S_OK; }
  HRESULT Start() override { return S_OK; }
  HRESULT QueryFlag(SHORT* result) override;
  HRESULT Disconnect() override { return S_OK; }
  HRESULT Stop() override { return S_OK; }
  HRESULT ComponentAdded(SHORT) override { return S_OK; }
  HRESULT ComponentRemoved(SHORT) override { return S_OK; }
  HRESULT Idle() override { return S_OK; }
  // Shares its name with the AnnotationList2 method below; the second parameter tells them apart.
  // A void* lands here and is ignored, an intptr_t reaches the one that checks the code and logs.
  HRESULT Notify(LONG, void*) override { return S_OK; }

  // AnnotationList2
  HRESULT ShowObject(LONG one, QvDisplayBlock* block, LONG minus_one) override;
  // Show, hide and redraw go through display(), so they accept and refuse the same blocks.
  HRESULT HideObject(LONG one, QvDisplayBlock* block, LONG minus_one) override;
  HRESULT RedrawObject(LONG one, QvDisplayBlock* block, LONG minus_one) override;
  HRESULT Redraw(LONG zero) override;
  HRESULT Notify(LONG code, intptr_t arg) override;
  // Answers S_OK when there is a step to undo and S_FALSE when there is none; RedoState does the
  // same for redo.
  HRESULT UndoState() override;
  HRESULT BeginStep() override;
  HRESULT Undo() override;
  HRESULT GetUndoTip(BSTR* tip) override;
  HRESULT RedoState() override;
  HRESULT EndStep() override;
  HRESULT Redo() override;
  HRESULT GetRedoTip(BSTR* tip) override;
  // On return *handle identifies the new annotation object; the same pointer is what RemoveObject
  // and the container fields of the blocks expect.
  HRESULT CreateObject(IUnknown** handle, IUnknown* owner) override;
  HRESULT RemoveObject(IUnknown* handle) override;
  HRESULT DeleteItem(QvObjectBlock* block, LONG minus_one, LONG zero) override;
  // Takes the container word directly, not in a block. It empties the container but keeps it
  // registered, and the last three arguments are only logged.
  HRESULT ClearObject(uintptr_t container, LONG minus_one, LONG redraw, LONG zero) override;
  // AnnotationList
  HRESULT Message(LONG code, QvAnnotationMessage* block) override;
  // An array parameter is really a pointer, so the compiler does not enforce the size: the caller
  // must supply room for two values.
  HRESULT Query(LONG code, int32_t out[2]) override;

 private:
  // Common body of ShowObject, HideObject and RedrawObject; what is the method name written to the
  // log.
  HRESULT display(const char* what, LONG one, QvDisplayBlock* block, LONG minus_one);
  // Logs the name with empty parentheses and answers S_OK, or E_UNEXPECTED without a model.
  HRESULT plain(const char* what);
};

// One object answers all six interfaces, so a client can query from the view source to the layer
// or result interfaces and stay on the same map.
class MapServices : public plat::ComObjectRoot,
                    public MapFace,
                    public IQuorvelFramework_MapViewSource,
                    public IQuorvelFramework_MapViewSource2,
                    public IQuorvelFramework_HostService15,
                    public IQuorvelFramework_MapLayers2,
                    public IQuorvelFramework_MapLayers,
                    public IQuorvelFramework_ResultHost {
 public:
  QV_COM_MAP_BEGIN(MapServices)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViewSource, IQuorvelFramework_MapViewSource)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViewSource2, IQuorvelFramework_MapViewSource2)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService15, IQuorvelFramework_HostService15)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapLayers2, IQuorvelFramework_MapLayers2)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapLayers, IQuorvelFramework_MapLayers)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultHost, IQuorvelFramework_ResultHost)
  QV_COM_MAP_END()

  // MapViewSource
  HRESULT BeginChange(SHORT cookie, LONG view) override;
  // Mind the argument order: y comes before x here and in SetView, GetCentre and GetViewRect,
  // whereas GetViewCorners takes x first.
  HRESULT SetCentre(SHORT cookie, LONG view, LONG y, LONG x) override;
  HRESULT SetMagnification(SHORT cookie, LONG view, LONG mag, double value, LONG a, LONG b) override;
  HRESULT SetView(SHORT cookie, LONG view, LONG y1, LONG x1, LONG y2, LONG x2, LONG mag1, LONG mag2) override;
  HRESULT EndChange(SHORT cookie, LONG view) override;
  // MapViewSource2
  HRESULT GetCentre(LONG* y, LONG* x) override;
  HRESULT GetMagnification(LONG* mag, LONG pair[2]) override;
  HRESULT GetViewValue(double* value) override;
  HRESULT GetViewValueKind(LONG* kind) override;
  HRESULT GetViewRect(LONG* y1, LONG* x1, LONG* y2, LONG* x2) override;
  // HostService15
  HRESULT GetViewCorners(LONG* x0, LONG* y0, LONG* x1, LONG* y1, LONG* x2, LONG* y2, LONG* x3, LONG* y3) override;
  // MapLayers2, MapLayers
  HRESULT CreateLayer(GUID kind, IUnknown** layer) override;
  // This Notify takes a LONG as its second argument and is unrelated to the two on
  // AnnotationComponent.
  HRESULT Notify(LONG code, LONG zero) override;
  // ResultHost
  HRESULT RedrawComponentLayer(SHORT cookie) override;
};

}  // namespace host::map
