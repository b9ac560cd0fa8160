// The place-name query through the manager over fixed writer-made place files: the input sets the name,
// state, country, stop letters and prefix, counts, spans, numeric mode, result type and list flag, then
// runs the query (place query A or B) and a few shifts of the name list. The current index always names
// a result or none.
#include <cstdint>
#include <cstdlib>

#include "fuzz_manager.h"

namespace {

void check(const CQVLMgr& mgr) {
  const int32_t current = mgr.GetCurrentNameResultIndex();
  if (current < -1 || current >= mgr.GetNameResultCount()) std::abort();
  for (int32_t i = 0; i < mgr.GetNameResultCount(); ++i)
    if (!const_cast<CQVLMgr&>(mgr).GetNameResults()[i]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CQVLMgr& mgr = ambrel_fuzz::fixture_manager();
  ambrel_fuzz::InputReader in{data, size};
  const uint8_t flags = in.byte();
  CQVLQueryPlace& q = flags & 1 ? mgr.m_queryPlaceB : mgr.m_queryPlaceA;
  q.Clear();
  q.m_nResultType = flags & 2 ? 3 : 1;
  q.m_bKeepList = (flags >> 2) & 1;
  if (flags & 8) q.m_filter = *mgr.GetStdCityFilter();
  q.m_nNumericMode = in.byte() % 4;
  q.m_nNamesBefore = static_cast<int8_t>(in.byte());
  q.m_nNamesAfter = static_cast<int8_t>(in.byte());
  q.m_nMaxResults = in.i16();
  q.m_nForwardSpan = in.i16();
  q.m_nBackSpan = in.i16();
  q.m_strName = in.text();
  q.m_strState = in.text();
  q.m_strCountry = in.text();
  q.m_strForwardStopPrefix = in.text();
  q.m_strStopForward = in.text();
  q.m_strStopBack = in.text();
  CString err;
  mgr.DoQuery(flags & 1 ? 4 : 1, err);
  check(mgr);
  for (int k = 0; k < 4 && in.at < size; ++k) {
    const int8_t shift = static_cast<int8_t>(in.byte());
    mgr.ShiftCurrentQueryName(shift == -128 ? 1000000 : shift, err);
    check(mgr);
  }
  CString text;
  mgr.FormatCurrentNameResult(text, QVL_FORMAT_NAME);
  return 0;
}
