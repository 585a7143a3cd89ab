#pragma once
// Point lists for the simplification tests (circles with and without noise, zigzags, straight runs) and the
// distance of a point from a polyline, to check that a simplified list stays within its tolerance.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

struct SShapePoint {
    double x = 0.0;
    double y = 0.0;
};

// Deterministic noise in [-amplitude, amplitude].
class CShapeNoise {
public:
    explicit CShapeNoise(std::uint32_t seed) : m_state(seed) {}
    double Next(double amplitude) {
        m_state = m_state * 1664525u + 1013904223u;
        return amplitude * (2.0 * (m_state >> 8) / double(1u << 24) - 1.0);
    }

private:
    std::uint32_t m_state;
};

// n points on a circle about (cx, cy), from angle a0 over the sweep (end included), radially disturbed by
// up to noise.
inline std::vector<SShapePoint> ArcPoints(int n, double cx, double cy, double radius, double a0, double sweep,
                                          double noise = 0.0, std::uint32_t seed = 1) {
    CShapeNoise rnd(seed);
    std::vector<SShapePoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = a0 + sweep * i / (n - 1);
        const double r = radius + rnd.Next(noise);
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}

// n points from (x0, y0) in steps of (dx, dy).
inline std::vector<SShapePoint> StraightPoints(int n, double x0, double y0, double dx, double dy) {
    std::vector<SShapePoint> pts;
    for (int i = 0; i < n; ++i) pts.push_back({x0 + dx * i, y0 + dy * i});
    return pts;
}

// Teeth of the given width and height along the x axis: 2 * teeth + 1 points.
inline std::vector<SShapePoint> ZigzagPoints(int teeth, double width, double height) {
    std::vector<SShapePoint> pts;
    for (int i = 0; i <= 2 * teeth; ++i) pts.push_back({width * i / 2.0, (i % 2) ? height : 0.0});
    return pts;
}

inline double DistanceToSegment(const SShapePoint& p, const SShapePoint& a, const SShapePoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The largest distance of any point of `points` from the polyline through `kept` (indexes into points,
// ascending), each point measured against the piece between the kept points around it.
template <typename Index>
double LargestDeviation(const std::vector<SShapePoint>& points, const std::vector<Index>& kept) {
    double worst = 0.0;
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
        const auto& a = points[static_cast<std::size_t>(kept[k])];
        const auto& b = points[static_cast<std::size_t>(kept[k + 1])];
        for (auto i = static_cast<std::size_t>(kept[k]); i <= static_cast<std::size_t>(kept[k + 1]); ++i)
            worst = std::max(worst, DistanceToSegment(points[i], a, b));
    }
    return worst;
}
