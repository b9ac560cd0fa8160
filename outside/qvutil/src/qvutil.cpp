// qvUtil: forwards to the one planar point-in-polygon core in Sarnex.
#include <qvutil/qvutil.h>

BOOL utlGeoPtInPoly(const geoPoint& pt, const geoPoint* poly, int32_t count) {
  return geoPtInPolyPlanar(pt, poly, count);
}
