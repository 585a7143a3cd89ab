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

void CAEnvLine::Draw() {
    CAEnvGrid::CCursor cells(*m_grid);
    DrawInto(cells);
}

void CAEnvLakeLine::Draw() {
    CAEnvGrid::CCursor cells(*m_grid);
    DrawInto(cells);
}

// ---- conic tracker
// -----------------------------------------------------------------------------------------

int CEnvConic::Octant(int64_t x, int64_t y) const {
    using env_walk::Abs, env_walk::Wide;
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
    CAEnvGrid::CCursor cells(*m_grid);
    DrawInto(cells);
}

void CAEnvCircle::Plot(int64_t x, int64_t y) { m_grid->SetCellAt(centreI + x, centreJ + y); }

void CAEnvLakeCircle::Draw() {
    CAEnvGrid::CCursor cells(*m_grid);
    DrawInto(cells);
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
using env_walk::kTwoPi;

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
    CAEnvGrid::CCursor cells(*m_grid);
    DrawInto(cells);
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
