// NMEA 0183: the Magellan waypoint, route and track transfer (make 8).
//
// Transfer kinds (m_nTransferCommand / m_nTransferOp): 1 download waypoints, 2 download a route,
// 3 upload waypoints, 4 upload a route, 5 upload a track, 6 download a track. Every sentence sent during
// a transfer gets its checksum, is kept as the last request (for a resend) and is written; a failed
// write is not reported: the transfer then ends by the engine's time-out.
#include <gps/engine/nmea.h>

#include <gps/engine/device.h>
#include <gps/engine/text.h>

#include <plat/sys/clock.h>

#include <cstring>

namespace gps {

namespace {

enum : int32_t {
  kDownloadWaypoints = 1,
  kDownloadRoute = 2,
  kUploadWaypoints = 3,
  kUploadRoute = 4,
  kUploadTrack = 5,
  kDownloadTrack = 6,
};

// A buffer for cleaned or received text of this width needs one byte more for the terminator. The
// stored name itself may fill all 15 characters and then has no terminator.
constexpr size_t kNameWidth = 15;
constexpr size_t kCommentWidth = 20;

void Stamp(CGpsDevice& d) { d.m_tLastTransfer = plat::Time(); }

// The checksum is written into the caller's buffer, so it must be writable, and the length is
// taken only after that. The request is kept before the write, so a copy for the resend exists
// even when the write fails.
void Send(CGpsDevice& d, char* text) {
  NmeaFillChecksum(text);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  const auto count = static_cast<uint32_t>(std::strlen(text));
  d.SetLastRequest(bytes, count);
  PortWrite(d.m_port, bytes, count);
}

void SendCommand(CGpsDevice& d, const char* body) {
  char text[96];
  FormatText(text, sizeof(text), "$PMGNCMD,%s*CS\r\n", body);
  Send(d, text);
}

// With the operation back at 0, a later $PMGNCSM, for instance one that answers END, no longer
// reaches UploadNext. m_nTransferType is left as it was.
void EndTransfer(CGpsDevice& d) {
  d.m_bTransferDone.store(1);
  d.m_nTransferOp = 0;
  d.m_nTransferCommand = 0;
}

// "$PMGNCSM,XX": the checksum of the received sentence (its characters after "$" up to the CR).
void Acknowledge(CGpsDevice& d, const char* sentence) {
  uint8_t x = 0;
  for (const char* p = sentence + 1; *p && *p != '\r' && *p != '\n'; ++p) x ^= static_cast<uint8_t>(*p);
  char text[32];
  FormatText(text, sizeof(text), "$PMGNCSM,%02X*CS\r\n", x);
  Send(d, text);
}

// The zero fill removes what a longer earlier text left behind. A text of full width is stored
// without a terminator, so readers have to bound it by the width, as the strnlen and strncmp calls
// here do.
void StoreText(char* slotText, size_t width, const char* text) {
  std::memset(slotText, 0, width);
  std::memcpy(slotText, text, strnlen(text, width));
}

bool Field(const char* s, int n, char* out, size_t size) { return NmeaGetField(s, out, size, n) > 0; }

// Latitude fields `first`, `first + 1`, longitude `first + 2`, `first + 3`; a missing value is 0.
void FieldPosition(const char* s, int first, double* lat, double* lon) {
  char a[64], h[8];
  NmeaGetField(s, a, sizeof(a), first);
  NmeaGetField(s, h, sizeof(h), first + 1);
  // The latitude has to be parsed before the next two reads, because both buffers are reused for
  // the longitude.
  if (!NmeaParseLatitude(a, h, lat)) *lat = 0;
  NmeaGetField(s, a, sizeof(a), first + 2);
  NmeaGetField(s, h, sizeof(h), first + 3);
  if (!NmeaParseLongitude(a, h, lon)) *lon = 0;
}

// The position fills fields 1 to 4, two fields stay empty, and the name and comment land in 7 and
// 8, where HandleWaypoint reads them on a download. Cleaning comes first because a comma or star
// inside a name would shift the fields or look like the start of the checksum.
void SendWaypoint(CGpsDevice& d, const GpsWaypoint& w) {
  char name[kNameWidth + 1], comment[kCommentWidth + 1], pos[64], text[192];
  CleanTransferText(w.name, kNameWidth, name);
  CleanTransferText(w.comment, kCommentWidth, comment);
  NmeaFormatPosition(w.latitude, w.longitude, pos, sizeof(pos));
  FormatText(text, sizeof(text), "$PMGNWPL,%s,,,%-15.15s,%s*CS\r\n", pos, name, comment);
  Send(d, text);
}

void SendRouteSentence(CGpsDevice& d) {
  const int32_t cur = d.m_nWaypointCursor;
  const int32_t count = d.m_nWaypointCount;
  // Each sentence names two waypoints, so the total is half the count rounded up: 3 waypoints give
  // int(2.0) = 2 sentences. The cursor stands on the first name of a pair, so 0 gives sentence 1
  // and 2 gives int(1.5) + 1 = 2.
  const int total = static_cast<int>(count * 0.5 + 0.5);
  const int number = static_cast<int>(cur * 0.5 + 0.5) + 1;
  char first[kNameWidth + 1], second[kNameWidth + 1], text[160];
  CleanTransferText(d.m_waypoints[static_cast<size_t>(cur)].name, kNameWidth, first);
  if (cur + 1 < count) {
    CleanTransferText(d.m_waypoints[static_cast<size_t>(cur + 1)].name, kNameWidth, second);
    FormatText(text, sizeof(text), "$PMGNRTE,%d,%d,c,%02d,%-15.15s,%-15.15s,*CS\r\n", total, number,
               d.m_nRouteNumber, first, second);
  } else {
    FormatText(text, sizeof(text), "$PMGNRTE,%d,%d,c,%02d,%-15.15s,*CS\r\n", total, number, d.m_nRouteNumber,
               first);
  }
  Send(d, text);
}

// The next upload item, or END when the cursor has reached the count (an odd route leaves it above).
void UploadNext(CGpsDevice& d) {
  const int32_t cur = d.m_nWaypointCursor;
  if (cur >= d.m_nWaypointCount || cur < 0 || cur >= kMaxWaypoints) {
    SendCommand(d, "END");
    EndTransfer(d);
    return;
  }
  Stamp(d);
  const GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(cur)];
  // The choice goes by m_nTransferType, while MagellanHandleSentence lets a call through by
  // m_nTransferOp. Both must hold the same upload kind, or nothing is sent here and the cursor
  // stays put.
  switch (d.m_nTransferType) {
    case kUploadWaypoints:
      SendWaypoint(d, w);
      d.SetWaypointCursor(cur + 1);
      break;
    case kUploadTrack: {
      // The stored route name is kept; the sentence carries a cleaned copy (the default name ends in
      // a line feed, which would end the sentence before its checksum).
      char route[sizeof(d.m_szRouteName)], pos[64], text[192];
      CleanTransferText(d.m_szRouteName, sizeof(d.m_szRouteName) - 1, route);
      NmeaFormatPosition(w.latitude, w.longitude, pos, sizeof(pos));
      // The fraction of the time field carries the cursor, so point 7 goes out as 000000.07. The A
      // is field 8, the mark HandleTrack asks for before it stores a point.
      FormatText(text, sizeof(text), "$PMGNTRK,%s,0,M,000000.%02d,A,%s*CS\r\n", pos, cur, route);
      Send(d, text);
      d.SetWaypointCursor(cur + 1);
      break;
    }
    case kUploadRoute:
      // One call sends one sentence: two waypoints, then the route sentence naming them. With
      // three waypoints, step 0 sends 0, step 1 sends 1 and takes the cursor back to 0, and step 2
      // names both and moves it to 2. Step 0 then sends 2, finds no partner and goes straight to
      // step 2, which leaves the cursor at 4, so the next call sends END.
      if (d.m_nRouteStep == 0) {
        SendWaypoint(d, w);
        d.SetWaypointCursor(cur + 1);
        if (d.m_nWaypointCursor >= d.m_nWaypointCount) {
          // Takes back the advance, so that the route sentence starts at the waypoint just sent.
          d.SetWaypointCursor(d.m_nWaypointCursor - 1);
          d.m_nRouteStep = 2;
        } else {
          d.m_nRouteStep = 1;
        }
      } else if (d.m_nRouteStep == 1) {
        SendWaypoint(d, w);
        d.SetWaypointCursor(cur - 1);  // one up for the waypoint sent, two back for the route sentence
        d.m_nRouteStep = 2;
      } else {
        SendRouteSentence(d);
        d.SetWaypointCursor(cur + 2);
        d.m_nRouteStep = 0;
      }
      break;
    default:
      break;
  }
}

int HandleWaypoint(CGpsDevice& d, const char* s) {
  char name[kNameWidth + 1], comment[kCommentWidth + 1];
  NmeaGetField(s, name, sizeof(name), 7);
  NmeaGetField(s, comment, sizeof(comment), 8);
  double lat, lon;
  FieldPosition(s, 1, &lat, &lon);
  if (d.m_nTransferOp != kDownloadRoute) {
    // A full store still acknowledges the sentence; the -1 tells the caller that nothing was
    // stored.
    if (d.m_nWaypointCount >= kMaxWaypoints) {
      Acknowledge(d, s);
      return -1;
    }
    GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(d.m_nWaypointCount)];
    w = GpsWaypoint{};
    w.latitude = lat;
    w.longitude = lon;
    StoreText(w.name, kNameWidth, name);
    StoreText(w.comment, kCommentWidth, comment);
    Stamp(d);
    d.SetWaypointCount(d.m_nWaypointCount + 1);
  } else if (d.m_nRouteStep == 4) {
    // The route's names are the first `cursor` slots; the first unfilled one with this name takes it.
    const int32_t names = d.m_nWaypointCursor < kMaxWaypoints ? d.m_nWaypointCursor : kMaxWaypoints;
    for (int32_t i = 0; i < names; ++i) {
      GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(i)];
      Stamp(d);
      // Latitude 0 marks a slot that has a name but no position yet. The scan goes on after a
      // match, so a route that lists one name twice gets both slots filled from a single sentence.
      if (std::strncmp(w.name, name, kNameWidth) != 0 || w.latitude != 0.0) continue;
      w.latitude = lat;
      w.longitude = lon;
      StoreText(w.comment, kCommentWidth, comment);
      w.time = 0;
    }
    // In this phase the count tells how many waypoint sentences came in, matched or not. It picks
    // no slot, and HandleCommand puts the number of names back at END.
    d.SetWaypointCount(d.m_nWaypointCount + 1);  // kept within the store
  }
  Acknowledge(d, s);
  return 0;
}

