/*
 * Records and prints each report before the callback runs, which alone may set cancel.
 */
#include <host/datadrivers/route_progress_sink.h>

namespace host {

HRESULT RouteProgressSink::Progress(LONG percent, SHORT* cancel) {
  reports_.push_back(percent);
  if (out_ != nullptr) *out_ << "progress " << percent << "%\n";
  if (on_report_) on_report_(percent, cancel);
  return S_OK;
}

}  // namespace host
