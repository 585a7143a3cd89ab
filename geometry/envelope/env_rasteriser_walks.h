#pragma once
// The cell walks of the rasterisers, for any store of cells (a type with SetCellAt(int64_t i, int64_t j)):
// the grid when they draw, a plain bitmap when a benchmark measures the grid against one. Included at the end
// of env_rasterisers.h.

#include <algorithm>
#include <cstdlib>

#include "geometry/envelope/env_rasterisers.h"

template <bool Thick, class Cells>
void CAEnvLine::Walk(Cells& g) const {
    // The thick form adds the neighbour one step down the minor axis.
    auto setByRow = [&g](int64_t x, int64_t y) {
        g.SetCellAt(x, y);
        if constexpr (Thick) g.SetCellAt(x - 1, y);
    };
    auto setByColumn = [&g](int64_t x, int64_t y) {
        g.SetCellAt(x, y);
        if constexpr (Thick) g.SetCellAt(x, y - 1);
    };
    int64_t e = 0;
    switch (kind) {
    case 0:
        for (int64_t y = y0; y <= y1; ++y) setByRow(x0, y);
        break;
    case 1:
        for (int64_t x = x0; x <= x1; ++x) setByColumn(x, y0);
        break;
    case 2:
        for (int64_t x = x0, y = y0; x <= x1; ++x) {
            setByColumn(x, y);
            e += dy;
            if (2 * e >= dx) ++y, e -= dx;
        }
        break;
    case 3:
        for (int64_t y = y0, x = x0; y <= y1; ++y) {
            setByRow(x, y);
            e += dx;
            if (2 * e >= dy) ++x, e -= dy;
        }
        break;
    case 4:
        for (int64_t y = y0, x = x0; y <= y1; ++y) {
            setByRow(x, y);
            e += dx;
            if (-dy >= 2 * e) --x, e += dy;
        }
        break;
    case 5:
        for (int64_t x = x0, y = y0; x <= x1; ++x) {
            setByColumn(x, y);
            e += dy;
            if (-dx >= 2 * e) --y, e += dx;
        }
        break;
    default:
        break;
    }
}

// ---- conic tracker

