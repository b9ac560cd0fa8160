// The query objects: defaults, Conform of each kind, AddMBR, the place query's region test and the
// spatial query's tile lists.
#include "locator_fixture.h"

#include <ambrel/qvl_exception.h>
#include <ambrel/qvl_query.h>
#include <ambrel/qvl_util.h>

#include <gtest/gtest.h>

#include <set>

namespace {

using ambrel_test::PackX;
using ambrel_test::PackY;

}  // namespace

TEST(Query, ClearSetsDefaults) {
  CQVLQueryPlace q;
  // Every field set here differs from its default, so a field that Clear forgets would fail below.
  q.m_nResultType = 3;
  q.m_nMaxResults = 9;
  q.m_nMag = 4;
  q.m_strName = "Portland";
  q.m_nForwardSpan = 7;
  q.m_bKeepList = 1;
  q.m_filter.AddFilter(0x08812800u, QVL_FILTER_HIDDEN, FALSE, FALSE, FALSE, FALSE);
  q.Clear();
  EXPECT_EQ(q.m_nResultType, 0);
  EXPECT_EQ(q.m_nMaxResults, -1);
  EXPECT_EQ(q.m_nMag, -1);
  EXPECT_EQ(q.m_bUseUserEdits, 1);
  EXPECT_TRUE(q.m_filter.bIsEmpty());
  EXPECT_TRUE(q.m_strName.IsEmpty());
  EXPECT_EQ(q.m_nForwardSpan, 1);
  EXPECT_EQ(q.m_bKeepList, 0);

  CQVLQueryIDList ids;
  // The default of m_bNameExits depends on the kind of query: 1 for an ID list, 0 for a spatial
  // query.
  EXPECT_EQ(ids.m_bNameExits, 1);
  CQVLQuerySpatial s;
  EXPECT_EQ(s.m_bNameExits, 0);
  EXPECT_EQ(s.m_bTileMode, 1);
  EXPECT_EQ(s.m_nTileLevel[0], -1);
  // The base answers one shared empty text.
  const CQVLQuery& base = s;
  // Comparing addresses checks that both getters return a reference to the same object and not to
  // equal copies.
  EXPECT_EQ(&base.GetPlacename(), &base.GetCountryCode());
  EXPECT_TRUE(base.GetStateAbbrev().IsEmpty());
}

TEST(Query, IDListConformSortsAndRemovesRepeats) {
  CQVLQueryIDList q;
  // 0xFFFFFFF0 must come out last. Compared as a signed number it would be -16 and sort first.
  for (UINT id : {9u, 3u, 9u, 0xFFFFFFF0u, 3u, 1u}) q.m_ids.Add(id);
  EXPECT_TRUE(q.Conform());
  ASSERT_EQ(q.m_ids.GetSize(), 4);
  EXPECT_EQ(q.m_ids[0], 1u);
  EXPECT_EQ(q.m_ids[1], 3u);
  EXPECT_EQ(q.m_ids[2], 9u);
  EXPECT_EQ(q.m_ids[3], 0xFFFFFFF0u);
}

TEST(Query, PlaceConformAndRegionTest) {
  CQVLQueryPlace q;
  q.m_strStopForward = "Q";
  q.m_strStopBack = "A";
  q.m_strForwardStopPrefix = "Po";
  // Conform empties both stop texts, whatever the caller put there, but leaves the stop prefix
  // alone.
  EXPECT_TRUE(q.Conform());
  EXPECT_TRUE(q.m_strStopForward.IsEmpty());
  EXPECT_TRUE(q.m_strStopBack.IsEmpty());
  EXPECT_EQ(q.m_strForwardStopPrefix, "Po");

  struct Case {
    const char* qCountry;
    const char* qState;
    const char* country;
    const char* state;
    BOOL pass;
  };
  // An empty country or state in the query accepts any value, each on its own, so a state can be
  // given without a country. Letters match in either case.
  const Case cases[] = {
      {"", "", "GB", "ENG", TRUE},  {"US", "", "us", "ME", TRUE},  {"us", "me", "US", "ME", TRUE},
      {"US", "", "GB", "", FALSE},  {"US", "OR", "US", "ME", FALSE}, {"", "me", "US", "ME", TRUE},
  };
  for (const Case& c : cases) {
    q.m_strCountry = c.qCountry;
    q.m_strState = c.qState;
    // bPass takes the state before the country, the reverse of the order in the table above.
    EXPECT_EQ(q.bPass(0x08812800u, c.state, c.country), c.pass) << c.qCountry << "/" << c.qState;
  }
  // The filter still decides when the regions agree.
  q.m_strCountry = "US";
  q.m_strState.Empty();
  q.m_filter.AddFilter(0x08812800u, QVL_FILTER_HIDDEN, FALSE, FALSE, FALSE, FALSE);
  // Both regions agree here, so the refusal comes from the filter alone.
  EXPECT_FALSE(q.bPass(0x08812800u, "ME", "US"));
}

