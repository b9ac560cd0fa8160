// The map-pane tree over the host's map: the walk (entries, windows, views), the split with its clamped
// fraction, message 46, the GPS event sinks of the map window, and the host notifications the map
// raises (19, 20, 21, 25, 33) to the connected components.
#include <host/framework.h>
#include <host/map/map_model.h>
#include <host/map/map_panes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using host::map::MapPanes;
using host::map::MapWindowFace;

// A component that keeps the notifications it hears.
class Listener : public plat::ComObjectRoot, public IQuorvelFramework_ComponentSink {
 public:
  QV_COM_MAP_BEGIN(Listener)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentSink, IQuorvelFramework_ComponentSink)
  QV_COM_MAP_END()
  HRESULT SetCookie(SHORT) override { return S_OK; }
  HRESULT Connect(IUnknown*) override { return S_OK; }
  HRESULT Start() override { return S_OK; }
  HRESULT QueryFlag(SHORT*) override { return S_OK; }
  HRESULT Disconnect() override { return S_OK; }
  HRESULT Stop() override { return S_OK; }
  HRESULT ComponentAdded(SHORT) override { return S_OK; }
  HRESULT ComponentRemoved(SHORT) override { return S_OK; }
  HRESULT Idle() override { return S_OK; }
  // The data pointer is kept raw, with no reference taken, so heard serves to compare identities
  // and order, not to call through.
  HRESULT Notify(LONG id, void* data) override {
    heard.push_back({id, data});
    return S_OK;
  }
  std::vector<std::pair<LONG, void*>> heard;
};

// A GPS event sink that keeps what the map window tells it.
class EventSink : public plat::ComObjectRoot, public IQuorvelFramework_GpsEventSink {
 public:
  QV_COM_MAP_BEGIN(EventSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_GpsEventSink, IQuorvelFramework_GpsEventSink)
  QV_COM_MAP_END()
  HRESULT Reserved3() override { return S_OK; }
  // The three vectors grow together, so one index describes one event. A null flags pointer counts
  // as no magnification change.
  HRESULT Notify(IUnknown* source, LONG code, BYTE* flags) override {
    sources.push_back(source);
    codes.push_back(code);
    magnification.push_back(flags && (*flags & kGpsEventMagnificationChanged));
    return S_OK;
  }
  std::vector<IUnknown*> sources;
  std::vector<LONG> codes;
  std::vector<bool> magnification;
};

// Holds one COM object for the length of a scope. The destructor gives back one reference, so
// nothing else may release p on the holder's behalf, and a holder must not be copied, since both
// copies would release the same p.
template <typename T>
struct Owned {
  Owned() { plat::CreateObject(&p); }
  ~Owned() { p->Release(); }
  T* operator->() const { return p; }
  plat::ComObject<T>* p = nullptr;
};

// Works on a window or a pane set alike, since both answer the views interface; the object passed
// must answer it, as v is used unchecked. A lookup that finds nothing gives S_FALSE, which is a
// success code, so callers that care read hr instead of testing for failure.
plat::ComPtr<IUnknown> View(IUnknown* views, const char* name, bool create, HRESULT* hr = nullptr) {
  plat::ComPtr<IQuorvelFramework_MapViews> v;
  views->QueryInterface(IID_IQuorvelFramework_MapViews, v.put_void());
  plat::ComPtr<IUnknown> out;
  Bstr text(name);
  HRESULT r = create ? v->CreateView(text, out.put()) : v->FindView(text, out.put());
  if (hr) *hr = r;
  return out;
}

// Returns 0 for a null view or one without the info interface, so 0 reads as "no descriptor" in
// the tests.
LONG Descriptor(IUnknown* view) {
  plat::ComPtr<IQuorvelFramework_MapViewInfo> info;
  if (!view || FAILED(view->QueryInterface(IID_IQuorvelFramework_MapViewInfo, info.put_void()))) return 0;
  LONG d = 0;
  info->GetDescriptor(&d);
  return d;
}

