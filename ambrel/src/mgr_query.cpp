// The manager's query entry, its progress reports, the place-name query with its name list and shifting,
// and the name-result cache.
#include <ambrel/qvl_exception.h>
#include <ambrel/qvl_mgr.h>
#include <plat/mfc/exceptions.h>
#include <plat/text/ansi.h>
#include <plat/text/format.h>
#include <wendle/wendle.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "locator_place.h"

namespace {

// A caught exception's text (the exception is freed).
CString exception_text(CException* e) {
  plat::ExceptionOwner owner(e);
  char text[1024] = {};
  e->GetErrorMessage(text, sizeof text);
  CString out = text;
  // An exception may carry no text; the fallback lets callers still see a non-empty err.
  if (out.IsEmpty()) out = "The query failed.";
  return out;
}


}  // namespace

// ---- Entry and progress ----------------------------------------------------------------------------------------

int32_t CQVLMgr::DoQuery(QVLInternalOp op, CString& err) { return DoCriticalOp(op, 0, err); }

int32_t CQVLMgr::ShiftCurrentQueryName(int32_t count, CString& err) { return DoCriticalOp(2, count, err); }

// The single gate for the manager's queries: it guards against nesting, resets progress and the
// interrupt flag, runs the operation and turns exceptions into err. Zero means refused,
// interrupted or failed, except that operation 5 returns 1 even after an exception, so its callers
// have to read err.
int32_t CQVLMgr::DoCriticalOp(QVLInternalOp op, int32_t shift, CString& err) {
  err.Empty();
  if (m_bTypesOnly) return 0;
  // A progress callback runs while the query is still active and could call back into the manager.
  // The nested call is refused here, before it can disturb the shared results and locator
  // position.
  if (m_nRunningOp != 0) {
    err = "A location query is running on this manager.";
    return 0;
  }
  m_dProgress = 0.0;
  m_bInterrupted = FALSE;
  m_nRunningOp = op;
  m_strProgress.Empty();
  int32_t result = 1;
  try {
    switch (op) {
      case 1:
        RunPlaceQuery(m_queryPlaceA, err);
        // RunPlaceQuery returns nothing, so the interrupt flag alone decides the result; err may
        // hold text although the result is 1.
        result = m_bInterrupted ? 0 : 1;
        break;
      case 2:
        result = ShiftCurrentNameQueryInternal(shift, m_queryPlaceA, err);
        break;
      case 4:
        RunPlaceQuery(m_queryPlaceB, err);
        result = m_bInterrupted ? 0 : 1;
        break;
      case 3:
        RunIDQuery(m_queryIDList, err);
        result = m_bInterrupted ? 0 : 1;
        break;
      case 5:
        RunSpatialQuery(m_querySpatial, err);
        result = 1;
        break;
      default:
        break;
    }
  } catch (CException* e) {
    err = exception_text(e);
    // Partly filled spatial or ID results are dropped rather than offered as an answer.
    if (op == 5) ClearSpatialResults();
    if (op == 3) ClearIDResults();
    result = op == 5 ? 1 : 0;
  } catch (const std::bad_alloc&) {
    err = "Out of memory while running the location query.";
    if (op == 5) ClearSpatialResults();
    result = op == 5 ? 1 : 0;
  }
  // Both handlers fall through to this line, which opens the gate for the next query.
  m_nRunningOp = 0;
  return result;
}

// The interrupt flag is sticky: once the callback returns nonzero, later calls report an
// interruption as well, until fresh is nonzero or DoCriticalOp starts a new operation.
int32_t CQVLMgr::bInterruptProgressPlaceOrID(int32_t fresh) {
  if (fresh) m_bInterrupted = FALSE;
  if (m_pfnPlaceProgress && m_pfnPlaceProgress(m_pPlaceProgressWnd, m_nRunningOp, m_dProgress, m_strProgress))
    m_bInterrupted = TRUE;
  return m_bInterrupted ? 1 : 0;
}

