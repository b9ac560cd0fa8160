// The host's search script and choice list, and the executor's answers from the script: parse outcomes,
// several places offered for a choice and narrowed to an area, failures, aborts and field texts.
#include <host/search/item_list.h>
#include <host/search/search_script.h>
#include <host/search/search_services.h>

#include <plat/com/bstr.h>
#include <plat/win/dialog.h>

#include <gtest/gtest.h>

namespace host::search {
namespace {

// Runs script texts through the parser, then through the search services that answer queries from
// the parsed entries. The parser tests read entries straight from a SearchScript. The fixture
// parses this text anew for each test, gives the script to the services by pointer, and takes a
// query through ParseQuery, RunQuery, the result set and its field texts. Small sink classes play
// the component's side of choice lists and progress reports. Many checks expect a final Release to
// return 0, so a leaked reference fails the test. The region and latitude/longitude tests work
// without a script.
constexpr char kScript[] =
    "# places\n"
    "search Springfield\n"
    "execute 4\n"
    "matched Springfield\n"
    "result Springfield\n"
    "  region IL\n  country US\n  point 39.8 -89.6\n  field 32 Sangamon\n"
    "result Springfield\n"
    "  region MA\n  country US\n  point 42.1 -72.6\n  zip 01101\n"
    "\n"
    "search Springfield, S\nparse 4\nmessage USIL,USMA\nregion-index 1\nneeds-map-area\nneeds-route\nhint 11\n"
    "search broken\nfail The index is damaged.\n"
    "search stopped\nabort 1\nresult a\n point 1 1\nresult b\n point 2 2\n"
    "search moved\nexecute 1\nresult a\n point 1 1\nafter-choice\nexecute 0\nresult b\n point 5 5\n"
    "keywords Pizza\ncodes 12,13\nkeys pizza\n";

// Five search entries are counted; the keywords block is not one of them. Find trims the text and
// ignores case, so "  SPRINGFIELD " reaches the first entry, whose two result statements became
// two records.
TEST(SearchScript, ReadsEntriesAndRefusesWithTheLine) {
  SearchScript script;
  std::string error;
  ASSERT_TRUE(script.Parse(kScript, &error)) << error;
  EXPECT_EQ(script.size(), 5u);
  auto e = script.Find("  SPRINGFIELD ");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->first.executionCode, 4);
  ASSERT_EQ(e->first.records.size(), 2u);
  EXPECT_EQ(e->first.records[0].fields.at(32), "Sangamon");
  EXPECT_EQ(e->first.records[1].zips, std::vector<std::string>{"01101"});
  auto r = script.Find("springfield, s");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->parseCode, 4);
  EXPECT_EQ(r->message, "USIL,USMA");
  EXPECT_EQ(r->regionIndex, 1);
  EXPECT_TRUE(r->needsMapArea && r->needsRoute);
  EXPECT_EQ(r->hint, 11);
  ASSERT_NE(script.FindKeywords("pizza"), nullptr);
  EXPECT_EQ(script.FindKeywords("pizza")->codes, "12,13");
  EXPECT_EQ(script.Find("nowhere"), nullptr);

