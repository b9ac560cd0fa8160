// A container for the report's tests: a COM object, advised on the report's event point, that answers
// every route event from routes of the model (so loading a route it holds gives that route back), logs
// each event with its cookie, and follows a script of rules that fail, ignore or answer an event.
#pragma once

#include <pellastor/event_call.h>
#include <pellastor/route_model.h>

#include <plat/com/dispatch.h>
#include <plat/com/unknown.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pellastor::testing {

class ModelContainer : public plat::ComObjectRoot, public plat::DispatchBase {
 public:
  QV_COM_MAP_BEGIN(ModelContainer)
  QV_COM_ENTRY(IID_IDispatch, plat::DispatchBase)
  QV_COM_ENTRY(pellastor_tlb::DIID__DPellastorEvents, plat::DispatchBase)
  QV_COM_MAP_END()

  enum class Action { Fail, Ignore, Answer };
  // A rule on an event: when its indexes (after the route key) match `a` and `b` (none: any), the event
  // is failed (flag 0, outputs untouched), ignored (nothing written, the flag neither) or answered by
  // `answer` instead of the route.
  struct Rule {
    DISPID id;
    std::optional<LONG> a;
    std::optional<LONG> b;
    Action action;
    bool once = false;
    std::function<void(const EventCall&)> answer;
  };

  HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excep, UINT* arg_err) override;

  std::map<LONG, CRouteLine> routes;
  std::map<LONG, std::string> place_names;
  std::vector<Rule> rules;
  std::vector<DISPID> log;        // every event received, in order
  std::vector<SHORT> cookies;     // the cookie of each
  std::vector<HRESULT> refusals;  // what Invoke refused

 private:
  void Answer(const EventCall& call);
};

}  // namespace pellastor::testing
