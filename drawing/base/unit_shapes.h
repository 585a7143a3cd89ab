#pragma once
// The pieces of a unit's shape for the turning-envelope pipeline that ground vehicles build from their
// stored outline and their wheel groups: the outline grown by a clearance (with its fillet points as
// reference points), the extent rectangle of all wheels, and the swept shapes of single wheel groups.

#include <vector>

#include "geometry/entities/block_descriptor.h"
#include "geometry/envelope/turning_envelope.h"
#include "geometry/values/geometry_values.h"
#include "objmodel/gadget_wheels.h"

// The outline (lines, three-point arcs and circles, counter-clockwise) grown outward by the clearance when
// that exceeds half the resolution (rounded corners at convex turns, each adding its fillet's middle as a
// reference point), otherwise kept (the starts of sharp left turns become reference points); circles give
// their centres as reference points and are left out. Either way the outline ends closed and as straight
// lines within half the resolution. Always true.
bool PrepareUnitOutline(CBlockDescriptor& outline, std::vector<CKr2DPoint>& references, double clearance,
                        double resolution);

// The rectangle over all tyres of the groups, widened across by the margin, with its corners as reference
// points; nothing when no tyre counts.
void AddWheelExtentToShape(const CQODefWheelGroupList& groups, SEnvelopeShape& shape, double margin);

// Per group, the shape a group sweeps turning about its centre (two half circles stretched across by the
// margin) with three reference points on its circle; groups on one axle line (same x to the millimetre)
// are joined by a bar. A group with tyres beyond any real vehicle (or not finite) is left out.
void AddWheelGroupShapes(const CQODefWheelGroupList& groups, SEnvelopeShape& shape, double margin);