  // The whole message is compared, line number included. Statements depend on their place: kind
  // and region are known after a result, yet unknown directly after search. 99999999999999 does
  // not fit 32 bits and must still end in the range message.
  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"result x\n", "line 1: result outside a search entry"},
      {"search a\nhint 27\n", "line 2: hint takes 0 to 26"},
      {"search a\nexecute 6\n", "line 2: execute takes 0 to 5"},
      {"search a\nresult b\npoint 91 0\n", "line 3: point takes a latitude and a longitude"},
      {"search a\nresult b\nrect 1 2 3\n", "line 3: rect takes two latitude and longitude pairs"},
      {"search a\nresult b\nfield 100 x\n", "line 3: field takes 0 to 99 and a text"},
      {"search a\nresult b\nkind 4\n", "line 3: kind takes 0 to 3"},
      {"search a\nkind 1\n", "line 2: unknown statement kind"},
      {"search a\nregion x\n", "line 2: unknown statement region"},
      {"search a\nabort 99999999999999\n", "line 2: abort takes 0 to 10000"},
      {"codes 1\n", "line 1: codes before keywords"},
      {"search a\nafter-choice\nafter-choice\n", "line 3: a second after-choice"},
      {"search\n", "line 1: search without a text"},
      // Bytes that are no printable text are escaped.
      {"search a\n\x01\x9B\"\\ x\n", "line 2: unknown statement \\x01\\x9B\\x22\\x5C"},
      {"search a\ncodes\xFF 1\n", "line 2: unknown statement codes\\xFF"},
      {"\x1B[2J 1\n", "line 1: \\x1B[2J outside a search entry"},
  };
  for (const Bad& b : bad) {
    // A new script for each text, so that no entry read from one row can supply what a later row
    // is meant to lack.
    SearchScript refused;
    EXPECT_FALSE(refused.Parse(b.text, &error)) << b.text;
    EXPECT_EQ(error, b.error) << b.text;
  }
  // "search " and 5000 letters make 5007 bytes, past the limit of 4096. This goes to the script
  // filled above, so that the check on springfield can tell whether a refusal loses earlier
  // entries.
  EXPECT_FALSE(script.Parse("search " + std::string(5000, 'x') + "\n", &error));
  EXPECT_EQ(error, "line 1: longer than 4096 bytes");
  EXPECT_NE(script.Find("springfield"), nullptr);  // a refused text keeps what was read before
  EXPECT_FALSE(script.Load("/nonexistent/script", &error));
  EXPECT_EQ(error, "/nonexistent/script: cannot be opened");
}

// The component's side of a choice list: rows to read.
class Rows : public plat::ComObjectRoot, public IQuorvelFramework_ItemListSink {
 public:
  QV_COM_MAP_BEGIN(Rows)
  QV_COM_ENTRY(IID_IQuorvelFramework_ItemListSink, IQuorvelFramework_ItemListSink)
  QV_COM_MAP_END()
  HRESULT GetCount(LONG* count) override { return *count = static_cast<LONG>(rows.size()), S_OK; }
  // Row 1 alone answers -1, COM's true for a SHORT flag, and the list has to report it as marked.
  // The text is a new BSTR that the caller frees. The index must lie below GetCount.
  HRESULT GetItem(LONG i, BSTR* text, SHORT* selected) override {
    *text = plat::bstr_from_cp1252(rows[static_cast<size_t>(i)]);
    *selected = i == 1 ? -1 : 0;
    return S_OK;
  }
  HRESULT Method5() override { return S_OK; }
  std::vector<std::string> rows{"one", "two", "three"};
};