// The record carries the offset with its sign turned: k = 3 is sent as -3 and, with Primary at 16,
// puts the view at 19. The callers can so think in plain "Primary plus k".
HRESULT Message46(IUnknown* view, LONG k) {
  plat::ComPtr<IQuorvelFramework_MapPane4> pane4;
  view->QueryInterface(IID_IQuorvelFramework_MapPane4, pane4.put_void());
  MapMessageRecord record{0, -k, 0, 0};
  return pane4->Message(kMapMessageRelativeMagnification, &record);
}

class MapPanesTest : public ::testing::Test {
 protected:
  // Declared first because tree, panes and split all point into it, and members are initialised in
  // declaration order.
  host::map::MapModel model;
  MapPanes& tree = model.panes();
  IQuorvelFramework_MapPane* panes = static_cast<IQuorvelFramework_MapPane*>(&tree);
  IQuorvelFramework_MapPane2* split = static_cast<IQuorvelFramework_MapPane2*>(&tree);
};

TEST_F(MapPanesTest, TheWalkEntriesWindowsAndViews) {
  LONG n = 0;
  ASSERT_EQ(panes->GetEntryCount(&n), S_OK);
  ASSERT_EQ(n, 3);
  // The order is part of what is checked: the layers come first, then the two pane sets, and the
  // code below relies on sets[1] and sets[2] being those sets.
  const IID kinds[] = {IID_IQuorvelFramework_MapLayers, IID_IQuorvelFramework_MapPaneSet,
                       IID_IQuorvelFramework_MapPaneSet2};
  plat::ComPtr<IUnknown> sets[3];
  for (LONG i = 0; i < 3; ++i) {
    IID iid{};
    ASSERT_EQ(panes->GetEntry(i, &iid, sets[i].put()), S_OK);
    EXPECT_TRUE(IsEqualGUID(iid, kinds[i])) << i;
  }
  IID iid{};
  plat::ComPtr<IUnknown> none;
  // The index runs from 0 to count - 1, so 3 is the first one refused.
  EXPECT_EQ(panes->GetEntry(3, &iid, none.put()), E_INVALIDARG);
  EXPECT_EQ(panes->GetEntry(0, nullptr, none.put()), E_POINTER);
  // The layers entry is the model's own services object, compared by address.
  EXPECT_EQ(sets[0].get(), model.services());

  // The map window: the panes' window 0 and the set's window 0, of the map window kind; then the second
  // set's window.
  ASSERT_EQ(panes->GetWindowCount(&n), S_OK);
  EXPECT_EQ(n, 2);
  GUID kind{};
  plat::ComPtr<IUnknown> window;
  ASSERT_EQ(panes->GetWindow(0, &kind, window.put()), S_OK);
  EXPECT_TRUE(IsEqualGUID(kind, kMapWindowKindPrimary));
  plat::ComPtr<IQuorvelFramework_MapPane5> set5;
  ASSERT_EQ(sets[1]->QueryInterface(IID_IQuorvelFramework_MapPane5, set5.put_void()), S_OK);
  plat::ComPtr<IUnknown> same;
  ASSERT_EQ(set5->GetWindow(0, same.put()), S_OK);
  EXPECT_EQ(same.get(), window.get());
  EXPECT_EQ(set5->GetWindow(1, same.put()), E_INVALIDARG);
  plat::ComPtr<IQuorvelFramework_MapPane5> second5;
  ASSERT_EQ(sets[2]->QueryInterface(IID_IQuorvelFramework_MapPane5, second5.put_void()), S_OK);
  ASSERT_EQ(second5->GetWindowCount(&n), S_OK);
  EXPECT_EQ(n, 1);
  plat::ComPtr<IUnknown> secondWindow;
  ASSERT_EQ(panes->GetWindow(1, &kind, secondWindow.put()), S_OK);
  // Window 0 reports a window kind, while the second set's window reports the interface id of its
  // set.
  EXPECT_TRUE(IsEqualGUID(kind, IID_IQuorvelFramework_MapPaneSet2));
  ASSERT_EQ(second5->GetWindow(0, same.put()), S_OK);
  EXPECT_EQ(same.get(), secondWindow.get());
  EXPECT_EQ(panes->GetWindow(2, &kind, same.put()), E_INVALIDARG);

  // Views: the window and the first set show the model's views; the second set has its own.
  HRESULT hr = S_OK;
  // Looked up without creating, which shows that Primary exists before anyone asks for it.
  plat::ComPtr<IUnknown> primary = View(window.get(), "Primary", false);
  ASSERT_TRUE(primary);
  EXPECT_EQ(View(sets[1].get(), "Primary", false).get(), primary.get());
  EXPECT_FALSE(View(window.get(), "Secondary", false, &hr));
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_FALSE(View(sets[2].get(), "Primary", false, &hr));
  EXPECT_EQ(hr, S_FALSE);
  // Created through the first set, then found in the model and through the window: the three share
  // one list of views.
  plat::ComPtr<IUnknown> secondary = View(sets[1].get(), "Secondary", true);
  ASSERT_TRUE(secondary);
  EXPECT_NE(model.find_view("Secondary"), nullptr);
  EXPECT_EQ(View(window.get(), "Secondary", false).get(), secondary.get());
  // The same name in the second set makes a different object, because names are looked up per
  // list. The second set's window then finds this one and not the model's.
  plat::ComPtr<IUnknown> other = View(sets[2].get(), "Secondary", true);
  ASSERT_TRUE(other);
  EXPECT_NE(other.get(), secondary.get());
  EXPECT_EQ(View(secondWindow.get(), "Secondary", false).get(), other.get());
  const LONG d1 = Descriptor(primary.get()), d2 = Descriptor(secondary.get()), d3 = Descriptor(other.get());
  EXPECT_NE(d1, 0);
  EXPECT_NE(d1, d2);
  EXPECT_NE(d2, d3);
  // Asking to create a name that is already there must not hand out a new descriptor, since a
  // split refers to its second view by that number.
  EXPECT_EQ(Descriptor(View(window.get(), "Secondary", true).get()), d2) << "a view keeps its descriptor";
  View(window.get(), "", true, &hr);
  EXPECT_EQ(hr, E_INVALIDARG);
}

