// The report's event path without the control: an event source owning a CReportEventFirer (what the
// control will be) with the host's ReportContainer advised on its point, so that LoadRoute runs through
// the real dispatch path (firer, plat::fire_dispatch, the container's Invoke). qvhost report, its demo
// step, the tests and the benchmark use it.
#pragma once

#include <host/report/report_container.h>
#include <pellastor/event_firer.h>
#include <pellastor/route_model.h>

#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>

namespace host::report {

class EventSource : public plat::ComObjectRoot, public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(EventSource)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()
  pellastor::CReportEventFirer firer{this};
};

class ReportLink {
 public:
  // Both objects created and advised; the cookie given to the firer and the container alike.
  explicit ReportLink(SHORT cookie = 1);
  ~ReportLink();
  ReportLink(const ReportLink&) = delete;
  ReportLink& operator=(const ReportLink&) = delete;

  bool ok() const { return advised_; }
  ReportContainer& container() { return *container_; }
  pellastor::CReportEventFirer& firer() { return source_->firer; }
  // LoadRoute of the route the container holds under `key`.
  bool Load(LONG key, pellastor::CRouteLine* line);

 private:
  plat::ComObject<EventSource>* source_ = nullptr;
  plat::ComObject<ReportContainer>* container_ = nullptr;
  bool advised_ = false;
};

}  // namespace host::report
