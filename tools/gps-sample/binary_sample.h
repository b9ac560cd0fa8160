// The sample drive as binary receiver captures: Garmin position reports (packet 51, DLE-framed and
// stuffed) and SiRF clock status, navigation solution, tracker data and raw measurements (MIDs 7, 2, 4
// and 28, public layouts) with pseudoranges from a fixed satellite geometry.
#pragma once

#include <gps/engine/track_log.h>

#include <string>
#include <vector>

std::string GarminSample(const std::vector<gps::GpsLogRecord>& drive);
std::string SirfSample(const std::vector<gps::GpsLogRecord>& drive);