// Hands the callback's answer straight back and leaves m_bInterrupted alone, so a spatial caller
// must act on the return value itself.
int32_t CQVLMgr::bInterruptProgressSpatial() const {
  if (!m_pfnSpatialProgress) return 0;
  return m_pfnSpatialProgress(m_pSpatialProgressWnd, m_nRunningOp, m_dProgress, m_strProgress) ? 1 : 0;
}

// With done 3 and total 12 the progress is 0.25 and the text "3/12". A total of zero or less gives
// 0.0 instead of a division.
void CQVLMgr::SetProgress(int32_t done, int32_t total) {
  m_dProgress = total > 0 ? static_cast<double>(done) / total : 0.0;
  m_strProgress = plat::format("%d/%d", done, total).c_str();
}

// ---- Results ----------------------------------------------------------------------------------------------------

void CQVLMgr::ClearNameResults() {
  QVLDeleteResults(m_nameResults);
  // The index pointed into the list just deleted; -1 marks that there is no current name.
  m_nCurrentName = -1;
  m_unambiguous.Clear();
}

void CQVLMgr::ClearIDResults() { QVLDeleteResults(m_idResults); }
void CQVLMgr::ClearSpatialResults() {
  QVLDeleteResults(m_spatialResults);
  m_nSpatialFound = 0;
}

int32_t CQVLMgr::FormatCurrentNameResult(CString& out, QVLResultItemFormat format) const {
  out.Empty();
  const CQVLResult* current = GetCurrentNameResult();
  if (m_bTypesOnly || !current) return 0;
  current->FormatSelf(out, format);
  return 1;
}

// The pointer still belongs to the result list and dies when ClearNameResults runs.
CQVLResult* CQVLMgr::FindNameResultByID(uint32_t id) const {
  for (int i = 0; i < m_nameResults.GetSize(); ++i)
    if (m_nameResults[i] && m_nameResults[i]->m_nID == id) return m_nameResults[i];
  return nullptr;
}

BOOL CQVLMgr::bCanShiftPlacenameForward() const { return m_pPlace ? m_pPlace->m_bCanShiftForward : FALSE; }
BOOL CQVLMgr::bCanShiftPlacenameBackward() const { return m_pPlace ? m_pPlace->m_bCanShiftBackward : FALSE; }
uint32_t CQVLMgr::GetPlacenameRecordCount() const { return m_pPlace ? m_pPlace->GetRecordCount() : 0; }

void CQVLMgr::GetPlaceProcessorVersion(float& oldest, float& newest) const {
  oldest = newest = 0.0f;
  if (!m_pPlace) return;
  int32_t oldMajor = -1, oldMinor = -1, newMajor = -1, newMinor = -1;
  for (int16_t i = 0; i < m_pPlace->GetSourceCount(); ++i) {
    const QVLSource& s = m_pPlace->Source(i);
    // A source whose header has not been read has no version to compare.
    if (!s.headerRead) continue;
    const int32_t major = s.header.versionMajor, minor = s.header.versionMinor;
    if (oldMajor < 0 || major < oldMajor || (major == oldMajor && minor > oldMinor)) {
      // A minor number belongs to its own major. After 4.30, a source with 3.10 must not inherit
      // the 30 in the max below, or the pair would become 3.30.
      if (major != oldMajor) oldMinor = -1;
      oldMajor = major;
      oldMinor = std::max(oldMinor, minor);
    }
    if (major > newMajor || (major == newMajor && minor > newMinor)) {
      newMajor = major;
      newMinor = minor;
    }
  }
  // Major 4 and minor 5 become 4.05. If no header was read, both outputs stay 0.
  if (oldMajor >= 0) oldest = static_cast<float>(oldMajor + oldMinor * 0.01);
  if (newMajor >= 0) newest = static_cast<float>(newMajor + newMinor * 0.01);
}

