#include "geometry/envelope/env_rasterisers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "geometry/envelope/env_grid.h"

double RoundHalfAway(double v) { return std::round(v); }

bool IsCellRange(double v) { return std::isfinite(v) && std::fabs(v) <= double(CAEnvGrid::kMaxSide); }

// ---- lines
// -------------------------------------------------------------------------------------------------

void CAEnvLine::SetEnds(int32_t x0_, int32_t y0_, int32_t x1_, int32_t y1_) {
    x0 = x0_;
    y0 = y0_;
    x1 = x1_;
    y1 = y1_;
    Prepare();
}

void CAEnvLine::Prepare() {
    dx = int64_t(x1) - x0;
    dy = int64_t(y1) - y0;
    const bool steep = std::llabs(dy) > std::llabs(dx);
    if (dx == 0) {
        kind = 0;
    } else if (dy == 0) {
        kind = 1;
    } else if ((dx > 0) == (dy > 0)) {
        kind = steep ? 3 : 2;
    } else {
        kind = steep ? 4 : 5;
    }
    // Vertical and steep lines run upward, the others to the right.
    const bool byRow = kind == 0 || kind == 3 || kind == 4;
    if (byRow ? y0 > y1 : x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dx = -dx;
        dy = -dy;
    }
    if (kind >= 2) slope = byRow ? double(dx) / double(dy) : double(dy) / double(dx);
}

void CAEnvLine::Offset(int32_t di, int32_t dj) {
    x0 += di;
    x1 += di;
    y0 += dj;
    y1 += dj;
}

