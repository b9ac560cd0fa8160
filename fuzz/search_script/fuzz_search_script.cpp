// The host's search script from arbitrary bytes: a refused script names its line; every entry of an
// accepted script is parsed and run by the host's search services (results, narrowing to an area,
// field texts, the items' list texts, kinds and rectangles after a sort), and every object handed out goes
// with its last reference.
#include <host/search/search_script.h>
#include <host/search/search_services.h>

#include <plat/com/bstr.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void RunEntry(host::search::SearchServices* services, const std::string& text) {
  IUnknown* query = nullptr;
  LONG code = 0, region = 0;
  BYTE area = 0, route = 0;
  BSTR message = nullptr;
  if (FAILED(services->ParseQuery(Bstr(text), 1, nullptr, nullptr, 0, 0, 0, &query, &code, &area, &route, &message,
                                  &region, 0, 0, 0, 0)) ||
      !query)
    std::abort();
  SysFreeString(message);
  for (int pass = 0; pass < 2; ++pass) {
    IUnknown *set = nullptr, *cursor = nullptr;
    BSTR matched = nullptr;
    LONG exec = 0;
    services->RunQuery(query, &set, &cursor, nullptr, nullptr, &exec, &matched);
    SysFreeString(matched);
    if (exec < 0 || exec > 5) std::abort();
    if (set) {
      IQuorvelFramework_ResultSet* results = nullptr;
      set->QueryInterface(IID_IQuorvelFramework_ResultSet, reinterpret_cast<void**>(&results));
      LONG count = 0;
      results->GetCount(&count);
      // The result lists sort by a field (latitude by value on the first pass) before reading it.
      if (FAILED(results->Sort(pass == 0 ? 2 : 0, static_cast<BYTE>(pass), pass))) std::abort();
      LONG sorted = -1;
      if (FAILED(results->GetCount(&sorted)) || sorted != count) std::abort();
      for (LONG i = 0; i < count; ++i) {
        IUnknown* item = nullptr;
        if (FAILED(results->GetItem(i, &item))) std::abort();
        for (LONG field : {0, 4, 5, 6, 22, 25, 26, 32}) {
          BSTR t = nullptr;
          services->GetFieldText(field, item, &t);
          SysFreeString(t);
        }
        IQuorvelFramework_ResultItem* result = nullptr;
        item->QueryInterface(IID_IQuorvelFramework_ResultItem, reinterpret_cast<void**>(&result));
        for (LONG which : {0, 1}) {
          BSTR t = nullptr;
          if (FAILED(result->GetText(which, &t))) std::abort();
          SysFreeString(t);
        }
        BSTR info = nullptr;
        result->GetInfoText(&info);
        SysFreeString(info);
        LONG kind = -1;
        QvMapRect r{};
        if (FAILED(result->GetKind(&kind)) || kind < 0 || kind > 3 || FAILED(result->GetDisplayRect(&r)) ||
            FAILED(result->GetFirstChoiceRect(&r)))
          std::abort();
        result->Release();
        item->Release();
      }
      results->Release();
      if (set->Release() != 0) std::abort();
    }
    if (cursor && cursor->Release() != 0) std::abort();
    // The second pass narrows the query to an area.
    IQuorvelFramework_PlaceQuery* q = nullptr;
    query->QueryInterface(IID_IQuorvelFramework_PlaceQuery, reinterpret_cast<void**>(&q));
    q->SetSearchRect(QvMapRect{0x7F000000u, 0x7F000000u, 0x81000000u, 0x81000000u});
    q->Release();
  }
  if (query->Release() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  host::search::SearchScript script;
  std::string error;
  if (!script.Parse(text, &error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  plat::ComObject<host::search::SearchServices>* services = nullptr;
  plat::CreateObject(&services);
  services->SetScript(&script);
  size_t start = 0;
  int entries = 0;
  while (start < text.size() && entries < 50) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t at = line.find("search ");
    if (at == std::string::npos) continue;
    const std::string entry = line.substr(at + 7);
    if (!script.Find(entry)) continue;
    RunEntry(services, entry);
    ++entries;
  }
  if (services->Release() != 0) std::abort();
  return 0;
}
