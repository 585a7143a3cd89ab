#pragma once
// The curve at a distance to the right of a chain of lines and arcs: an airplane's half outline (nose to
// tail along one side) grown by a clearance. With caps the result starts and ends on the centre line like
// the half outline. The result bounds a filled region, so offset pieces that cross at concave corners are
// left crossing.

#include "geometry/entities/block_descriptor.h"

// An arc about the centre from the start location to the end, unset style, no layer; where the two ends lie
// within 0.001 of each other in both coordinates, which a three-point arc reads as a whole circle, the
// straight chord between them (nothing when they coincide).
void AddArcOrChord(CBlockDescriptor& block, const CKr2DLocation& start, const CKr2DPoint& end,
                   const CKr2DPoint& centre);

// Empties the destination (entities and drawing-flags word) and draws the offset of the source's chain of
// lines and three-point arcs into it (other entities, and lines shorter than a millimetre, are passed
// over). Always true.
bool OffsetChain(const CBlockDescriptor& source, bool withoutCaps, CBlockDescriptor& destination, double d);