TEST_F(MapPanesTest, SplitClampsItsFractionAndNamesTheSecondView) {
  plat::ComPtr<IUnknown> window;
  GUID kind{};
  panes->GetWindow(0, &kind, window.put());
  const LONG d = Descriptor(View(window.get(), "Secondary", true).get());
  // The limits travel in the record, here 0.01 and 0.75. A fraction of 0.0 is raised to 0.01 and
  // 1.5 is lowered to 0.75, while values inside the range or exactly on a limit pass unchanged.
  const struct {
    double fraction;
    double expected;
  } cases[] = {{0.4, 0.4}, {0.0, 0.01}, {1.5, 0.75}, {0.01, 0.01}, {0.75, 0.75}};
  for (const auto& c : cases) {
    MapSplitRecord record{7, d, c.fraction, 0.01, 0.75};
    // There is no Unsplit between the cases, so splitting again while already split is accepted
    // and replaces the fraction.
    ASSERT_EQ(split->Split(&record), S_OK);
    EXPECT_TRUE(model.split());
    EXPECT_DOUBLE_EQ(model.split_fraction(), c.expected) << c.fraction;
  }
  SHORT is = 0;
  ASSERT_EQ(split->IsSplit(&is), S_OK);
  EXPECT_EQ(is, 1);
  LONG second = 0;
  ASSERT_EQ(split->GetSecondView(&second), S_OK);
  EXPECT_EQ(second, d);
  // Refused: another kind, an unknown descriptor, a fraction that is not a number, no record.
  MapSplitRecord bad{6, d, 0.5, 0.01, 0.75};
  EXPECT_EQ(split->Split(&bad), E_INVALIDARG);
  bad = {7, d + 100, 0.5, 0.01, 0.75};
  EXPECT_EQ(split->Split(&bad), E_INVALIDARG);
  bad = {7, Descriptor(View(window.get(), "Primary", false).get()), 0.5, 0.01, 0.75};
  EXPECT_EQ(split->Split(&bad), E_INVALIDARG) << "the Primary view is not a second view";
  bad = {7, d, NAN, 0.01, 0.75};
  EXPECT_EQ(split->Split(&bad), E_INVALIDARG);
  EXPECT_EQ(split->Split(nullptr), E_POINTER);
  // The refused records left the split alone: 0.75 is from the last accepted case, and a stray
  // write from a bad record would show up as 0.5 or NaN.
  EXPECT_DOUBLE_EQ(model.split_fraction(), 0.75);
  ASSERT_EQ(split->Unsplit(), S_OK);
  EXPECT_FALSE(model.split());
  split->IsSplit(&is);
  EXPECT_EQ(is, 0);
  // Without a split the second view is reported as 0, the same value Descriptor gives for no view.
  split->GetSecondView(&second);
  EXPECT_EQ(second, 0);
}

