#pragma once
// Boundary tracing on the envelope grid: an 8-neighbour walk of the Moore kind around a covered region,
// keeping the uncovered side on the left hand, and the conversions of a traced cell list back to world
// locations or into a grid.
//
// Direction codes (i to the right, j upward), increasing clockwise:
//   0 up-left (-1, +1)   1 up (0, +1)       2 up-right (+1, +1)  3 right (+1, 0)
//   4 down-right (+1, -1) 5 down (0, -1)    6 down-left (-1, -1) 7 left (-1, 0)

#include <vector>

#include "geometry/envelope/env_grid.h"
#include "geometry/envelope/env_lake_grid.h"
#include "geometry/values/geometry_values.h"

// c moved by the code's step; a code outside 0-7 gives (0, 0).
SEnvCell GetNeighbour(SEnvCell c, int code);
// The code of neighbour as seen from centre; -1 when they are equal or not 8-adjacent.
int GetDirection(SEnvCell neighbour, SEnvCell centre);

// The cell the next step from current (arrived at from the cell in direction backtrack) would move to;
// (-999999999, -999999999) when no neighbour is covered.
SEnvCell LookAhead(SEnvCell current, int backtrack, const CAEnvGrid& grid);

// Appends the closed boundary through start, beginning and ending with start (a lone cell gives start alone).
// start must be covered with an uncovered left neighbour, as a row scan from an empty cell finds it;
// otherwise, or when the walk does not close within the bound the grid's covered cells allow, nothing is
// appended and the answer is false.
bool TraceOutline(SEnvCell start, std::vector<SEnvCell>& out, const CAEnvGrid& grid);
// The same walk, also giving the box of the cells appended.
bool TraceOutlineBounded(SEnvCell start, const CAEnvGrid& grid, std::vector<SEnvCell>& out, SEnvCellBox& box);

// The row in which the outline search starts: from the first entry's body at its first pose (its first line
// or arc that gives one), else from the first band, else from that body's first circle; -1 when nothing
// drawable is known.
int FindSeedRow(CEnvLakeGrid& grid);

// World locations of the cells (empty for fewer than 3), each heading the mean direction of the steps into
// and out of its cell.
std::vector<CKr2DLocation> CellsToLocations(const CEnvLakeGrid& grid, const std::vector<SEnvCell>& cells);

// Draws the closed polyline through the cells into the grid and empties the list; a list of fewer than two
// cells is left as it is.
void DrawCellsBack(std::vector<SEnvCell>& cells, CAEnvGrid& grid);
// Sets every cell in the target, recording their box in its bounds, and empties the list.
void DrawCellsWithBounds(SEnvOutlineGrid& target, std::vector<SEnvCell>& cells);