TEST(ItemListService, ReadsRowsAndAnswersFromTheResponder) {
  plat::ComObject<ItemListService>* list = nullptr;
  plat::ComObject<Rows>* rows = nullptr;
  ASSERT_EQ(plat::CreateObject(&list), S_OK);
  ASSERT_EQ(plat::CreateObject(&rows), S_OK);
  LONG answer = 0, count = -1, row = -1;
  // Without a responder the list is cancelled.
  ASSERT_EQ(list->Show(Bstr("Find"), Bstr("Choose"), 0x11, rows, &answer), S_OK);
  // The answer started at 0, so IDCANCEL was written by Show. A cancelled list is still a
  // successful call.
  EXPECT_EQ(answer, IDCANCEL);
  list->GetSelectedCount(&count);
  EXPECT_EQ(count, 0);
  // Presses OK on the last row: three rows give index 3 - 1 = 2. That differs from the marked row
  // 1, so the selection read back below cannot be the preselection.
  list->SetResponder([](const ChoiceShown& shown) {
    ChoiceAnswer a;
    a.button = IDOK;
    a.rows = {static_cast<LONG>(shown.rows.size()) - 1};
    return a;
  });
  ASSERT_EQ(list->Show(Bstr("Find"), Bstr("Choose"), 3, rows, &answer), S_OK);
  EXPECT_EQ(answer, IDOK);
  // The cancelled call was recorded too, which makes the call with the responder entry 1.
  ASSERT_EQ(list->shown().size(), 2u);
  EXPECT_EQ(list->shown()[1].rows, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(list->shown()[1].marked, std::vector<LONG>{1});
  EXPECT_EQ(list->shown()[1].style, 3);
  list->GetSelectedCount(&count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list->GetSelectedRow(0, &row), S_OK);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(list->GetSelectedRow(1, &row), E_INVALIDARG);
  // Close empties the selection left by the last Show, so the count falls from 1 to 0.
  list->Close();
  list->GetSelectedCount(&count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list->Show(nullptr, nullptr, 0, nullptr, &answer), E_POINTER);
  // The rows are released before the list: a count of 0 here shows that the list kept no reference
  // to its row source.
  EXPECT_EQ(rows->Release(), 0u);
  EXPECT_EQ(list->Release(), 0u);
}

// A progress sink that stops after a number of calls.
class StopAfter : public plat::ComObjectRoot, public IQuorvelFramework_ProgressSink {
 public:
  QV_COM_MAP_BEGIN(StopAfter)
  QV_COM_ENTRY(IID_IQuorvelFramework_ProgressSink, IQuorvelFramework_ProgressSink)
  QV_COM_MAP_END()
  HRESULT Begin(LONG) override { return S_OK; }
  HRESULT SetFlags(SHORT, SHORT, SHORT) override { return S_OK; }
  HRESULT End() override { return S_OK; }
  // The count rises before the comparison, so the stopping call is included: with stopAt at 1 the
  // first call already clears go.
  HRESULT Progress(LONG, LONG, LONG, LONG, double, LONG* go) override {
    *go = ++calls >= stopAt ? 0 : 1;
    return S_OK;
  }
  int calls = 0;
  int stopAt = 1000;
};

class ScriptedServices : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(script_.Parse(kScript, &error)) << error;
    ASSERT_EQ(plat::CreateObject(&services_), S_OK);
    // The services get the address of a fixture member. TearDown releases them before that member
    // is destroyed.
    services_->SetScript(&script_);
  }
  void TearDown() override { EXPECT_EQ(services_->Release(), 0u); }

  // The caller owns the returned query and must release it. Of the other outputs only the parse
  // code is passed on; the message is a BSTR handed to the caller and is freed here.
  IUnknown* Parse(const std::string& text, LONG* code) {
    IUnknown* query = nullptr;
    BYTE area = 0, route = 0;
    BSTR message = nullptr;
    LONG region = 0;
    EXPECT_EQ(services_->ParseQuery(Bstr(text), 1, nullptr, nullptr, 0, 0, 0, &query, code, &area, &route, &message,
                                    &region, 0, 0, 0, 0),
              S_OK);
    SysFreeString(message);
    return query;
  }
  // What one execution gave, copied out of the COM objects so that they can be released before the
  // checks. The code starts at -1, outside the 0 to 5 that a script can set.
  struct Run {
    HRESULT hr = S_OK;
    LONG code = -1;
    std::string matched;
    std::vector<std::string> names;  // field 0 and field 4 of each result
  };
  // Reads the set whatever hr says, because an aborted run still delivers what it had gathered. A
  // record's fields are joined with a slash: Springfield in IL gives "Springfield/IL", and a
  // record without a region gives "b/".
  Run Execute(IUnknown* query, IUnknown* progress = nullptr) {
    Run run;
    IUnknown *set = nullptr, *cursor = nullptr;
    BSTR matched = nullptr;
    run.hr = services_->RunQuery(query, &set, &cursor, progress, nullptr, &run.code, &matched);
    run.matched = plat::bstr_to_cp1252(matched);
    SysFreeString(matched);
    if (set) {
      plat::ComPtr<IQuorvelFramework_ResultSet> results;
      set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void());
      LONG count = 0;
      results->GetCount(&count);
      for (LONG i = 0; i < count; ++i) {
        IUnknown* item = nullptr;
        results->GetItem(i, &item);
        BSTR a = nullptr, b = nullptr;
        services_->GetFieldText(0, item, &a);
        services_->GetFieldText(4, item, &b);
        run.names.push_back(plat::bstr_to_cp1252(a) + "/" + plat::bstr_to_cp1252(b));
        SysFreeString(a);
        SysFreeString(b);
        item->Release();
      }
      // The smart pointer holds its own reference to the set and has to let go first, or the
      // Release below could not return 0.
      results.reset();
      EXPECT_EQ(set->Release(), 0u);
    }
    if (cursor) {
      EXPECT_EQ(cursor->Release(), 0u);
    }
    return run;
  }

  SearchScript script_;
  plat::ComObject<SearchServices>* services_ = nullptr;
};

