/*
 * Ties an event source to a container that receives its events over a COM connection point, and
 * loads route lines through that source.
 */
#include <host/report/report_link.h>

#include <pellastor/route_loader.h>

namespace host::report {

ReportLink::ReportLink(SHORT cookie) {
  plat::CreateObject(&source_);
  plat::CreateObject(&container_);
  source_->firer.SetControlCookie(cookie);
  container_->cookie = cookie;
  DWORD advise = 0;
  advised_ = plat::com_advise(source_->GetControllingUnknown(), container_->GetControllingUnknown(),
                              pellastor_tlb::DIID__DPellastorEvents, &advise) == S_OK;
}

ReportLink::~ReportLink() {
  // Disconnect the listeners first, while this object still holds both references.
  source_->firer.point().UnadviseAll();
  source_->Release();
  container_->Release();
}

bool ReportLink::Load(LONG key, pellastor::CRouteLine* line) { return pellastor::LoadRoute(&source_->firer, key, line); }

}  // namespace host::report
