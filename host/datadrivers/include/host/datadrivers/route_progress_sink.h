// The host's progress sink for route calculations (IQuorvelFramework_RouteProgressSink): each report
// prints "progress N%" to its stream and is recorded; it never cancels unless told to at a percentage.
#pragma once

#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <functional>
#include <ostream>
#include <vector>

namespace host {

class RouteProgressSink : public plat::ComObjectRoot, public IQuorvelFramework_RouteProgressSink {
 public:
  QV_COM_MAP_BEGIN(RouteProgressSink)
  QV_COM_ENTRY(IID_IQuorvelFramework_RouteProgressSink, IQuorvelFramework_RouteProgressSink)
  QV_COM_MAP_END()

  HRESULT Progress(LONG percent, SHORT* cancel) override;

  // Where the lines go (null: nowhere).
  void SetStream(std::ostream* out) { out_ = out; }
  // Called on each report before the answer (tests call back into the component from here).
  void OnReport(std::function<void(LONG percent, SHORT* cancel)> f) { on_report_ = std::move(f); }
  const std::vector<LONG>& reports() const { return reports_; }

 private:
  std::ostream* out_ = nullptr;
  std::function<void(LONG, SHORT*)> on_report_;
  std::vector<LONG> reports_;
};

}  // namespace host
