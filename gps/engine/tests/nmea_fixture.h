// Test support for the text protocols: capture loading (comment lines removed, CR LF restored) and a
// receiver record fed from bytes through a kind-2 port on a scratch file.
#pragma once

#include <gps/engine/device.h>
#include <gps/engine/dispatch.h>

#include <plat/testing/environment.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gps::testing {

// The "#" lines at the top of a capture removed.
std::string StripCommentLines(const std::string& bytes);
// A CR put before every bare LF (one already preceded by CR is left alone).
std::string RestoreCrLf(const std::string& bytes);
// A capture file as a feeder sends it: comment lines removed and, for text protocols, CR LF restored.
std::string LoadCapture(const std::string& path, bool text);

// A zero-filled receiver record on the heap with the given protocol and make.
std::unique_ptr<CGpsDevice> NewDevice(int protocol, int make, double startLat = 0, double startLon = 0);

// Feeds bytes through the protocol's reader and parser as the worker does (frame copied, then parsed),
// calling `after` with each frame's length and the parse result. The port is a kind-2 replay of a
// scratch file; its transcript (what the handlers wrote) is returned.
// `start`, when given, runs once the port is open, before the first byte is read (a transfer service
// sending its first request, say).
std::string Feed(CGpsDevice& d, const std::string& bytes,
                 const std::function<void(int len, int parsed)>& after = nullptr,
                 const std::function<void(CGpsDevice&)>& start = nullptr);

// An NMEA sentence "$BODY*CS\r\n" with its checksum filled in.
std::string Sentence(const std::string& body);

}  // namespace gps::testing
