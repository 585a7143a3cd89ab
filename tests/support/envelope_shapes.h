#pragma once
// Bodies, tracks and a scripted vehicle for the envelope tests and benchmark.

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "geometry/entities/block_descriptor.h"
#include "geometry/envelope/env_lake_grid.h"
#include "geometry/envelope/turning_envelope.h"
#include "geometry/values/geometry_values.h"

// The rectangle [x0, x1] x [y0, y1] as four lines.
inline CBlockDescriptor MakeRectangleBody(double x0, double y0, double x1, double y1) {
    CBlockDescriptor body;
    body.AddLine(CKr2DPoint(x0, y0), CKr2DPoint(x1, y0));
    body.AddLine(CKr2DPoint(x1, y0), CKr2DPoint(x1, y1));
    body.AddLine(CKr2DPoint(x1, y1), CKr2DPoint(x0, y1));
    body.AddLine(CKr2DPoint(x0, y1), CKr2DPoint(x0, y0));
    return body;
}

inline std::vector<std::pair<double, double>> RectangleCorners(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Poses on a circle of the given radius about the origin, driven to the left from heading `from` through
// `sweep` radians: `count` poses, the first at the start of the turn and the last at its end.
inline std::vector<SEnvPose> TurnPoses(double radius, double from, double sweep, int count) {
    std::vector<SEnvPose> poses;
    for (int k = 0; k < count; ++k) {
        const double a = from + sweep * k / (count - 1);  // angle of the position about the centre
        poses.push_back({radius * std::cos(a), radius * std::sin(a), a + M_PI / 2});
    }
    return poses;
}

// A body standing at the origin and turned about it through `sweep` radians.
inline std::vector<SEnvPose> SpinPoses(double sweep, int count) {
    std::vector<SEnvPose> poses;
    for (int k = 0; k < count; ++k) poses.push_back({0.0, 0.0, sweep * k / (count - 1)});
    return poses;
}

// An S-shaped track of the given length: a quarter turn to the left, then one to the right, each of radius
// length / pi, with poses `step` metres apart along it.
inline std::vector<SEnvPose> SPathPoses(double length, double step) {
    const double radius = length / M_PI;
    const int half = std::max(1, int(length / 2.0 / step));
    std::vector<SEnvPose> poses;
    for (int k = 0; k <= half; ++k) {  // centre (0, radius), from heading 0
        const double a = M_PI / 2 * k / half;
        poses.push_back({radius * std::sin(a), radius - radius * std::cos(a), a});
    }
    const SEnvPose bend = poses.back();  // heading pi / 2; the second centre lies to its right
    for (int k = 1; k <= half; ++k) {
        const double a = M_PI / 2 * k / half;
        poses.push_back(
            {bend.x + radius - radius * std::cos(a), bend.y + radius * std::sin(a), M_PI / 2 - a});
    }
    return poses;
}

// `count` poses (at least 2) of a vehicle's frame origin as unit 0 of a track set: a half circle of the given
// radius to the left, or an S-path, a quarter turn to the left and then one to the right back to heading 0.
inline STrackSet HalfCircleOrSPath(bool sPath, int count, double radius) {
    STrackSet tracks;
    std::vector<STrackPose>& poses = tracks.units[0];
    for (int k = 0; k < count; ++k) {
        const double t = double(k) / (count - 1);
        STrackPose p;
        if (!sPath) {
            const double a = M_PI * t;
            p.x = radius * std::sin(a), p.y = radius - radius * std::cos(a), p.heading = a;
            p.radius = radius;
        } else if (t <= 0.5) {
            const double a = M_PI * t;
            p.x = radius * std::sin(a), p.y = radius - radius * std::cos(a), p.heading = a;
            p.radius = radius;
        } else {
            const double a = M_PI * (1.0 - t);  // about (2R, R), heading back to 0
            p.x = 2.0 * radius - radius * std::sin(a), p.y = radius + radius * std::cos(a);
            p.heading = a, p.radius = -radius;
        }
        poses.push_back(p);
    }
    return tracks;
}

// A vehicle whose units have fixed shapes; units without a shape are refused.
class CTestEnvelopeCallback : public IVek5EnvelopeCallb {
public:
    bool GetUnitShape(const int& unitNumber, const void* item, const STrackSet& /*tracks*/,
                      SEnvelopeShape& out) override {
        ++calls;
        lastItem = item;
        const auto found = shapes.find(unitNumber);
        if (found == shapes.end()) return false;
        out = found->second;
        return true;
    }

    std::map<int, SEnvelopeShape> shapes;
    int calls = 0;
    const void* lastItem = nullptr;
};
