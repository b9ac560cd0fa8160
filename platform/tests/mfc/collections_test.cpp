// Arrays and lists: growth, insertion and removal, POSITION walks, typed pointer kinds, and index
// errors as assertions in every build.
#include <plat/mfc/collections.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The cast lets arrays of other integer types be compared as int as well.
template <typename A>
std::vector<int> items(const A& a) {
  std::vector<int> v;
  for (int i = 0; i < a.GetSize(); ++i) v.push_back(static_cast<int>(a[i]));
  return v;
}

// GetNext returns the element at p and moves p on, to null after the last one, so an empty list
// gives an empty vector.
template <typename L>
std::vector<int> forward(const L& l) {
  std::vector<int> v;
  for (POSITION p = l.GetHeadPosition(); p;) v.push_back(l.GetNext(p));
  return v;
}

// Walking through GetPrev as well checks the backward links, which a forward walk would not show
// to be broken.
template <typename L>
std::vector<int> backward(const L& l) {
  std::vector<int> v;
  for (POSITION p = l.GetTailPosition(); p;) v.push_back(l.GetPrev(p));
  return v;
}

TEST(CArrayGrowth, GrowByMinusOneIsAnEighthBetween4And1024) {
  // The storage moves only when the array outgrows its allocation: a first allocation of exactly
  // the size asked for, then size / 8 more (at least 4, at most 1024).
  struct Case {
    int start;
    // Counts the Adds that fit in one growth step, including the first one, which causes the
    // growth.
    int extra_without_move;
  };
  const Case cases[] = {{1, 4}, {20, 4}, {100, 12}, {10000, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    CDWordArray a;
    a.SetSize(c.start);
    a.Add(1);  // grows: now start + grow elements fit
    const DWORD* data = a.GetData();
    // Starts at 1 because the Add above already took one of the new places. From 100, growth by
    // 100 / 8 = 12 gives room for 112 elements: the first Add makes 101 and these eleven make 112.
    for (int i = 1; i < c.extra_without_move; ++i) a.Add(1);
    EXPECT_EQ(a.GetData(), data);
    // One element more than the allocation holds, such as the 113th when starting from 100, so the
    // storage has to move. The old pointer is only compared afterwards, not read through.
    a.Add(1);
    EXPECT_NE(a.GetData(), data);
  }
}

TEST(CArrayEdit, InsertRemoveAndGrow) {
  CArray<int, int> a;
  EXPECT_EQ(a.GetUpperBound(), -1);
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(a.Add(1), 0);
  EXPECT_EQ(a.Add(2), 1);
  // The arguments are index, value and count: two copies of 9 go in ahead of the 2.
  a.InsertAt(1, 9, 2);
  EXPECT_EQ(items(a), (std::vector<int>{1, 9, 9, 2}));
  a.InsertAt(6, 5);  // past the end: grows, the gap value-initialised
  EXPECT_EQ(items(a), (std::vector<int>{1, 9, 9, 2, 0, 0, 5}));
  a.RemoveAt(1, 3);
  EXPECT_EQ(items(a), (std::vector<int>{1, 0, 0, 5}));
  // Index 5 lies past the four elements, so the size becomes 6 and the skipped index 4 reads as 0.
  a.SetAtGrow(5, 7);
  EXPECT_EQ(items(a), (std::vector<int>{1, 0, 0, 5, 0, 7}));
  a.SetAt(0, 3);
  a.ElementAt(1) = 4;
  EXPECT_EQ(a.GetAt(0), 3);
  EXPECT_EQ(a[1], 4);
  CArray<int, int> b;
  b.Add(8);
  // Append returns the index of the first element it added, which is the old size, 6.
  EXPECT_EQ(a.Append(b), 6);
  EXPECT_EQ(a.GetSize(), 7);
  // This overload takes a pointer to an array and inserts its elements, here the single 8 of b.
  a.InsertAt(0, &b);
  EXPECT_EQ(a[0], 8);
  b.Copy(a);
  EXPECT_EQ(items(b), items(a));
  a.SetSize(2);
  EXPECT_EQ(items(a), (std::vector<int>{8, 3}));
  a.FreeExtra();
  a.RemoveAll();
  EXPECT_TRUE(a.IsEmpty());
}

TEST(CArrayEdit, StringArrayAndTypedPointers) {
  CStringArray s;
  s.Add("one");
  s.Add(CString("two"));
  s.SetSize(4);
  EXPECT_EQ(s[1], "two");
  EXPECT_TRUE(s[3].IsEmpty());

  int x = 1, y = 2;
  CTypedPtrArray<CPtrArray, int*> p;
  p.Add(&x);
  p.InsertAt(0, &y);
  EXPECT_EQ(p[0], &y);
  EXPECT_EQ(p.GetAt(1), &x);
  EXPECT_EQ(*p.ElementAt(1), 1);
}

// Each death test runs its statement in a child process, so the array here still holds one element
// for every check. RemoveAt(0, 2) starts at a valid index but asks for more elements than there
// are.
TEST(CArrayIndex, OutOfRangeIsAnAssertion) {
  CUIntArray a;
  a.Add(1);
  EXPECT_DEATH(a.GetAt(1), "array index out of range");
  EXPECT_DEATH(a[-1], "array index out of range");
  EXPECT_DEATH(a.SetAt(2, 0), "array index out of range");
  EXPECT_DEATH(a.RemoveAt(0, 2), "assertion failed");
}

TEST(CListWalk, PositionsForwardAndBackward) {
  CList<int, int> l;
  EXPECT_EQ(l.GetHeadPosition(), nullptr);
  l.AddTail(2);
  l.AddHead(1);
  POSITION three = l.AddTail(3);
  l.InsertBefore(three, 25);
  l.InsertAfter(three, 4);
  l.InsertBefore(nullptr, 0);  // null: at the head
  l.InsertAfter(nullptr, 5);   // null: at the tail
  EXPECT_EQ(forward(l), (std::vector<int>{0, 1, 2, 25, 3, 4, 5}));
  EXPECT_EQ(backward(l), (std::vector<int>{5, 4, 3, 25, 2, 1, 0}));
  EXPECT_EQ(l.GetCount(), 7);
  EXPECT_EQ(l.Find(3), three);
  // The search begins after the given position, so the 3 stored at that position itself is not
  // found.
  EXPECT_EQ(l.Find(3, three), nullptr);
  // Indexes count from 0: the list is 0, 1, 2, 25, 3, 4, 5, so index 4 is the 3, and index 7,
  // equal to the count, gives null.
  EXPECT_EQ(l.FindIndex(4), three);
  EXPECT_EQ(l.FindIndex(7), nullptr);
  l.SetAt(three, 30);
  EXPECT_EQ(l.GetAt(three), 30);
  l.RemoveAt(l.Find(25));
  EXPECT_EQ(l.RemoveHead(), 0);
  EXPECT_EQ(l.RemoveTail(), 5);
  EXPECT_EQ(l.GetHead(), 1);
  EXPECT_EQ(l.GetTail(), 4);
  EXPECT_EQ(forward(l), (std::vector<int>{1, 2, 30, 4}));
  CList<int, int> m;
  m.AddTail(9);
  // The list overloads add the elements of m and leave m as it was, so the same 9 can be added
  // again at the tail.
  l.AddHead(&m);
  l.AddTail(&m);
  EXPECT_EQ(forward(l), (std::vector<int>{9, 1, 2, 30, 4, 9}));
  l.RemoveAll();
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_DEATH(l.GetHead(), "list is empty");
}

TEST(CListWalk, TypedPointerList) {
  int a = 1, b = 2;
  CTypedPtrList<CPtrList, int*> l;
  l.AddTail(&a);
  l.AddTail(&b);
  POSITION p = l.GetHeadPosition();
  int* first = l.GetNext(p);
  EXPECT_EQ(first, &a);
  // GetNext above returned the first element and moved p on, so p now stands at the second.
  EXPECT_EQ(l.GetAt(p), &b);
  EXPECT_EQ(l.RemoveHead(), &a);
  EXPECT_EQ(l.GetCount(), 1);
}

}  // namespace