TEST_F(MapPanesTest, MessageFortySixSetsTheViewRelativeToPrimary) {
  plat::ComPtr<IUnknown> window;
  GUID kind{};
  panes->GetWindow(0, &kind, window.put());
  plat::ComPtr<IUnknown> secondary = View(window.get(), "Secondary", true);
  model.primary().magnification = 16;
  // The result is Primary's 16 plus k, held within 0 to 31: 16 + 40 = 56 becomes 31, and 16 - 40 =
  // -24 becomes 0.
  const struct {
    LONG k;
    int32_t expected;
  } cases[] = {{3, 19}, {-3, 13}, {0, 16}, {40, 31}, {-40, 0}};
  // The cases run on the same view without a reset, which shows that the sum starts from Primary
  // and not from the view's last value: after 19, k = -3 gives 13 rather than 16.
  for (const auto& c : cases) {
    ASSERT_EQ(Message46(secondary.get(), c.k), S_OK);
    EXPECT_EQ(model.find_view("Secondary")->magnification, c.expected) << c.k;
  }
  EXPECT_EQ(model.primary().magnification, 16);
  plat::ComPtr<IQuorvelFramework_MapPane4> pane4;
  secondary->QueryInterface(IID_IQuorvelFramework_MapPane4, pane4.put_void());
  MapMessageRecord record{};
  // The record is valid here, so it is the message number alone that is refused; the next call has
  // the right number and no record.
  EXPECT_EQ(pane4->Message(45, &record), E_INVALIDARG);
  EXPECT_EQ(pane4->Message(kMapMessageRelativeMagnification, nullptr), E_POINTER);
}

TEST_F(MapPanesTest, TheMapWindowTellsItsSinksWhenAViewChanges) {
  MapWindowFace* window = tree.map_window();
  Owned<EventSink> sink;
  DWORD cookie = 0;
  // The sink is passed by its controlling unknown, and the cookie returned is what ends the
  // connection later.
  ASSERT_EQ(plat::com_advise(window->unknown(), sink.p->GetControllingUnknown(), IID_IQuorvelFramework_GpsEventSink,
                             &cookie),
            S_OK);
  EXPECT_EQ(window->advise_count(), 1u);
  model.change_magnification(-1, 18, true);
  model.change_centre(-1, 0x80001000, 0x80001000, true);
  // Creating the view tells the sink nothing: the four events counted below come from the two
  // model changes and the two messages.
  plat::ComPtr<IUnknown> secondary = View(window->unknown(), "Secondary", true);
  Message46(secondary.get(), 2);  // 18 + 2: changed
  Message46(secondary.get(), 2);  // unchanged
  ASSERT_EQ(sink->codes.size(), 4u);
  EXPECT_EQ(sink->sources[0], window->unknown());
  EXPECT_EQ(sink->codes[0], host::map::kMapViewChanged);
  // One flag for each event: magnification changed, centre only, 18 to 20, then 20 to 20. The
  // repeated message still raises an event, but with the magnification flag clear.
  EXPECT_EQ(sink->magnification, (std::vector<bool>{true, false, true, false}));
  ASSERT_EQ(plat::com_unadvise(window->unknown(), IID_IQuorvelFramework_GpsEventSink, cookie), S_OK);
  // A real change of magnification, from 18 to 10, so a sink still connected would have heard it.
  model.change_magnification(-1, 10, true);
  EXPECT_EQ(sink->codes.size(), 4u);
  EXPECT_EQ(window->advise_count(), 0u);
}