int HandleRoute(CGpsDevice& d, const char* s) {
  char f[64];
  NmeaGetField(s, f, sizeof(f), 3);
  const bool names = std::strcmp(f, "c") == 0;
  if (names && Field(s, 4, f, sizeof(f)) && static_cast<int32_t>(ParseUnsigned(f)) == d.m_nRouteNumber) {
    // Names start at field 5 and the loop stops at the first empty one, so a sentence may carry
    // one name or several.
    for (int n = 5; Field(s, n, f, sizeof(f)); ++n) {
      if (f[0] >= 'a' && f[0] <= 'z') continue;  // a symbol letter, not a name
      if (d.m_nWaypointCount >= kMaxWaypoints) break;
      GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(d.m_nWaypointCount)];
      // The reset matters beyond tidiness: HandleWaypoint later takes a latitude other than 0 as
      // already filled and would skip the slot.
      w = GpsWaypoint{};
      StoreText(w.name, kNameWidth, f);
      Stamp(d);
      d.SetWaypointCount(d.m_nWaypointCount + 1);
    }
  }
  Acknowledge(d, s);
  return 0;
}

int HandleTrack(CGpsDevice& d, const char* s) {
  if (d.m_nWaypointCount >= kMaxWaypoints) {
    Acknowledge(d, s);
    return -1;
  }
  char f[64];
  NmeaGetField(s, f, sizeof(f), 8);
  // A point without the A mark takes no slot but is acknowledged like the others.
  if (std::strcmp(f, "A") == 0) {
    GpsWaypoint& w = d.m_waypoints[static_cast<size_t>(d.m_nWaypointCount)];
    w = GpsWaypoint{};
    FieldPosition(s, 1, &w.latitude, &w.longitude);
    NmeaGetField(s, f, sizeof(f), 7);
    w.time = ParseDecimal(f);
    char name[kNameWidth + 1];
    if (Field(s, 9, name, sizeof(name))) StoreText(w.name, kNameWidth, name);
    Stamp(d);
    d.SetWaypointCount(d.m_nWaypointCount + 1);
  }
  Acknowledge(d, s);
  return 0;
}