TEST_F(ScriptedServices, ChoiceNarrowingFailureAndAbort) {
  LONG code = 0;
  // Several places: execution code 4; narrowed to the second's point, that one alone with code 0.
  IUnknown* query = Parse("springfield", &code);
  EXPECT_EQ(code, 1);
  Run run = Execute(query);
  EXPECT_EQ(run.code, 4);
  EXPECT_EQ(run.matched, "Springfield");
  EXPECT_EQ(run.names, (std::vector<std::string>{"Springfield/IL", "Springfield/MA"}));
  plat::ComPtr<IQuorvelFramework_PlaceQuery> q;
  query->QueryInterface(IID_IQuorvelFramework_PlaceQuery, q.put_void());
  BSTR region = nullptr;
  q->GetRegion(&region);
  // The query keeps the text as typed, in lower case; the capitalised "Springfield" checked above
  // is the script's matched text.
  EXPECT_EQ(plat::bstr_to_cp1252(region), "springfield");
  SysFreeString(region);
  // In the script only the MA record has zip 01101. One of two records is left, and the scripted
  // code 4 gives way to 0 as there is nothing more to choose.
  q->AddZip(Bstr("01101"));
  run = Execute(query);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.names, std::vector<std::string>{"Springfield/MA"});
  q->ClearArea();
  q.reset();
  EXPECT_EQ(query->Release(), 0u);

  // The parse outcome of an ambiguous region.
  query = Parse("Springfield, S", &code);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(query->Release(), 0u);

  // After a choice the script's own answer.
  query = Parse("moved", &code);
  EXPECT_EQ(Execute(query).code, 1);
  query->QueryInterface(IID_IQuorvelFramework_PlaceQuery, q.put_void());
  // An area on the query makes the next run use the after-choice part: the same query that
  // answered code 1 now answers code 0 with b. That record has no region, hence nothing after the
  // slash.
  q->SetSearchRect(QvMapRect{1, 1, 2, 2});
  q.reset();
  run = Execute(query);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.names, std::vector<std::string>{"b/"});
  EXPECT_EQ(query->Release(), 0u);

  // A failure with its text.
  query = Parse("broken", &code);
  // The failure comes from RunQuery; Parse still expects S_OK from ParseQuery. The services keep
  // the script's text until GetErrorText asks for it.
  EXPECT_EQ(Execute(query).hr, E_FAIL);
  BSTR why = nullptr;
  services_->GetErrorText(&why);
  EXPECT_EQ(plat::bstr_to_cp1252(why), "The index is damaged.");
  SysFreeString(why);
  EXPECT_EQ(query->Release(), 0u);

  // The script's abort after one progress call, and a sink that stops the run.
  query = Parse("stopped", &code);
  // The entry holds a and b but aborts after one progress step, even with no sink attached. The
  // set still carries a, gathered before the stop.
  run = Execute(query);
  EXPECT_EQ(run.hr, E_ABORT);
  EXPECT_EQ(run.names, std::vector<std::string>{"a/"});
  EXPECT_EQ(query->Release(), 0u);
  plat::ComObject<StopAfter>* progress = nullptr;
  ASSERT_EQ(plat::CreateObject(&progress), S_OK);
  // The sink says stop at its first call. One of the two Springfield records is then in the set,
  // and calls stays at 1 because the run does not report again once stopped.
  progress->stopAt = 1;
  query = Parse("springfield", &code);
  run = Execute(query, progress->GetControllingUnknown());
  EXPECT_EQ(run.hr, E_ABORT);
  EXPECT_EQ(run.names.size(), 1u);
  EXPECT_EQ(progress->calls, 1);
  EXPECT_EQ(query->Release(), 0u);
  // A count of 0 shows that the aborted run left no reference on the sink.
  EXPECT_EQ(progress->Release(), 0u);
}

TEST_F(ScriptedServices, DefaultRadiusMagnificationAndNames) {
  double radius = 0;
  EXPECT_EQ(services_->GetDefaultRadius(&radius), S_OK);
  EXPECT_EQ(radius, 2.0);
  services_->SetDefaultRadius(5.5);
  services_->GetDefaultRadius(&radius);
  EXPECT_EQ(radius, 5.5);
  LONG unused = -1, mag = -1;
  EXPECT_EQ(services_->GetMagnification(&unused, &mag), S_OK);
  EXPECT_EQ(mag, 10);
  EXPECT_EQ(services_->GetDefaultRadius(nullptr), E_POINTER);
  // Without the location library a code is its own name.
  BSTR name = nullptr;
  EXPECT_EQ(services_->GetCountryName(Bstr("CH"), &name, 1), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(name), "CH");
  SysFreeString(name);
  EXPECT_EQ(services_->GetRegionName(Bstr("ME"), Bstr("US"), &name, nullptr, 1), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(name), "ME");
  SysFreeString(name);
}

}  // namespace
}  // namespace host::search