TEST(Query, AddMBRRefusesInvalidAndInvertedBoxes) {
  struct Case {
    uint32_t x1, y1, x2, y2;
    BOOL ok;
  };
  // Packed y grows southwards, so y + 10 lies south of y, and a valid box has its northern edge,
  // the smaller value, in y1.
  const uint32_t x = PackX(-70.0), y = PackY(43.0);
  const Case cases[] = {
      {x, y, x + 10, y + 10, TRUE},
      {x, y, x, y, TRUE},
      {x + 10, y, x, y + 10, FALSE},            // west after east
      {x, y + 10, x + 10, y, FALSE},            // north below south
      {QVL_MIN_X - 1, y, x, y + 10, FALSE},     // outside the world
      {x, QVL_MIN_Y - 1, x + 10, y + 10, FALSE},
      {x, y, QVL_END_X, y + 10, FALSE},
      {x, y, x + 10, QVL_MAX_Y + 1, FALSE},
  };
  CQVLQuerySpatial q;
  int added = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(q.AddMBR(c.x1, c.y1, c.x2, c.y2), c.ok) << c.x1 << " " << c.y1;
    added += c.ok ? 1 : 0;
  }
  // A refused box must not be stored, so the array holds only the accepted ones, here two.
  EXPECT_EQ(q.m_boxes.GetSize(), added);
}

TEST(Query, SpatialConform) {
  CQVLQuerySpatial q;
  // The magnification starts at -1, and Conform refuses the query until it is set.
  EXPECT_FALSE(q.Conform());  // magnification unset

  // Magnification 0 runs on the two hemisphere boxes whatever boxes were set.
  q.AddMBR(PackX(10), PackY(10), PackX(11), PackY(9));
  q.m_nMag = 0;
  EXPECT_TRUE(q.Conform());
  // Conform also rewrites the magnification, from 0 to 1, so a caller that reads it afterwards
  // does not see its own value.
  EXPECT_EQ(q.m_nMag, 1);
  ASSERT_EQ(q.m_boxes.GetSize(), 2);
  // The northern box ends at 0x7FFFFFFF and the southern one starts on the equator's row, so the
  // two share no row.
  EXPECT_EQ(q.m_boxes[0].p2.y, 0x7FFFFFFFu);
  EXPECT_EQ(q.m_boxes[1].p1.y, QVL_EQUATOR_Y);
  EXPECT_TRUE(q.m_bNorth && q.m_bSouth);

  // A reused query gets the flags of its new boxes only.
  q.m_boxes.RemoveAll();
  q.m_nMag = 5;
  q.AddMBR(PackX(-70), PackY(-30), PackX(-69), PackY(-31));
  EXPECT_TRUE(q.Conform());
  EXPECT_FALSE(q.m_bNorth);
  EXPECT_TRUE(q.m_bSouth);

  // A box from the equator southwards is southern; one ending just north of it northern only.
  struct Case {
    uint32_t y1, y2;
    BOOL north, south;
  };
  // The equator's own row counts as south. A box ending one row before it is northern only;
  // reaching that row adds the south flag.
  const Case cases[] = {{QVL_EQUATOR_Y, QVL_EQUATOR_Y + 5, FALSE, TRUE},
                        {QVL_EQUATOR_Y - 5, QVL_EQUATOR_Y - 1, TRUE, FALSE},
                        {QVL_EQUATOR_Y - 5, QVL_EQUATOR_Y, TRUE, TRUE}};
  for (const Case& c : cases) {
    q.m_boxes.RemoveAll();
    ASSERT_TRUE(q.AddMBR(PackX(1), c.y1, PackX(2), c.y2));
    EXPECT_TRUE(q.Conform());
    EXPECT_EQ(q.m_bNorth, c.north);
    EXPECT_EQ(q.m_bSouth, c.south);
  }
}

TEST(Query, SpatialConformMakesCorridorBoxes) {
  CQVLQuerySpatial q;
  q.m_nMag = 3;
  for (double lon : {-71.0, -70.5, -70.0}) {
    geoPoint p{PackX(lon), PackY(43.5)};
    q.m_route.Add(p);
  }
  // Route points alone do not make a route; the corridor width must be set as well.
  EXPECT_FALSE(q.bHasRoute());
  q.m_dCorridorKm = 0.5;
  EXPECT_TRUE(q.bHasRoute());
  EXPECT_TRUE(q.Conform());
  // Three points make two segments.
  EXPECT_EQ(q.m_boxes.GetSize(), 2);  // one per segment
  EXPECT_TRUE(q.m_bNorth);
  EXPECT_FALSE(q.m_bSouth);
  // Boxes set by the caller win over the route.
  CQVLQuerySpatial own;
  own.m_nMag = 3;
  own.m_route.Copy(q.m_route);
  own.m_dCorridorKm = 0.5;
  own.AddMBR(PackX(1), PackY(1), PackX(2), PackY(0.5));
  // The query has a route and a width, so its own box is what keeps new boxes from being made.
  EXPECT_FALSE(own.MaybeCreateMBRSetFromRoute());
  EXPECT_EQ(own.m_boxes.GetSize(), 1);
}

