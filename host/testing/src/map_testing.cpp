/*
 * Plays the user and a listening component on a map model. The User functions pan, zoom, rotate,
 * resize and click by changing the model and passing -1 along, MapTags reads back the tagged
 * objects of one container, and MapEventRecorder keeps the events it hears as lines of text. The
 * recorder's constructor advises one sink on two interfaces of the model's annotation component
 * and its destructor undoes both.
 */
#include <host/testing/map_testing.h>

#include <plat/com/connpoint.h>

#include <algorithm>

namespace host::testing {

namespace {

void centre_on(map::MapModel& model, const map::WidePoint& p) { model.change_centre(-1, p.x, p.y, true); }

class RecordingSink : public plat::ComObjectRoot,
                      public IQuorvelFramework_MapViewSink,
                      public IQuorvelFramework_AnnotationSink {
 public:
  QV_COM_MAP_BEGIN(RecordingSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViewSink, IQuorvelFramework_MapViewSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_AnnotationSink, IQuorvelFramework_AnnotationSink)
  QV_COM_MAP_END()

  HRESULT ViewChanged(SHORT source, LONG y, LONG x) override {
    // The coordinates arrive y first and are printed unsigned, so a packed value with the top bit
    // set does not read as negative: -1 prints as 4294967295.
    events.push_back("ViewChanged(" + std::to_string(source) + ", " + std::to_string(static_cast<uint32_t>(y)) + ", " +
                     std::to_string(static_cast<uint32_t>(x)) + ")");
    return S_OK;
  }
  HRESULT AnnotationsChanged(IUnknown* container, LONG change) override {
    // The pointer serves only as a number to look the container up by, so an unknown one is logged
    // as "?" and is not dereferenced here.
    map::Container* c = model ? model->container_by_word(reinterpret_cast<uintptr_t>(container)) : nullptr;
    events.push_back("AnnotationsChanged(" + (c ? "c" + std::to_string(c->number) : std::string("?")) + ", " +
                     std::to_string(change) + ")");
    return S_OK;
  }

  // Borrowed, not owned; the model must live as long as events can arrive.
  map::MapModel* model = nullptr;
  std::vector<std::string> events;
};

RecordingSink* recorder(const plat::ComPtr<IUnknown>& sink) {
  // The pointer was stored through the IQuorvelFramework_MapViewSink base, so the cast must go
  // back down the same way. The class has several bases, and another path would not fit the stored
  // address.
  return static_cast<RecordingSink*>(static_cast<IQuorvelFramework_MapViewSink*>(sink.get()));
}

}  // namespace

void UserPan(map::MapModel& model, int32_t dx, int32_t dy) {
  const map::ViewState& v = model.primary();
  // Offsets count from the middle of the view: at 800 by 600, dx 100 and dy 0 centre the map on
  // what is now under pixel (500, 300).
  centre_on(model, map::PixelToPacked(v, v.width / 2.0 + dx, v.height / 2.0 + dy));
}

void UserZoom(map::MapModel& model, int32_t magnification) { model.change_magnification(-1, magnification, true); }

void UserRotate(map::MapModel& model, double radians) { model.change_rotation(-1, radians, true); }

void UserResize(map::MapModel& model, int32_t width, int32_t height) {
  // The event comes after the resize, so a listener that reads the model finds the new size.
  model.resize(width, height);
  model.fire_view_changed(-1);
}

void UserClick(map::MapModel& model, double px, double py) {
  centre_on(model, map::PixelToPacked(model.primary(), px, py));
}

std::vector<MapTagView> MapTags(map::MapModel& model, int32_t container) {
  std::vector<MapTagView> out;
  map::Container* c = model.container(container);
  if (!c) return out;
  const std::vector<int32_t> visible = model.visible_containers();
  // Visibility belongs to the container, so all its tags get the same flag.
  const bool shown = std::find(visible.begin(), visible.end(), container) != visible.end();
  for (const map::MapObject& o : c->objects) {
    if (o.feature() != kMapTagFeatureCode) continue;
    MapTagView v;
    v.id1 = 0;
    v.id2 = o.serial;
    // A label without a value becomes an empty text instead of being skipped, which keeps later
    // labels at their index.
    for (const auto& label : o.labels) v.labels.push_back(label.value_or(""));
    v.position = o.position.value_or(lumera::PackedPoint{});
    v.selected = o.selected;
    v.visible = shown;
    out.push_back(std::move(v));
  }
  return out;
}

ULONG RefCount(IUnknown* object) {
  if (!object) return 0;
  // Release returns the count after its own decrement, so the pair changes nothing: 2 goes to 3
  // and back to 2, and 2 is returned.
  object->AddRef();
  return object->Release();
}

MapEventRecorder::MapEventRecorder(map::MapModel& model) {
  plat::ComObject<RecordingSink>* sink = nullptr;
  plat::CreateObject(&sink);
  // Set before the sink is advised, so the first event can already be matched to a container.
  sink->model = &model;
  sink_.Attach(static_cast<IQuorvelFramework_MapViewSink*>(sink));
  source_ = model.annotation_component();
  plat::com_advise(source_.get(), sink_.get(), IID_IQuorvelFramework_MapViewSink, &view_cookie_);
  plat::com_advise(source_.get(), sink_.get(), IID_IQuorvelFramework_AnnotationSink, &annotation_cookie_);
}

MapEventRecorder::~MapEventRecorder() {
  plat::com_unadvise(source_.get(), IID_IQuorvelFramework_MapViewSink, view_cookie_);
  plat::com_unadvise(source_.get(), IID_IQuorvelFramework_AnnotationSink, annotation_cookie_);
}

const std::vector<std::string>& MapEventRecorder::events() const { return recorder(sink_)->events; }

void MapEventRecorder::clear() { recorder(sink_)->events.clear(); }

}  // namespace host::testing