namespace host::search {
namespace {

// A key is a country code followed by a region code, so "USME" is US and ME. A list entry may be a
// country or such a pair: "US" and "USME" both keep USME and drop ITME. One key left gives code 1
// and sets both parts, several give 4 with the candidates, and none left gives 2. The product list
// does not narrow several matches further: "IT,US" with product "US" still gives 4.
TEST(RegionPart, ResolvedThroughTheRegionLists) {
  struct Case {
    std::vector<std::string> keys;
    const char *regions, *product;
    LONG code;
    const char *country, *region, *candidates;
  } cases[] = {
      {{"ITME", "LUME", "USME"}, "US", "US", 1, "US", "ME", ""},
      {{"ITME", "USME"}, "IT,US", "US", 4, "", "", "ITME,USME"},
      {{"ITME", "USME"}, "USME,USWA", "", 1, "US", "ME", ""},
      {{"CHBE", "DEBE"}, "US", "US", 2, "", "", ""},
      {{"CHBE", "DEBE"}, "US", "CH", 1, "CH", "BE", ""},   // the product list when the first has none
      {{"CHBE", "DEBE"}, "", "", 4, "", "", "CHBE,DEBE"},  // empty lists limit nothing
      {{}, "US", "US", 1, "", "", ""},                      // no such region: nothing set
  };
  for (const Case& c : cases) {
    const RegionPart part = ResolveRegionPart(c.keys, c.regions, c.product);
    EXPECT_EQ(part.parseCode, c.code) << c.regions;
    EXPECT_EQ(part.country, c.country) << c.regions;
    EXPECT_EQ(part.region, c.region) << c.regions;
    EXPECT_EQ(part.candidates, c.candidates) << c.regions;
  }
}

}  // namespace
}  // namespace host::search

namespace host::search {
namespace {

TEST(LatLonSearch, OneLocationAtThePointTyped) {
  plat::ComObject<SearchServices>* services = nullptr;
  ASSERT_EQ(plat::CreateObject(&services), S_OK);
  struct Case {
    const char* text;
    // Latitude 90.5 and longitude 181 are out of range. Both calls still succeed, and the set
    // exists but is empty, so callers have to look at the count.
    LONG count;
  } cases[] = {{"47.19, 7.80", 1}, {"-33.5 151.25", 1}, {"90.5, 7", 0}, {"47, 181", 0}};
  for (const Case& c : cases) {
    IUnknown *query = nullptr, *set = nullptr;
    LONG code = 0, region = 0, exec = -1;
    ASSERT_EQ(services->ParseQuery(Bstr(c.text), kHintLatLon, nullptr, nullptr, 0, 0, 0, &query, &code, nullptr,
                                   nullptr, nullptr, &region, 0, 0, 0, 0),
              S_OK);
    // The cursor, progress and matched arguments are null here, and the run must succeed without
    // them.
    ASSERT_EQ(services->RunQuery(query, &set, nullptr, nullptr, nullptr, &exec, nullptr), S_OK);
    plat::ComPtr<IQuorvelFramework_ResultSet> results;
    set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void());
    LONG count = -1;
    results->GetCount(&count);
    EXPECT_EQ(count, c.count) << c.text;
    if (count == 1) {
      IUnknown* item = nullptr;
      results->GetItem(0, &item);
      BSTR lat = nullptr, type = nullptr;
      services->GetFieldText(2, item, &lat);
      services->GetFieldText(22, item, &type);
      // Five characters are compared, enough for "47.19" and "-33.5", because the field may carry
      // more decimals than were typed.
      EXPECT_EQ(plat::bstr_to_cp1252(lat).substr(0, 5), std::string(c.text).substr(0, 5)) << c.text;
      EXPECT_EQ(plat::bstr_to_cp1252(type), "Location");
      SysFreeString(lat);
      SysFreeString(type);
      item->Release();
    }
    results.reset();
    EXPECT_EQ(set->Release(), 0u);
    EXPECT_EQ(query->Release(), 0u);
  }
  EXPECT_EQ(services->Release(), 0u);
}

}  // namespace
}  // namespace host::search