TEST(Query, OverlapCheck) {
  CQVLGeoRectArray boxes;
  // Edges belong to the box: a ends at x 20 and b starts at 21, so they are neighbours without a
  // common point.
  geoRect a{{10, 10}, {20, 20}}, b{{21, 10}, {30, 20}}, corner{{20, 20}, {25, 25}};
  boxes.Add(a);
  boxes.Add(b);
  // TRUE means that no overlap was found, the opposite of what the name suggests.
  EXPECT_TRUE(CQVLQuerySpatial::CheckForOverlap(boxes));
  boxes.Add(corner);  // touches the first at a corner
  EXPECT_FALSE(CQVLQuerySpatial::CheckForOverlap(boxes));
}

TEST(Query, TileListsOfBothModesCoverTheSameTiles) {
  CQVLQuerySpatial tile, perBox;
  // With tile mode off the query keeps one tile list per box; with it on, one list of tiles, each
  // with its boxes.
  perBox.m_bTileMode = 0;
  for (CQVLQuerySpatial* q : {&tile, &perBox}) {
    q->m_nMag = 5;
    q->AddMBR(PackX(-1.5), PackY(1.5), PackX(1.5), PackY(-1.5));  // across the equator and meridian
    q->AddMBR(PackX(-1.0), PackY(1.0), PackX(0.5), PackY(0.5));   // overlapping the first
    ASSERT_TRUE(q->Conform());
    CString err;
    q->CalcTileIDLists(8, 8, err);
    EXPECT_TRUE(err.IsEmpty());
  }
  for (int h = 0; h < 2; ++h) {
    std::set<uint32_t> fromTiles(tile.m_tileIDs[h].GetData(), tile.m_tileIDs[h].GetData() + tile.m_tileIDs[h].GetSize());
    EXPECT_EQ(static_cast<int>(fromTiles.size()), tile.m_tileIDs[h].GetSize());  // unique
    // The IDs rise as signed numbers, so one with the top bit set comes before the rest. A search
    // in this list must compare the same way.
    for (int i = 1; i < tile.m_tileIDs[h].GetSize(); ++i)
      EXPECT_LT(static_cast<int32_t>(tile.m_tileIDs[h][i - 1]), static_cast<int32_t>(tile.m_tileIDs[h][i]));
    std::set<uint32_t> fromBoxes;
    // The second box lies wholly in the north, yet the southern half also has two lists, so index
    // b means the same box in both.
    ASSERT_EQ(perBox.m_boxTileLists[h].GetSize(), 2);
    for (int b = 0; b < 2; ++b)
      for (int i = 0; i < perBox.m_boxTileLists[h][b]->GetSize(); ++i)
        fromBoxes.insert((*perBox.m_boxTileLists[h][b])[i]);
    EXPECT_EQ(fromTiles, fromBoxes);
    EXPECT_FALSE(fromTiles.empty());
    // Every tile lists the search boxes overlapping it; the first box covers every tile.
    ASSERT_EQ(tile.m_tileBoxLists[h].GetSize(), tile.m_tileIDs[h].GetSize());
    for (int t = 0; t < tile.m_tileBoxLists[h].GetSize(); ++t) {
      ASSERT_GE(tile.m_tileBoxLists[h][t]->GetSize(), 1);
      // The lists hold box indexes, and the first box, index 0, comes first in each.
      EXPECT_EQ((*tile.m_tileBoxLists[h][t])[0], 0u);
    }
    EXPECT_EQ(tile.m_tileBoxes[h].GetSize(), tile.m_tileIDs[h].GetSize());
  }
}

TEST(Query, TooManyTilesAreRefused) {
  CQVLQuerySpatial q;
  q.m_nMag = 5;
  // The box spans the full width of the world, from 80 down to 1 degree north, so the tile level
  // alone decides how many tiles it needs.
  q.AddMBR(QVL_MIN_X, PackY(80), QVL_MAX_RECT_X, PackY(1));
  ASSERT_TRUE(q.Conform());
  CString err;
  q.CalcTileIDLists(16, 16, err);  // 65536 x ~20000 tiles
  EXPECT_EQ(err, QVLLoadString(IDS_QVL_ROUTE_TOO_LONG));
  // The refused call leaves no partial list behind.
  EXPECT_EQ(q.m_tileIDs[0].GetSize(), 0);
  // The same query works at a coarser level, and the old error is cleared. Ten levels up, each
  // axis has 1024 times fewer tiles: 65536 columns become 64, and about 20000 rows become about
  // 20.
  q.CalcTileIDLists(6, 6, err);
  EXPECT_TRUE(err.IsEmpty());
  EXPECT_GT(q.m_tileIDs[0].GetSize(), 0);
  EXPECT_EQ(q.m_tileIDs[1].GetSize(), 0);  // no southern box
}