template <bool Thick>
void CAEnvLine::Walk() {
    CAEnvGrid& g = *m_grid;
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

void CAEnvLine::Draw() { Walk<false>(); }

void CAEnvLakeLine::Draw() { Walk<true>(); }

// ---- conic tracker
// -----------------------------------------------------------------------------------------

namespace {

using Wide = __int128;

// Steps per octant 1-8 (index 0 unused). Octants run counter-clockwise by the direction of the gradient; the
// side move follows the octant's major axis, the diagonal move turns from it towards the curve's next octant.
constexpr int kDiagX[9] = {0, 1, 1, -1, -1, -1, -1, 1, 1};
constexpr int kDiagY[9] = {0, 1, 1, 1, 1, -1, -1, -1, -1};
constexpr int kSideX[9] = {0, 1, 0, 0, -1, -1, 0, 0, 1};
constexpr int kSideY[9] = {0, 0, 1, 1, 0, 0, -1, -1, 0};

Wide Abs(Wide v) { return v < 0 ? -v : v; }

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
bool FitsSixtyFourBits(const CEnvConic& c, int64_t reach) {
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

}  // namespace

int CEnvConic::Octant(int64_t x, int64_t y) const {
    const Wide gx = 2 * Wide(A) * x + Wide(B) * y + D;
    const Wide gy = Wide(B) * x + 2 * Wide(C) * y + E;
    if (gx == 0 && gy == 0) return 0;
    const Wide ax = Abs(gx), ay = Abs(gy);
    // A gradient on a boundary belongs to the octant the walk enters there, so that at the top of a small
    // circle the walk already turns downward.
    if (gx >= 0 && gy < 0) return ay <= ax ? 2 : 1;
    if (gx > 0 && gy >= 0) return ay < ax ? 3 : 4;
    if (gx <= 0 && gy > 0) return ax < ay ? 5 : 6;
    return ay < ax ? 7 : 8;
}

template <class PlotFn>
void CEnvConic::WalkWith(PlotFn&& plot) {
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

void CEnvConic::Walk() {
    WalkWith([this](int64_t x, int64_t y) { Plot(x, y); });
}

// ---- circles
// -----------------------------------------------------------------------------------------------

void CAEnvCircle::SetArc(int32_t ci, int32_t cj, int64_t r2, int32_t xs_, int32_t ys_, int32_t xe_,
                         int32_t ye_) {
    A = 1, B = 0, C = 1, D = 0, E = 0, F = -r2;
    centreI = ci;
    centreJ = cj;
    xs = xs_, ys = ys_, xe = xe_, ye = ye_;
}

void CAEnvCircle::Offset(int32_t di, int32_t dj) {
    centreI += di;
    centreJ += dj;
}

// The walk writes into the grid directly rather than through the virtual Plot.
void CAEnvCircle::Draw() {
    CAEnvGrid& g = *m_grid;
    const int64_t ci = centreI, cj = centreJ;
    WalkWith([&g, ci, cj](int64_t x, int64_t y) { g.SetCellAt(ci + x, cj + y); });
}

void CAEnvCircle::Plot(int64_t x, int64_t y) { m_grid->SetCellAt(centreI + x, centreJ + y); }

void CAEnvLakeCircle::Draw() {
    WalkWith([this](int64_t x, int64_t y) { CAEnvLakeCircle::Plot(x, y); });
}

void CAEnvLakeCircle::Plot(int64_t x, int64_t y) {
    const int64_t i = centreI + x, j = centreJ + y;
    m_grid->SetCellAt(i, j);
    m_grid->SetCellAt(i - 1, j);
    m_grid->SetCellAt(i + 1, j);
    m_grid->SetCellAt(i, j - 1);
    m_grid->SetCellAt(i, j + 1);
}

// ---- ellipses
// ----------------------------------------------------------------------------------------------

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

}  // namespace

bool CAEnvEllipse::SetArc(double startAngle, double endAngle) {
    m_valid = std::isfinite(a) && std::isfinite(b) && a > 0.0 && b > 0.0 && std::isfinite(startAngle) &&
              std::isfinite(endAngle) && std::isfinite(centreX) && std::isfinite(centreY) &&
              std::isfinite(rotation);
    if (!m_valid) return false;
    const double m = std::min(a, b);
    step = std::max(2.0 * std::acos(std::clamp((m - tolerance) / m, -1.0, 1.0)), 0.001);
    auto parameterOf = [this](double t) {
        // Into [0, 2 pi] with 2 pi kept, so that an arc from 0 to 2 pi stays the whole ellipse.
        if (t < 0.0) {
            t = std::fmod(t, kTwoPi);
            if (t < 0.0) t += kTwoPi;
        } else if (t > kTwoPi) {
            t = std::fmod(t, kTwoPi);
            if (t == 0.0) t = kTwoPi;
        }
        const int quadrant = t < kPi / 2 ? 1 : t < kPi ? 2 : t < 3 * kPi / 2 ? 3 : 4;
        const double c = std::cos(t), s = std::sin(t);
        double x = std::sqrt(a * a * c * c / (c * c + (a * a) / (b * b) * s * s));
        if (quadrant == 2 || quadrant == 3) x = -x;
        const double u = std::acos(std::clamp(x / a, -1.0, 1.0));
        return quadrant <= 2 ? u : kTwoPi - u;
    };
    startParam = parameterOf(startAngle);
    endParam = parameterOf(endAngle);
    return true;
}

void CAEnvEllipse::PointAt(double u, double& x, double& y) const {
    const double cq = std::cos(rotation), sq = std::sin(rotation);
    const double cu = std::cos(u), su = std::sin(u);
    x = a * cu * cq - b * su * sq + centreX;
    y = a * cu * sq + b * su * cq + centreY;
}

void CAEnvEllipse::Draw() {
    if (!m_valid) return;
    const double end = startParam > endParam ? endParam + kTwoPi : endParam;
    CAEnvLine line(m_grid);
    double px = 0.0, py = 0.0;
    PointAt(startParam, px, py);
    // Rounded to the nearest cell like every other placed point, not truncated, so the curve is not shifted.
    auto chordTo = [&](double u) {
        double x = 0.0, y = 0.0;
        PointAt(u, x, y);
        if (IsCellRange(px) && IsCellRange(py) && IsCellRange(x) && IsCellRange(y)) {
            line.SetEnds(int32_t(RoundHalfAway(px)), int32_t(RoundHalfAway(py)), int32_t(RoundHalfAway(x)),
                         int32_t(RoundHalfAway(y)));
            line.Draw();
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

void CAEnvEllipse::Offset(int32_t di, int32_t dj) {
    centreX += di;
    centreY += dj;
}

int32_t CAEnvEllipse::GetSeedRow() const {
    double x = 0.0, y = 0.0;
    PointAt(startParam, x, y);
    // Rounded as the first chord's start is, so that the row is one the walk draws.
    return IsCellRange(y) ? int32_t(RoundHalfAway(y)) : -1;
}
