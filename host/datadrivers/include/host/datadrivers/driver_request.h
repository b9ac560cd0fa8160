// The request side of the data-driver protocol: how the host reads the records a driver delivers for a
// map rectangle, and how a component's driver becomes the drawing source of its layer in the map view.
//
// FetchDriverRecords asks the wrapper for the driver it serves now (a detached wrapper serves none:
// QVDD_E_NO_DRIVER, nothing delivered), opens a region request for the rectangle (x1 > x2 crosses the
// +-180 degree line), the filter and the parameter set, fetches every record into one output record of
// 10 text slots of 256 bytes and 8192 point places, and closes the request. It answers 0 when the request
// was opened and read to its end, QVDD_E_NOTHING when the driver had nothing to deliver (an empty
// result, not a failure), or the driver's code for BeginRequest (QVDD_E_ALREADY_OPEN leaves the other
// reader's request open; any other refusal is closed again). The host's "everything" filter is a
// kind-1 filter holding feature code 0 (EverythingFilter).
#pragma once

#include <host/datadrivers/data_driver_wrapper.h>
#include <host/map/map_model.h>
#include <lumera/packed_points.h>
#include <qvfc/qvfc.h>

#include <vector>

namespace host {

inline constexpr int32_t kRequestTextSlots = 10;
inline constexpr int32_t kRequestTextBytes = 256;
inline constexpr uint32_t kRequestPointPlaces = 8192;

int32_t FetchDriverRecords(const QuorvelFrameworkDataDriver* wrapper, const lumera::PackedRect& rect, HFILTER filter,
                           const ParameterSet* params, std::vector<map::DrawRecord>* out);

// A kind-1 filter holding feature code 0, the ancestor of every scope-0 code; made once per process.
HFILTER EverythingFilter();

// The packed rectangle a view shows (its rotated corners' bounds), cut to the world's latitudes; a view
// beyond the +-180 degree line gives x1 > x2.
lumera::PackedRect ViewRectangle(const map::ViewState& view);

// Makes the wrapper's driver the drawing source of the component's layer: ResultHost slot 4 (a redraw
// of that layer) then replaces the drawn records with what the driver delivers for the primary view.
// The wrapper is held by the source until the component's layer gets another one.
void RegisterDriverDrawing(map::MapModel& model, SHORT cookie, QuorvelFrameworkDataDriver* wrapper);

}  // namespace host
