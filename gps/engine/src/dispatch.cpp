// The dispatch tables by protocol and by make.
#include <gps/engine/dispatch.h>

#include <gps/engine/device.h>
#include <gps/engine/garmin.h>
#include <gps/engine/lsi100.h>
#include <gps/engine/nmea.h>
#include <gps/engine/npp.h>
#include <gps/engine/sirf.h>
#include <gps/engine/taip.h>
#include <gps/engine/zodiac.h>

#include <array>

namespace gps {

namespace {

// Shared by all devices and indexed by protocol number. A handler left null in a row makes its
// wrapper below return −1.
std::array<GpsProtocolHandlers, kProtocolCount> g_rows{};
// Indexed by make rather than protocol, so a transfer service stays reachable while it switches
// the device to another protocol, as GarminServiceTransfer does.
std::array<GpsServiceTransfer, kMakeCount> g_transfer{};

// The only bounds check on m_nProtocol before it indexes the table; the wrappers rely on the null
// result for a number out of range.
const GpsProtocolHandlers* RowOf(const CGpsDevice& d) {
  if (d.m_nProtocol < 0 || d.m_nProtocol >= kProtocolCount) return nullptr;
  return &g_rows[static_cast<size_t>(d.m_nProtocol)];
}

}  // namespace

// Must run before the wrappers can reach a handler. Running it again only writes the same entries
// over; it does not clear rows set by others.
void RegisterBuiltinProtocols() {
  // Each protocol adds its row here, e.g. SetProtocolHandlers(eNAV_NMEA183, NmeaHandlers());
  SetProtocolHandlers(eNAV_NMEA183, NmeaHandlers());
  SetProtocolHandlers(eNAV_TAIP, TaipHandlers());
  SetProtocolHandlers(eNAV_GRMN_BIN, GarminHandlers());
  SetProtocolHandlers(eNAV_ZODIAC_BIN, ZodiacHandlers());
  SetProtocolHandlers(eNAV_NAVCORE_BIN, NavCoreHandlers());
  SetProtocolHandlers(eNAV_SIRF_BIN, SirfHandlers());
  SetProtocolHandlers(eNAV_VOSKARN_BIN, VoskarnHandlers());
  SetServiceTransfer(eGARMIN_NMEA_WPT, GarminServiceTransfer);
  SetServiceTransfer(eGARMIN_GARMIN, GarminServiceTransfer);
  SetServiceTransfer(eMAGELLAN_NMEA_WPT, MagellanServiceTransfer);
  SetProtocolHandlers(eNAV_NPP, NppHandlers());
  SetServiceTransfer(eBRUNTON, NppServiceTransfer);
  SetProtocolHandlers(eNAV_LSI100, LsiHandlers());
  SetServiceTransfer(eEAGLE, LsiServiceTransfer);
}

// Replaces the whole row, so handlers missing from the new one are lost rather than merged. A
// number out of range is ignored without a report.
void SetProtocolHandlers(int protocol, const GpsProtocolHandlers& row) {
  if (protocol < 0 || protocol >= kProtocolCount) return;
  g_rows[static_cast<size_t>(protocol)] = row;
}

void SetServiceTransfer(int make, GpsServiceTransfer fn) {
  if (make < 0 || make >= kMakeCount) return;
  g_transfer[static_cast<size_t>(make)] = fn;
}

void ClearProtocolHandlers() {
  g_rows.fill(GpsProtocolHandlers{});
  g_transfer.fill(nullptr);
}

// This and the wrappers below share one pattern: find the row, test the one handler, pass its
// result through. A −1 can therefore come from the handler as well as from an empty place.
int ReadFrame(CGpsDevice& d) {
  const auto* r = RowOf(d);
  return r && r->ReadFrame ? r->ReadFrame(d) : -1;
}

int ParseFrame(CGpsDevice& d) {
  const auto* r = RowOf(d);
  return r && r->ParseFrame ? r->ParseFrame(d) : -1;
}

int InitProtocol(CGpsDevice& d) {
  const auto* r = RowOf(d);
  return r && r->InitProtocol ? r->InitProtocol(d) : -1;
}

int SendUpdateRate(CGpsDevice& d, int rate) {
  const auto* r = RowOf(d);
  return r && r->SendUpdateRate ? r->SendUpdateRate(d, rate) : -1;
}

int SendSecondRate(CGpsDevice& d, int rate) {
  const auto* r = RowOf(d);
  return r && r->SendSecondRate ? r->SendSecondRate(d, rate) : -1;
}

int SendSmoothing(CGpsDevice& d, int track, int pinning, int altitude) {
  const auto* r = RowOf(d);
  return r && r->SendSmoothing ? r->SendSmoothing(d, track, pinning, altitude) : -1;
}

int ResendRequest(CGpsDevice& d) {
  const auto* r = RowOf(d);
  return r && r->ResendRequest ? r->ResendRequest(d) : -1;
}

// Looks up by m_nMake, with its own bounds check because RowOf covers protocols only.
int ServiceTransfer(CGpsDevice& d) {
  if (d.m_nMake < 0 || d.m_nMake >= kMakeCount) return -1;
  GpsServiceTransfer fn = g_transfer[static_cast<size_t>(d.m_nMake)];
  return fn ? fn(d) : -1;
}

}  // namespace gps