// Exceptions end here: an MFC one is shown to the user, and running out of memory is treated like
// a failed test.
int32_t CQVLMgr::TestPlaceTable() {
  if (!m_pPlace) return 0;
  try {
    CString error;
    return m_pPlace->TestPlaceTable(error) ? 1 : 0;
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    e->ReportError();
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

int32_t CQVLMgr::GetPlacenameBlockCount() const { return m_pPlace ? m_pPlace->GetPlacenameBlockCount() : 0; }

BOOL CQVLMgr::GetPlacenameBlockInfo(int32_t index, CString& firstName, CString& state, CString& country) const {
  firstName.Empty();
  state.Empty();
  country.Empty();
  return m_pPlace ? m_pPlace->GetPlacenameBlockInfo(index, firstName, state, country) : FALSE;
}

int32_t CQVLMgr::GetPlacenameBlockNumberCurrent() const { return m_pPlace ? m_pPlace->GetCurrentBlockIndex() : -1; }
uint64_t CQVLMgr::GetDecodedPlaceBlockCount() const { return m_pPlace ? m_pPlace->m_nDecodedBlocks : 0; }

// ---- Name-result cache --------------------------------------------------------------------------------------

void CQVLMgr::BuildNameCacheIfNecessary() {
  // A size or bucket count below 1 switches the cache off.
  const bool off = m_nNameCacheSize < 1 || m_nNameCacheBuckets < 1;
  // A cache that no longer fits the parameters is deleted whole and its entries are not carried
  // over. The next line then creates a new one unless caching is off.
  if (m_pNameCache && (off || m_pNameCache->NeedsRebuild(m_nNameCacheSize, m_nNameCacheBuckets))) DeleteObCache();
  if (!m_pNameCache && !off) m_pNameCache = new WDLObHistCache(m_nNameCacheSize, m_nNameCacheBuckets, 1);
}

void CQVLMgr::SetNameResultCacheSize(int32_t size) { SetNameCacheParameters(size, m_nNameCacheBuckets); }
void CQVLMgr::SetNameResultBucketSize(int32_t buckets) { SetNameCacheParameters(m_nNameCacheSize, buckets); }

// Takes effect at once, so a change here can drop the results cached so far.
void CQVLMgr::SetNameCacheParameters(int32_t size, int32_t buckets) {
  m_nNameCacheSize = size;
  m_nNameCacheBuckets = buckets;
  BuildNameCacheIfNecessary();
}

void CQVLMgr::CacheResult(const CQVLResult& result) {
  BuildNameCacheIfNecessary();
  // Stores a copy, so the caller may clear or destroy its own result afterwards.
  if (m_pNameCache) m_pNameCache->SetAssoc(result.m_nID, new CQVLResult(result));
}

CQVLResult* CQVLMgr::FindCachedIDResult(uint32_t id) {
  BuildNameCacheIfNecessary();
  // Returns the cache's own object, not a copy. The cast relies on entries being CQVLResult
  // objects, which is what CacheResult stores.
  return m_pNameCache ? static_cast<CQVLResult*>(m_pNameCache->Lookup(id)) : nullptr;
}

void CQVLMgr::DeleteCachedResult(uint32_t id) {
  BuildNameCacheIfNecessary();
  // An entry is removed by storing null under its id.
  if (m_pNameCache) m_pNameCache->SetAssoc(id, nullptr);
}

void CQVLMgr::DeleteObCache() {
  delete m_pNameCache;
  m_pNameCache = nullptr;
}

// ---- Place query ----------------------------------------------------------------------------------------------

int32_t CQVLMgr::TotalNames(const CQVLQueryPlace& q) {
  // The window is the names before, the match itself and the names after. With 2 before and 5
  // after it is 8; a maximum of 6 cuts it to 6, and a negative maximum means no limit. The sum is
  // made in 64 bits so that large counts cannot overflow before the clamp.
  const int64_t window = int64_t{q.m_nNamesBefore} + 1 + q.m_nNamesAfter;
  const int64_t total = q.m_nMaxResults < 0 ? window : std::min<int64_t>(window, q.m_nMaxResults);
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// Tries the result's own state first. If that fails, the region's parent takes the place of the
// state for a second try, so a query that names the parent also accepts results from the region.
BOOL CQVLMgr::bPassFilter(const CQVLQuery& query, const CQVLResult& result) const {
  const uint32_t fc = result.GetFC(bNewFCSystem());
  if (query.bPass(fc, result.m_strState, result.m_strCountry)) return TRUE;
  if (result.m_strState.IsEmpty() || result.m_strCountry.IsEmpty()) return FALSE;
  CString name, parent;
  FormatRegion(name, parent, result.m_strCountry, result.m_strState, 0);
  return !parent.IsEmpty() && query.bPass(fc, parent, result.m_strCountry) ? TRUE : FALSE;
}

// The two stops differ at the edge: going forward, a name equal to the stop already ends the walk,
// while going back an equal name is still taken. An empty stop sets no limit.
BOOL CQVLMgr::bStopNow(const CString& name, const CQVLQueryPlace& q, int32_t forward) const {
  if (forward) {
    if (!q.m_strStopForward.IsEmpty() && _mbsicoll(name, q.m_strStopForward) >= 0) return TRUE;
  } else if (!q.m_strStopBack.IsEmpty() && _mbsicoll(name, q.m_strStopBack) < 0) {
    return TRUE;
  }
  if ((q.m_nNumericMode == 1 || q.m_nNumericMode == 2) && !name.IsEmpty()) {
    const char c = name[0];
    if (forward) return c > '9' ? TRUE : FALSE;
    // Going back, mode 1 stops at names that begin below '2' and mode 2 at names below '0', so
    // "1st" ends the walk in mode 1 but not in mode 2.
    return c < (q.m_nNumericMode == 1 ? '2' : '0') ? TRUE : FALSE;
  }
  return FALSE;
}

// Derives the bounds that bStopNow tests from the first character of the name and the two spans. A
// name must be in its final form before this runs, since a change to its first character would
// move both stops.
void CQVLMgr::AssignPlacenameStopChars(CQVLQueryPlace& q) const {
  if (q.m_strName.IsEmpty()) {
    q.m_strStopBack = " ";
    // Widest bounds as a default; the locator's own low and high stops replace them where they are
    // not empty.
    q.m_strStopForward = CString('Z', 256);
    if (m_pPlace) {
      if (!m_pPlace->GetLowStop().IsEmpty()) q.m_strStopBack = m_pPlace->GetLowStop();
      if (!m_pPlace->GetHighStop().IsEmpty()) q.m_strStopForward = m_pPlace->GetHighStop();
    }
    return;
  }
  const bool haveSource = m_pPlace && m_pPlace->GetSourceCount() > 0 && m_pPlace->Source(0).headerRead;
  const char high = haveSource ? static_cast<char>(m_pPlace->Source(0).header.highChar) : 0;
  const char low = haveSource ? static_cast<char>(m_pPlace->Source(0).header.lowChar) : 0;
  // The character span steps after (before) c in collation order; empty when it runs out.
  auto step = [&](char c, int16_t span, bool forward, char bound) -> CString {
    // A negative span gives an empty stop, which bStopNow reads as no limit. Spans 0 and 1 both go
    // a single step, because the first step is taken before the loop.
    if (span < 0) return CString();
    auto next = [&](char x) { return forward ? NextASCIICharAfterNoCase(x) : NextASCIICharBeforeNoCase(x); };
    auto beyond = [&](char a, char b) {
      return forward ? GetCharOrder(a) > GetCharOrder(b) : GetCharOrder(a) < GetCharOrder(b);
    };
    char n = next(c);
    // The next character must really lie further on in collation order; otherwise the stepping has
    // run out or wrapped round, and no stop is set.
    if (!n || !beyond(n, c)) return CString();
    // If the characters after C are D, E and F, span 3 takes the first step to D and two more
    // here, so the stop is "F" and names in E are still in range.
    for (int32_t k = 1; k < span; ++k) {
      // Steps are left but the source's last character is reached, so no stop is needed on this
      // side.
      if (haveSource && n == bound) return CString();
      const char m = next(n);
      if (!m || !beyond(m, n)) return CString();
      n = m;
    }
    return CString(n, 1);
  };
  const char c = q.m_strName[0];
  q.m_strStopForward = step(c, q.m_nForwardSpan, true, high);
  if (!q.m_strForwardStopPrefix.IsEmpty()) {
    CString upper = q.m_strForwardStopPrefix;
    upper.MakeUpper();
    // The prefix may tighten the forward stop but not widen it; it also applies when the span gave
    // no stop.
    if (q.m_strStopForward.IsEmpty() || _mbscmp(upper, q.m_strStopForward) < 0) {
      const CString& prefix = q.m_strForwardStopPrefix;
      const char last = prefix[prefix.GetLength() - 1];
      const char n = NextASCIICharAfterNoCase(last);
      // The last character moves up by one, so that "MAR" gives the stop "MAS" and names beginning
      // with MAR stay in range.
      if (n && GetCharOrder(n) > GetCharOrder(last))
        q.m_strStopForward = prefix.Left(prefix.GetLength() - 1) + CString(n, 1);
      else
        q.m_strStopForward = prefix + CString(NextASCIICharAfterNoCase('\0'), 1);
    }
  }
  q.m_strStopBack = step(c, q.m_nBackSpan, false, low);
}

BOOL CQVLMgr::CurrentPlaceResult(CQVLResult& result) const {
  result.Clear();
  if (!m_pPlace || !m_pPlace->GetCurrentResult(result)) return FALSE;
  // The block and record numbers are the way back to this result: FillNameResults and the shift
  // code pass them to SetCurrentPosition.
  result.m_nScanBlock = m_pPlace->GetCurrentBlockIndex();
  result.m_nScanRecord = m_pPlace->GetCurrentRecordIndex();
  return TRUE;
}

// Needs an existing locator and does not check for one; the callers here have done so.
BOOL CQVLMgr::PlaceRegionMatches(const CQVLResult& r, const CQVLQueryPlace& q) const {
  QVLPlaceRecord record;
  record.m_strName = r.m_strName;
  record.m_strState = r.m_strState;
  record.m_strCountry = r.m_strCountry;
  return m_pPlace->RecordMatchesRegion(record, q.m_strCountry, q.m_strState);
}

// Finds the best match for q and, depending on the result type, builds the name list around it or
// keeps just an unambiguous match. It edits q on the way, clearing bad region codes, normalizing
// the name and setting the stops, and a later shift works with those values.
void CQVLMgr::RunPlaceQuery(CQVLQueryPlace& q, CString& err) {
  ClearNameResults();
  m_dProgress = 0.0;
  m_strProgress.Empty();
  if (!m_pPlace || !m_pPlace->OpenAllSources(err)) return;
  m_nCurrentName = -1;
  ValidateOrClearCountryCode(q.m_strCountry);
  // The state is checked against the country, so the country has to be validated first.
  ValidateOrClearStateCode(q.m_strState, q.m_strCountry);
  float oldest = 0.0f, newest = 0.0f;
  GetPlaceProcessorVersion(oldest, newest);
  // Done before the stops are assigned, because they depend on the first character of the name.
  if (QVLVersionNormalizesAbbreviations(newest)) QVLNormalizeAbbreviation(q.m_strName);
  if (!q.Conform()) return;
  AssignPlacenameStopChars(q);
  const int32_t total = TotalNames(q);
  SetProgress(0, total);
  // An empty name leaves with its stops set and an empty result list.
  if (q.m_strName.IsEmpty()) return;
  if (q.m_nResultType == 1 || q.m_nResultType == 2) {
    CQVLResult match;
    BOOL unambiguous = FALSE;
    const int32_t found = m_pPlace->FindPlacename(q.m_strName, q.m_strState, q.m_strCountry, q.m_strStopForward,
                                                  &q.m_filter, match, unambiguous, err);
    // A match is cached even if the filter test below rejects it for the list.
    if (found == 1) CacheResult(match);
    QVLPlaceRecord current;
    // FillNameResults walks from the locator's position, so there must be a current record as well
    // as a passing match.
    if (m_pPlace->GetCurrentRecord(current) && bPassFilter(q, match)) {
      FillNameResults(match, q, err);
      m_pPlace->m_bCanShiftForward = m_pPlace->m_bCanShiftBackward = TRUE;
    } else {
      // Nothing was listed, so zero progress and an empty text are reported once to let the
      // display reset.
      m_dProgress = 0.0;
      m_strProgress.Empty();
      bInterruptProgressPlaceOrID(0);
    }
  } else if (q.m_nResultType == 3) {
    CQVLResult match;
    BOOL unambiguous = FALSE;
    const int32_t found = m_pPlace->FindPlacename(q.m_strName, q.m_strState, q.m_strCountry, q.m_strStopForward,
                                                  &q.m_filter, match, unambiguous, err);
    if (found == 1) {
      CacheResult(match);
      // An ambiguous match is still cached, but m_unambiguous receives an empty result.
      if (!unambiguous) match.Clear();
      m_unambiguous = match;
    }
  }
}

// Builds the list around match in three stages: records with the same name, then names after, then
// names before. The locator must stand on match and the list must be empty at the start. Later
// names have first claim on the maximum: with 2 before, 5 after and a maximum of 6, the match and
// 5 later names fill it and none before are read. Returns 0 if interrupted, keeping what was
// gathered.
int32_t CQVLMgr::FillNameResults(const CQVLResult& match, CQVLQueryPlace& q, CString& err) {
  if (!m_pPlace) return 1;
  const int32_t total = TotalNames(q);
  if (total < 1) return 1;
  const bool limited = q.m_nMaxResults >= 0;
  auto below_max = [&](int32_t count) { return !limited || count < q.m_nMaxResults; };
  m_nameResults.Add(new CQVLResult(match));
  int32_t count = 1;
  SetProgress(count, total);
  auto take = [&](const CQVLResult& r, bool front) {
    if (front)
      m_nameResults.InsertAt(0, new CQVLResult(r));
    else
      m_nameResults.Add(new CQVLResult(r));
    CacheResult(r);
    ++count;
    SetProgress(count, total);
  };
  auto passes = [&](const CQVLResult& r) { return bPassFilter(q, r) && PlaceRegionMatches(r, q); };

  // The same-name run, then the names after; the locator ends on the first record not yet looked at.
  bool interrupted = false, atEnd = false, onUnread = false;
  int32_t after = 0;
  // A maximum of 1 is already used up by the match, so the run is not read.
  if (!match.m_strName.IsEmpty() && !bStopNow(match.m_strName, q, TRUE) && (!limited || q.m_nMaxResults >= 2)) {
    while (below_max(count)) {
      if (bInterruptProgressPlaceOrID(0)) {
        interrupted = true;
        break;
      }
      CQVLResult r;
      if (!m_pPlace->ShiftCurrent(+1, err) || !CurrentPlaceResult(r)) {
        atEnd = true;
        break;
      }
      if (bStopNow(r.m_strName, q, TRUE) || _mbsicoll(r.m_strName, match.m_strName) != 0 || !passes(r)) {
        // The record that ended the run has not been judged as a name after. The locator stays on
        // it so that the next loop looks at it instead of skipping it.
        onUnread = true;
        break;
      }
      take(r, false);
      // Records of the run count as names after. The run itself is not held to m_nNamesAfter, so a
      // long one can use up that allowance.
      ++after;
    }
  }
  // Without an unread record the locator still stands on the match or on the last one taken, so it
  // moves on once to avoid listing that record twice.
  if (!interrupted && !atEnd && !onUnread && !m_pPlace->ShiftCurrent(+1, err)) atEnd = true;
  while (!interrupted && !atEnd && after < q.m_nNamesAfter && below_max(count)) {
    CQVLResult r;
    if (!CurrentPlaceResult(r)) break;
    if (bStopNow(r.m_strName, q, TRUE)) break;
    // Records that fail the filter or region are stepped over without using up the count.
    if (passes(r)) {
      take(r, false);
      ++after;
    }
    if (bInterruptProgressPlaceOrID(0)) {
      interrupted = true;
      break;
    }
    if (!m_pPlace->ShiftCurrent(+1, err)) break;
  }

  // The names before, from the match backwards.
  int32_t inserted = 0;
  // The forward stages moved the locator away, so it returns to the match by its saved block and
  // record.
  if (!interrupted && below_max(count) &&
      m_pPlace->SetCurrentPosition(err, match.m_nScanBlock, match.m_nScanRecord)) {
    while (inserted < q.m_nNamesBefore && below_max(count)) {
      CQVLResult r;
      if (!m_pPlace->ShiftCurrent(-1, err) || !CurrentPlaceResult(r)) break;
      if (bStopNow(r.m_strName, q, FALSE)) break;
      if (passes(r)) {
        // Each earlier name goes to the front, which keeps the list in scan order and pushes the
        // match one place down.
        take(r, true);
        ++inserted;
      }
      if (bInterruptProgressPlaceOrID(0)) {
        // The index is set on this exit too, since the names already inserted have moved the
        // match.
        m_nCurrentName = inserted;
        return 0;
      }
    }
  }
  if (!interrupted) {
    m_dProgress = 0.0;
    m_strProgress.Empty();
    if (bInterruptProgressPlaceOrID(0)) interrupted = true;
  }
  // With 2 names put in front, the match sits at index 2.
  m_nCurrentName = inserted;
  return interrupted ? 0 : 1;
}

// Moves by count passing records and rebuilds the list around the record reached. Zero count
// succeeds and leaves the list as it is. Otherwise it needs a filled list from an earlier query,
// and the shift flag for the wanted direction.
int32_t CQVLMgr::ShiftCurrentNameQueryInternal(int32_t count, CQVLQueryPlace& q, CString& err) {
  if (m_nameResults.GetSize() == 0 || !m_pPlace) return 0;
  if (count > 0 && !m_pPlace->m_bCanShiftForward) return 0;
  if (count < 0 && !m_pPlace->m_bCanShiftBackward) return 0;
  if (!q.Conform()) return 0;
  if (m_pPlace->RegionList().GetSize() > 0 && m_pPlace->RegionListExcludes(q.m_strCountry, q.m_strState, TRUE))
    return 0;
  if (count == 0) return 1;
  const int32_t direction = count > 0 ? 1 : -1;
  // Widened first, because the most negative 32-bit count has no positive counterpart in 32 bits.
  int64_t remaining = std::llabs(int64_t{count});
  int32_t startIndex = 0;
  // A forward shift counts from the first entry and uses the list to save reading. With 10 entries
  // and count 3, it starts at index 2 with 1 step left; with count 20, at index 9 with 11 left. A
  // backward shift starts at index 0.
  if (count > 0) {
    startIndex = static_cast<int32_t>(std::min<int64_t>(count, m_nameResults.GetSize()) - 1);
    remaining -= startIndex;
  }
  // A copy, because clearing the list below frees the entry it comes from.
  CQVLResult match = *m_nameResults[startIndex];
  if (!m_pPlace->SetCurrentPosition(err, match.m_nScanBlock, match.m_nScanRecord)) return 0;
  const bool keep = q.m_bKeepList != 0;
  if (!keep) ClearNameResults();
  bool stopped = false;
  while (remaining > 0) {
    if (bInterruptProgressPlaceOrID(0)) {
      stopped = true;
      break;
    }
    CQVLResult r;
    // Running out of records is not a failure: the loop ends with the last passing record as
    // match, and the list is built around that.
    if (!m_pPlace->ShiftCurrent(direction, err) || !CurrentPlaceResult(r)) break;
    if (bStopNow(r.m_strName, q, direction > 0)) {
      // Reaching a stop empties the list even if it was to be kept, and the shift returns 0.
      ClearNameResults();
      stopped = true;
      break;
    }
    if (bPassFilter(q, r) && PlaceRegionMatches(r, q)) {
      // Records that fail are passed over without counting as steps.
      match = r;
      --remaining;
    }
  }
  int32_t result = 0;
  // The locator may have gone past match while looking for more, so it is put back where
  // FillNameResults expects it.
  if (!stopped && m_pPlace->SetCurrentPosition(err, match.m_nScanBlock, match.m_nScanRecord)) {
    // Cleared even when the list was to be kept: FillNameResults appends, and the current index it sets
    // (the number of names it put before the match) counts from the start of the list, so in a kept
    // list it would point at an old entry instead of the new match.
    ClearNameResults();
    result = FillNameResults(match, q, err);
    m_pPlace->m_bCanShiftForward = m_pPlace->m_bCanShiftBackward = TRUE;
  }
  if (keep) m_pPlace->m_bCanShiftForward = m_pPlace->m_bCanShiftBackward = TRUE;
  return result;
}