int HandleCommand(CGpsDevice& d, const char* s) {
  char f[16];
  NmeaGetField(s, f, sizeof(f), 1);
  if (std::strcmp(f, "END") != 0) return 0;
  if (d.m_nTransferOp != kDownloadRoute) {
    d.SetWaypointCursor(d.m_nWaypointCount);
    Acknowledge(d, s);
    EndTransfer(d);
  } else if (d.m_nRouteStep == 3) {
    // The route's names have arrived: ask for the waypoint list, from the first name on.
    d.m_nRouteStep = 4;
    // The cursor must take the count before the count is cleared: from here on it holds the number
    // of names, which bounds the search in HandleWaypoint.
    d.SetWaypointCursor(d.m_nWaypointCount);
    d.SetWaypointCount(0);
    Stamp(d);
    if (d.m_nWaypointCursor == 0) {  // no names: the route is empty
      Acknowledge(d, s);
      EndTransfer(d);
      return 0;
    }
    char name[kNameWidth + 1], body[48];
    CopyBounded(name, d.m_waypoints[0].name, strnlen(d.m_waypoints[0].name, kNameWidth));
    FormatText(body, sizeof(body), "WAYPOINT,%-15.15s", name);
    SendCommand(d, body);
  } else {
    Acknowledge(d, s);
    // The count goes back to the number of names, so a name for which no waypoint came stays in
    // the store without a position.
    d.SetWaypointCount(d.m_nWaypointCursor);
    EndTransfer(d);
  }
  return 0;
}

}  // namespace

