// The host's item set (class QuorvelFrameworkItemSet, CLSID_QuorvelFrameworkItemSet): a list of result
// items a component gathers (IQuorvelFramework_ItemSet slot 3, one reference each) and hands to the
// result service as a result set (it answers IQuorvelFramework_ResultSet: count and items).
#pragma once

#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <vector>

namespace host::search {

class ItemSetObject : public plat::ComObjectRoot,
                      public IQuorvelFramework_ItemSet,
                      public IQuorvelFramework_ResultSet {
 public:
  QV_COM_MAP_BEGIN(ItemSetObject)
  QV_COM_ENTRY(IID_IQuorvelFramework_ItemSet, IQuorvelFramework_ItemSet)
  QV_COM_ENTRY(IID_IQuorvelFramework_ResultSet, IQuorvelFramework_ResultSet)
  QV_COM_MAP_END()
  void FinalRelease();
  HRESULT AddItem(IUnknown* item) override;
  HRESULT GetCount(LONG* count) override;
  HRESULT GetItem(LONG index, IUnknown** item) override;

 private:
  std::vector<IUnknown*> items_;  // one reference each
};

// Registers the class in process (once); the host does it when it starts.
void RegisterItemSetClass();

}  // namespace host::search
