// IQuorvel_GPS_Average::LoadData: the records of a ".gpl" track log as points of the averaging layer.
#include <gps/component/gps_system.h>
#include <gps/component/module_strings.h>

#include <gps/engine/track_log.h>

#include <plat/com/bstr.h>
#include <toolkit/map/map_object_ref.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace gps::component {

namespace {

// The symbol codes of a log point by its fix status (A, then B); an unknown status takes those of 0 and 1.
void LogPointCodes(uint32_t status, uint32_t* a, uint32_t* b) {
  if (status == 2 || status == 4) {
    *a = 0x0882081Au, *b = 0x08820814u;
  } else if (status == 3 || status == 5) {
    *a = 0x0882081Bu, *b = 0x08820816u;
  } else {
    *a = 0x08820819u, *b = 0x08820812u;
  }
}

// Logs of more records than this load with the host's progress window.
constexpr uint32_t kProgressAbove = 500;

}  // namespace

HRESULT CGpsSystem::LoadData(BSTR path, SHORT* result) {
  if (!result) return E_POINTER;
  return plat::com_guard([&] {
    const std::string text = path ? plat::bstr_to_cp1252(path) : std::string();
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    *result = !lower.empty() && lower.find(".gpl") != std::string::npos && LoadLogPoints(text) ? -1 : 0;
    return S_OK;
  });
}

bool CGpsSystem::LoadLogPoints(const std::string& path) {
  CGpsLogFile reader;  // its own: the track log may be playing or recording meanwhile
  if (!reader.OpenForReading(path.c_str())) return false;
  CGpsMapObjectRef& ref = m_averagingLayer.Ref();
  const int16_t units = 1;  // the records' own (feet); averages are made of these
  const uint32_t count = CountGpsLogRecords(path.c_str());
  // A long log shows the host's progress window, when the host opens one.
  plat::ComPtr<IQuorvelFramework_HostService1> window;
  if (count > kProgressAbove && m_hostService1) {
    m_hostService1->QueryInterface(IID_IQuorvelFramework_HostService1, window.put_void());
    if (window && FAILED(window->Open(m_componentCookie))) window = nullptr;
  }
  const LONG total = static_cast<LONG>(std::min<uint32_t>(count, 0x7FFFFFFF));
  LONG shown = 1;
  if (window) {
    window->SetTitle(Bstr("Displaying GPS log points on the map."));
    window->SetText(Bstr("..."));
    window->SetRange(1, total);
    LONG previous = 0;
    window->SetPosition(1, &previous);
    window->ShowCancel(1);
    window->SetCancelText(Bstr(ModuleString(kStrCancel)));
  }
  while (reader.ReadNextRecord()) {
    if (window) {
      // Numbered by the reader's index, so that skipped records advance the bar too.
      const LONG number = reader.GetRecordIndex();
      char text[48];
      std::snprintf(text, sizeof text, "Point %d of %d", static_cast<int>(number), static_cast<int>(total));
      window->SetText(Bstr(text));
      window->Step(number - shown);
      shown = number;
      SHORT cancelled = 0;
      if (SUCCEEDED(window->Cancelled(&cancelled)) && cancelled) break;  // the points so far stay
    }
    const auto packed = PackFix(reader.GetLatitude(), reader.GetLongitude());
    if (!packed) continue;
    MapPointRecord point;
    point.packedX = static_cast<int32_t>(packed->x);
    point.packedY = static_cast<int32_t>(packed->y);
    point.elevation = reader.GetElevation(units);
    uint32_t a = 0, b = 0;
    LogPointCodes(reader.GetStatus(), &a, &b);
    point.typeCodeA = static_cast<int32_t>(a);
    point.typeCodeB = static_cast<int32_t>(b);
    point.label = std::string(reader.GetDateText()) + " " + reader.GetTimeText();
    uint64_t bits;
    std::memcpy(&bits, &point.elevation, sizeof bits);
    ref.AddTrailPoint(static_cast<uint32_t>(point.packedY), static_cast<uint32_t>(point.packedX),
                      static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), a, b, point.label.c_str());
  }
  if (window) window->End(0);
  reader.Close();
  if (IQuorvelFramework_AnnotationList2* service = toolkit::MapAnnotationService()) service->Redraw(0);
  return true;
}

}  // namespace gps::component
