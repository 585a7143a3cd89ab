#pragma once
// Standing one rigid unit on a profile in its side view: the path's first coordinate runs along the
// direction of travel, its second is the height. The unit's front support stands at a given location on
// the path and its rearmost wheel group on the path behind it; a unit with more wheel groups is then
// settled onto one wheel of its rear axle group and one of its front axle group (or onto the front
// support). Shared by the DrivePath of trucks and trailers.

#include <vector>

#include "calc/calc_base.h"
#include "objmodel/data_truck_trailer.h"

// Writes the unit's body transform (translation (x, 0, height), pitched about y).
//  - offset: when any coordinate is non-zero it is the front support in the unit's frame (x along the
//    body, z the height; y is not used) and takes the place of the first wheel group;
//  - entries: the unit's wheel groups, front first (position and half length are read);
//  - front: where the front support stands in the path plane.
// The request gives the path and the segment index the searches start from (-1 counts as 0); it is
// not changed. False, with `body` untouched, when the unit has no wheel group or a wheel misses the path.
//
// Axle groups: wheel groups spaced within 1/1.2 to 1.2 times the rearmost spacing form one axle group; a
// wider gap closes the group, a closer one opens the next. Empty groups are dropped; of more than two
// groups the rearmost and the frontmost carry the unit. A unit whose wheels form a single group (and
// has no front support of its own) is split at the middle of its wheelbase; when that still leaves one
// group the unit keeps the pose on its front and rearmost wheels. Groups at one position always share an
// axle group; a unit whose front support and rearmost wheels coincide stands level on that point.
bool PlaceUnitOnPath(const SDrivePathRequest& request, const CPoint3D& offset,
                     const std::vector<SQODefWheelGroupEntry>& entries, const CKr2DLocation& front,
                     CMatrix3D& body);

// The steering and pitch formulas take asin of a ratio: the ratio is clamped into [-1, 1], and a zero
// divisor takes the limit the numerator's sign gives (0 when both are 0), so no NaN reaches a pose.
double SafeAsinRatio(double numerator, double divisor);