// The output needs width + 1 bytes. Lower case is raised before the test, and whatever is not a
// blank, hyphen, digit or letter becomes a hyphen, one for one: "Dock#2" gives "DOCK-2".
void CleanTransferText(const char* in, size_t width, char* out) {
  size_t n = 0;
  for (; n < width && in[n]; ++n) {
    char c = in[n];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out[n] = (IsBlank(c) || c == '-' || IsDigit(c) || IsLetter(c)) ? c : '-';
  }
  out[n] = 0;
}

int MagellanHandleSentence(CGpsDevice& d, int code, const char* sentence) {
  switch (code) {
    case kNmeaPMGNWPL: return HandleWaypoint(d, sentence);
    case kNmeaPMGNRTE: return HandleRoute(d, sentence);
    case kNmeaPMGNTRK: return HandleTrack(d, sentence);
    case kNmeaPMGNCMD: return HandleCommand(d, sentence);
    case kNmeaPMGNCSM:
      // Uploads are paced by the receiver: each $PMGNCSM releases one more sentence. During a
      // download it has no effect.
      if (d.m_nTransferOp == kUploadWaypoints || d.m_nTransferOp == kUploadRoute ||
          d.m_nTransferOp == kUploadTrack)
        UploadNext(d);
      return 0;
    default: return 0;
  }
}

int MagellanServiceTransfer(CGpsDevice& d) {
  const int32_t command = d.m_nTransferCommand;
  if (command == 0) return 0;
  // HANDON goes out before the request itself, so the copy kept for a resend is the later
  // sentence, not this one.
  SendCommand(d, "HANDON");
  switch (command) {
    case kDownloadWaypoints:
      SendCommand(d, "WAYPOINT");
      break;
    case kDownloadRoute:
      // Route 99 is served as a plain waypoint download. The operation is changed too, so that
      // HandleWaypoint appends to the store instead of looking for route names.
      if (d.m_nRouteNumber == 99) {
        d.m_nTransferOp = kDownloadWaypoints;
        SendCommand(d, "WAYPOINT");
      } else {
        char body[32];
        FormatText(body, sizeof(body), "ROUTE,%02d", d.m_nRouteNumber);
        SendCommand(d, body);
        d.m_nRouteStep = 3;
        Stamp(d);
      }
      break;
    case kDownloadTrack:
      SendCommand(d, "TRACK");
      break;
    case kUploadWaypoints:
    case kUploadTrack:
      d.SetWaypointCursor(0);
      UploadNext(d);
      break;
    case kUploadRoute: {
      d.SetWaypointCursor(0);
      char text[48];
      FormatText(text, sizeof(text), "$PMGNDRT,%02d*CS\r\n", d.m_nRouteNumber);
      Send(d, text);
      d.m_nRouteStep = 0;
      UploadNext(d);
      break;
    }
    default:
      break;
  }
  // A download starts from an empty store. An upload must keep its count, since that is the number
  // of items to send.
  if (command != kUploadWaypoints && command != kUploadRoute && command != kUploadTrack) {
    d.SetWaypointCount(0);
    d.SetWaypointCursor(0);
  }
  // Clearing the command makes the request go out once; m_nTransferOp stays set and steers the
  // handlers until EndTransfer.
  d.m_nTransferCommand = 0;
  return 0;
}

}  // namespace gps