namespace env_walk {

using Wide = __int128;

inline constexpr double kTwoPi = 6.283185307179586;

// Steps per octant 1-8 (index 0 unused). Octants run counter-clockwise by the direction of the gradient; the
// side move follows the octant's major axis, the diagonal move turns from it towards the curve's next octant.
inline constexpr int kDiagX[9] = {0, 1, 1, -1, -1, -1, -1, 1, 1};
inline constexpr int kDiagY[9] = {0, 1, 1, 1, 1, -1, -1, -1, -1};
inline constexpr int kSideX[9] = {0, 1, 0, 0, -1, -1, 0, 0, 1};
inline constexpr int kSideY[9] = {0, 0, 1, 1, 0, 0, -1, -1, 0};

inline Wide Abs(Wide v) { return v < 0 ? -v : v; }

// Four times the conic at (X / 2, Y / 2): whole numbers at the cells and at the midpoints between them.
template <class T>
T FourTimesAtHalves(const CEnvConic& c, T X, T Y) {
    return T(c.A) * X * X + T(c.B) * X * Y + T(c.C) * Y * Y + 2 * T(c.D) * X + 2 * T(c.E) * Y + 4 * T(c.F);
}

// The tracker at a cell P for one octant, everything four times the conic: the decision value d at the
// midpoint M between the side and the diagonal neighbour, its first differences u and v (the change of d
// when M moves by the side or the diagonal step) and their second differences k1, k2, k3; a step only adds
// them to one another. The octant ends where the cell's gradient reaches the next octant: in an odd
// octant where it no longer points against the diagonal step, in an even one against the side step; both
// are a fixed level of v or u (`exitAt`), as grad(P) . T = v - k3 - k2 / 2 and grad(P) . S = u - k1 - k2 / 2.
// Every value is the conic or a difference of it at cells and midpoints the walk reaches, so T needs only
// hold the conic over the walk's reach (`FitsSixtyFourBits`).
template <class T>
struct STracker {
    T d = 0, u = 0, v = 0;
    T k1 = 0, k2 = 0, k3 = 0;
    T exitAt = 0;
};

template <class T>
STracker<T> SetUpTracker(const CEnvConic& c, int o, int64_t x, int64_t y) {
    const T sx = kSideX[o], sy = kSideY[o], tx = kDiagX[o], ty = kDiagY[o];
    const T A = c.A, B = c.B, C = c.C;
    const T X = 2 * T(x) + sx + tx, Y = 2 * T(y) + sy + ty;  // twice the midpoint
    STracker<T> t;
    t.d = FourTimesAtHalves<T>(c, X, Y);
    // Four times the gradient at the midpoint.
    const T gx = 4 * A * X + 2 * B * Y + 4 * T(c.D);
    const T gy = 2 * B * X + 4 * C * Y + 4 * T(c.E);
    t.k1 = 8 * (A * sx * sx + B * sx * sy + C * sy * sy);
    t.k2 = 4 * (2 * A * sx * tx + B * (sx * ty + sy * tx) + 2 * C * sy * ty);
    t.k3 = 8 * (A * tx * tx + B * tx * ty + C * ty * ty);
    t.u = gx * sx + gy * sy + t.k1 / 2;
    t.v = gx * tx + gy * ty + t.k3 / 2;
    t.exitAt = (o & 1) ? t.k3 + t.k2 / 2 : t.k1 + t.k2 / 2;
    return t;
}

// A cell more than half a cell off the curve on the side that neither move of its octant turns towards
// (outside in an odd octant, inside in an even one), where the curve runs along the diagonal step so that the
// diagonal cell would be as far off: the walk would run parallel to the curve instead of onto it. The other
// side move (diagonal minus side) steps across towards the curve.
template <class T>
bool RunsParallel(const CEnvConic& c, int o, int64_t x, int64_t y) {
    const T sx = kSideX[o], sy = kSideY[o], tx = kDiagX[o], ty = kDiagY[o];
    const T X = 2 * T(x), Y = 2 * T(y);
    // Half a cell along the other side move from the cell and from its diagonal neighbour.
    const T here = FourTimesAtHalves<T>(c, X + tx - sx, Y + ty - sy);
    const T diagonal = FourTimesAtHalves<T>(c, X + 3 * tx - sx, Y + 3 * ty - sy);
    return (o & 1) ? here > 0 && diagonal > 0 : here < 0 && diagonal < 0;
}

// Whether four times the conic and its differences stay well inside 64 bits at every cell and midpoint within
// `reach` cells of the centre: then the walk runs in 64-bit arithmetic, else in 128-bit. Each term is held
// to the limit by division first, so that the bound itself cannot overflow.
inline bool FitsSixtyFourBits(const CEnvConic& c, int64_t reach) {
    const Wide limit = Wide(1) << 60;
    const Wide quadratic = Abs(c.A) + Abs(c.B) + Abs(c.C), linear = Abs(c.D) + Abs(c.E), constant = Abs(c.F);
    const Wide m = 2 * Wide(reach) + 4;  // the farthest doubled coordinate
    return quadratic <= limit / (m * m) && linear <= limit / (2 * m) && constant <= limit / 4 &&
           quadratic * m * m + 2 * linear * m + 4 * constant < limit;
}

enum class ETrackEnd { kOctantLeft, kEndReached, kOutOfSteps };

// Steps through one octant, plotting every cell it enters. The current cell is already plotted.
template <bool Odd, class T, class PlotFn>
ETrackEnd TrackOctant(STracker<T>& t, int o, int64_t& x, int64_t& y, int64_t& stepsLeft, bool watchEnd,
                      int64_t xe, int64_t ye, PlotFn& plot) {
    const int sx = kSideX[o], sy = kSideY[o], tx = kDiagX[o], ty = kDiagY[o];
    for (;;) {
        if ((Odd ? t.v : t.u) >= t.exitAt) return ETrackEnd::kOctantLeft;
        if (watchEnd && x - xe <= 1 && xe - x <= 1 && y - ye <= 1 && ye - y <= 1) {
            if (x != xe || y != ye) plot(xe, ye);
            return ETrackEnd::kEndReached;
        }
        if (stepsLeft-- <= 0) return ETrackEnd::kOutOfSteps;
        // Odd octants take the side step while the midpoint is inside, even ones while it is outside.
        if (Odd ? t.d < 0 : t.d > 0) {
            x += sx, y += sy;
            t.d += t.u;
            t.u += t.k1;
            t.v += t.k2;
        } else {
            x += tx, y += ty;
            t.d += t.v;
            t.u += t.k2;
            t.v += t.k3;
        }
        plot(x, y);
    }
}

// The walk from the start cell, already plotted, in octant o, `remaining` octant changes before the end's.
template <class T, class PlotFn>
void TrackFrom(const CEnvConic& c, int o, int remaining, int64_t stepsLeft, PlotFn& plot) {
    int64_t x = c.xs, y = c.ys;
    const int64_t xe = c.xe, ye = c.ye;
    // The start is the caller's cell, rounded per coordinate and so up to 0.71 cells off the curve.
    const bool startsAtEnd = remaining <= 1 && std::llabs(x - xe) <= 1 && std::llabs(y - ye) <= 1;
    while (!startsAtEnd && stepsLeft > 0 && RunsParallel<T>(c, o, x, y)) {
        x += kDiagX[o] - kSideX[o];
        y += kDiagY[o] - kSideY[o];
        --stepsLeft;
        plot(x, y);
    }
    for (;;) {
        STracker<T> t = SetUpTracker<T>(c, o, x, y);
        // One octant of slack on either side of the end's: cells near an octant boundary may see their
        // gradient on the other side of it than the end cell does.
        const bool watchEnd = remaining <= 1;
        const ETrackEnd end = (o & 1) ? TrackOctant<true>(t, o, x, y, stepsLeft, watchEnd, xe, ye, plot)
                                      : TrackOctant<false>(t, o, x, y, stepsLeft, watchEnd, xe, ye, plot);
        if (end != ETrackEnd::kOctantLeft) return;
        o = (o & 7) + 1;
        // Left the octant after the end's without meeting the end: it is not plotted.
        if (--remaining < -1) return;
    }
}

}  // namespace env_walk