TEST(MapPanesModel, FacesOutlivingTheModelAnswerUnexpected) {
  // Declared outside the block so that these references outlive the model, which is destroyed at
  // the closing brace.
  plat::ComPtr<IUnknown> tree, window, view;
  {
    host::map::MapModel model;
    tree = model.map_panes();
    GUID kind{};
    static_cast<IQuorvelFramework_MapPane*>(&model.panes())->GetWindow(0, &kind, window.put());
    view = View(window.get(), "Primary", false);
  }
  plat::ComPtr<IQuorvelFramework_MapPane> panes;
  ASSERT_EQ(tree->QueryInterface(IID_IQuorvelFramework_MapPane, panes.put_void()), S_OK);
  // Starts at 5 so that the 0 below proves the failing call cleared its output.
  LONG n = 5;
  EXPECT_EQ(panes->GetEntryCount(&n), E_UNEXPECTED);
  EXPECT_EQ(n, 0);
  HRESULT hr = S_OK;
  EXPECT_FALSE(View(window.get(), "Primary", false, &hr));
  EXPECT_EQ(hr, E_UNEXPECTED);
  plat::ComPtr<IQuorvelFramework_MapViewInfo> info;
  // QueryInterface still works on a face whose model is gone; it is the calls that need the model
  // that answer E_UNEXPECTED.
  view->QueryInterface(IID_IQuorvelFramework_MapViewInfo, info.put_void());
  EXPECT_EQ(info->GetDescriptor(&n), E_UNEXPECTED);
  EXPECT_EQ(Message46(view.get(), 1), E_UNEXPECTED);
}

// The host: the framework answers both map-pane services, and every connected component hears what
// the map raises.
TEST(MapPanesHost, NotificationsReachTheConnectedComponents) {
  host::Host h;
  for (const IID& iid : host::map::MapModel::map_pane_services()) {
    plat::ComPtr<IUnknown> p;
    ASSERT_EQ(h.framework_unknown()->QueryInterface(iid, p.put_void()), S_OK);
    // COM objects are compared by their IUnknown, since pointers to two interfaces of one object
    // may differ.
    plat::ComPtr<IUnknown> identity;
    p->QueryInterface(IID_IUnknown, identity.put_void());
    EXPECT_EQ(identity.get(), h.map().map_panes());
  }
  Owned<Listener> listener;
  host::ComponentEntry e;
  e.component = listener.p->GetControllingUnknown();
  e.prog_id = "Quorvel.Test.Listener.1";
  // Set by hand, as the entry is added directly and the test makes no Connect call.
  e.connected = true;
  h.framework().add_entry(std::move(e));

  host::map::MapModel& map = h.map();
  map.change_centre(-1, 0x80002000, 0x80002000, true);  // no magnification change: no 33
  map.change_magnification(-1, 12, true);
  MapWindowFace* added = map.panes().add_window(kMapWindowKindOther);
  // Taken before the window is removed; afterwards only the pointer's value is needed, for the
  // second removal and the expected list.
  IUnknown* addedUnknown = added->unknown();
  EXPECT_FALSE(map.panes().remove_window(map.panes().map_window()->unknown())) << "the map's own window stays";
  EXPECT_TRUE(map.panes().remove_window(addedUnknown));
  EXPECT_FALSE(map.panes().remove_window(addedUnknown));
  plat::ComPtr<IUnknown> secondary = View(map.panes().map_window()->unknown(), "Secondary", true);
  MapSplitRecord record{7, Descriptor(secondary.get()), 0.3, 0.01, 0.75};
  auto* split = static_cast<IQuorvelFramework_MapPane2*>(&map.panes());
  split->Split(&record);
  split->Split(&record);  // the same second view: no second 25
  // The order is that of the calls above. The missing entries matter as much: the centre change,
  // the two refused removals, the creation of the view and the repeated split add nothing.
  const std::vector<std::pair<LONG, void*>> expected = {
      {33, nullptr}, {20, addedUnknown}, {21, addedUnknown}, {25, secondary.get()}};
  EXPECT_EQ(listener->heard, expected);
  // The listener is declared after the host and so is destroyed before it. Emptying the entries
  // here leaves the framework with no entry for a component that is gone.
  h.framework().entries().clear();
}

}  // namespace
