// What a manager keeps beside its exported members: the phrase and area-code tables, the state FIPS map
// and the host object through which its locators reach it.
#pragma once

#include "area_codes.h"
#include "locator_host.h"
#include "phrase_table.h"

#include <ambrel/qvl_mgr.h>

#include <deque>
#include <map>
#include <set>
#include <string>

namespace ambrel::detail {

// The locators' view of their manager.
class ManagerLocatorHost : public QVLLocatorHost {
 public:
  ManagerLocatorHost(CQVLMgr& mgr, const PhraseTable* phrases) : m_mgr(mgr), m_phrases(phrases) {}

  BOOL ExpandName(const char* codes, int32_t count, QVLPhraseKind kind, CString& out) const override;
  int32_t GetPlacesTimestamp() const override { return m_mgr.GetPlacesTimestamp(); }
  int32_t GetSpatialTimestamp() const override { return m_mgr.GetSpatialTimestamp(); }
  BOOL IsPhraseFileEmpty(const CString& fileName) const override;
  CString GetCollSequence() const override { return m_mgr.GetCollSequence(); }
  uint8_t GetCharOrder(char c) const override { return m_mgr.GetCharOrder(c); }
  char NextASCIICharAfterNoCase(char c) const override { return m_mgr.NextASCIICharAfterNoCase(c); }
  char NextASCIICharBeforeNoCase(char c) const override { return m_mgr.NextASCIICharBeforeNoCase(c); }
  void FormatRegion(CString& name, CString& parent, const CString& country, const CString& state) const override {
    m_mgr.FormatRegion(name, parent, country, state, 0);
  }
  BOOL bAdmHasChild(const CString& country, const CString& state) const override {
    return m_mgr.bAdmHasChild(country, state);
  }
  BOOL AssertValidateResultCodes(const CQVLResult& result) const override {
    return m_mgr.AssertValidateResultCodes(result);
  }
  BOOL bInterruptProgressPlaceOrID(int32_t fresh) override;
  BOOL bInterruptProgressSpatial() override;
  BOOL bNewFCSystem() const override { return m_mgr.bNewFCSystem(); }

 private:
  CQVLMgr& m_mgr;
  const PhraseTable* m_phrases;  // spatial, places
};

// A map with a first-in-first-out bound: when full, the oldest key goes before a new one is stored;
// storing an existing key replaces its value.
template <class Key>
class BoundedCache {
 public:
  explicit BoundedCache(size_t bound) : m_bound(bound) {}
  bool Find(const Key& key, std::string& value) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
      value.clear();
      return false;
    }
    value = it->second;
    return true;
  }
  void Store(const Key& key, const std::string& value) {
    if (auto it = m_values.find(key); it != m_values.end()) {
      it->second = value;
      return;
    }
    if (m_values.size() >= m_bound && !m_order.empty()) {
      m_values.erase(m_order.front());
      m_order.pop_front();
    }
    m_values[key] = value;
    m_order.push_back(key);
  }
  void Clear() {
    m_values.clear();
    m_order.clear();
  }
  size_t Size() const { return m_values.size(); }

 private:
  size_t m_bound;
  std::map<Key, std::string> m_values;
  std::deque<Key> m_order;
};

struct MgrReference {
  explicit MgrReference(CQVLMgr& mgr) : host(mgr, phrases) {}

  ManagerLocatorHost host;
  PhraseTable phrases[2];  // spatial, places
  AreaCodeTable areaCodes;
  bool areaCodesLoaded = false;
  std::map<std::string, uint32_t> stateFIPS;
  BoundedCache<uint32_t> zipCache{300};
  BoundedCache<uint32_t> placeCache{200};
  BoundedCache<uint32_t> placePlusCache{200};
  BoundedCache<std::string> countyCache{300};
  // The user-edit records named as unable to be a place, while the database stays open.
  std::set<int32_t> unplaceableEdits;
};

}  // namespace ambrel::detail