template <class PlotFn>
void CEnvConic::WalkWith(PlotFn&& plot) const {
    using namespace env_walk;
    const int o = Octant(xs, ys);
    const int oe = Octant(xe, ye);
    if (o == 0 || oe == 0) {  // degenerate: nothing to follow
        plot(xs, ys);
        if (xs != xe || ys != ye) plot(xe, ye);
        return;
    }
    int remaining = (oe - o + 8) % 8;
    if (remaining == 0) {
        const int sx = kDiagX[o], sy = kDiagY[o];
        const bool behind =
            (xe < xs && sx > 0) || (ye < ys && sy > 0) || (xe > xs && sx < 0) || (ye > ys && sy < 0);
        if (behind) remaining = 8;
    }
    // An 8-connected walk around a closed conic through these points takes fewer steps than this; no cell of
    // the walk lies farther from the centre than the ends' reach and these steps.
    const int64_t reach = std::max({std::llabs(xs), std::llabs(ys), std::llabs(xe), std::llabs(ye)});
    const int64_t steps = 16 * (reach + 2);
    plot(xs, ys);
    if (FitsSixtyFourBits(*this, reach + steps + 2)) {
        TrackFrom<int64_t>(*this, o, remaining, steps, plot);
    } else {
        TrackFrom<Wide>(*this, o, remaining, steps, plot);
    }
}

// ---- ellipses

template <class Cells>
void CAEnvEllipse::DrawInto(Cells& cells) const {
    if (!m_valid) return;
    const double end = startParam > endParam ? endParam + env_walk::kTwoPi : endParam;
    CAEnvLine line;
    double px = 0.0, py = 0.0;
    PointAt(startParam, px, py);
    // Rounded to the nearest cell like every other placed point, not truncated, so the curve is not shifted.
    auto chordTo = [&](double u) {
        double x = 0.0, y = 0.0;
        PointAt(u, x, y);
        if (IsCellRange(px) && IsCellRange(py) && IsCellRange(x) && IsCellRange(y)) {
            line.SetEnds(int32_t(RoundHalfAway(px)), int32_t(RoundHalfAway(py)), int32_t(RoundHalfAway(x)),
                         int32_t(RoundHalfAway(y)));
            line.DrawInto(cells);
        }
        px = x;
        py = y;
    };
    for (int64_t k = 1;; ++k) {
        const double u = startParam + double(k) * step;
        if (!(u < end)) break;
        chordTo(u);
    }
    chordTo(end);
}
