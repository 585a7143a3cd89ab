#pragma once
// The two grids of the envelope calculation and the records both stages read. A grid's frame maps world
// metres onto cells: the swept extents plus an empty margin of 10 cells on every side, which the outline
// trace relies on (its row scan starts in that margin).

#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/entities/arc_descriptor.h"
#include "geometry/envelope/env_grid.h"
#include "geometry/envelope/env_rasterisers.h"
#include "geometry/values/geometry_values.h"

class CBlockDescriptor;
class CCadEntity;

// A pose of a body on its track: metres, heading counter-clockwise from the x axis.
struct SEnvPose {
    double x = 0.0;
    double y = 0.0;
    double heading = 0.0;
};

// One body on one track; the entry points to data that the caller owns and keeps alive.
struct SEnvStageEntry {
    const std::vector<SEnvPose>* poses = nullptr;
    const CBlockDescriptor* body = nullptr;  // the outline in the body's own frame
    // Points of the body whose path between consecutive poses is drawn as a line.
    const std::vector<std::pair<double, double>>* tracePoints = nullptr;
};

// One cross-section of a band, from its first side to its second, in world coordinates.
struct SEnvEdgeSegment {
    static constexpr uint8_t kDrawInEnvelope = 1;  // also draw this cross-section in the envelope stage

    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    uint8_t flags = 0;

    CKr2DPoint GetFirstPoint() const { return CKr2DPoint(x0, y0); }
    CKr2DPoint GetSecondPoint() const { return CKr2DPoint(x1, y1); }
};
using SEnvEdgeList = std::vector<SEnvEdgeSegment>;

struct SEnvCellBox {
    int32_t minI = 0, minJ = 0, maxI = 0, maxJ = 0;
    friend bool operator==(const SEnvCellBox&, const SEnvCellBox&) = default;
};

// A hole inside the swept area, found by the lake stage and confirmed or ignored by the envelope stage.
struct SEnvLakeRecord {
    CKr2DPoint seed;     // world position of a cell inside the hole
    int32_t seedI = -1;  // seed cell in the envelope grid's frame
    int32_t seedJ = -1;
    SEnvCellBox box;  // of the hole's traced boundary; set by the final pass
    uint8_t confirmed = 0;
    std::vector<SEnvCell> cells;  // the hole's traced boundary
};

// A store that takes the cells of a grid's drawing routines in the grid's place
// (`CEnvLakeGrid::RedirectCells`): each rasteriser they set up is handed to it instead of drawn. The
// benchmarks measure the grid against a plain bitmap through it, with the same placement and walks on both
// sides.
class IEnvCellStore {
public:
    virtual ~IEnvCellStore() = default;
    virtual void Draw(CAEnvCurve& curve) = 0;
};

class CEnvLakeGrid : public CAEnvGrid {
public:
    static constexpr int32_t kMargin = 10;

    // Builds the frame from the extents. Extents that are empty, not finite or too large for the cell size
    // give a grid without frame (0 x 0, HasFrame false) on which nothing is ever drawn.
    CEnvLakeGrid(const std::vector<SEnvStageEntry>* entries, const std::vector<SEnvEdgeList>* edgeLists,
                 const CKr2DPoint& extentMin, const CKr2DPoint& extentMax, double cellSize);

    bool HasFrame() const { return m_hasFrame; }

    // World metres to the cell of this grid; false when the point cannot be a cell.
    bool CellOf(double x, double y, int32_t& i, int32_t& j) const;
    double CellX(int32_t i) const { return double(int64_t(i) - m_originI) * m_cellSize; }
    double CellY(int32_t j) const { return double(int64_t(j) - m_originJ) * m_cellSize; }

    // The pose by which body points are placed.
    void SetPose(const SEnvPose& pose);
    void PlaceBodyPoint(double x, double y, double& wx, double& wy) const;

    // Placement on plain geometry (body frame, placed by the current pose); `lake` selects the thick forms.
    // The segment from (x0, y0) to (x1, y1).
    void DrawBodyLine(double x0, double y0, double x1, double y1, bool lake);
    // The counter-clockwise arc from s to e about centre m.
    void DrawBodyArc(const CKr2DPoint& s, const CKr2DPoint& e, const CKr2DPoint& m, bool lake);
    // A three-point arc, drawn counter-clockwise whichever way it runs; a full circle (start on end) is drawn
    // whole; an arc whose centre cannot be solved draws nothing.
    void DrawThreePointArc(const SThreePointArc& arc, bool lake);
    // A whole circle, as two overlapping three-quarter arcs.
    void DrawBodyCircle(const CKr2DPoint& centre, double radius, bool lake = false);
    // The elliptic arc between the polar angles t1 and t2 (counter-clockwise, wrapping through 2 pi).
    void DrawBodyEllipse(const CKr2DPoint& centre, double a, double b, double rotation, double t1, double t2);
    // The path of a body point from pose k to pose k + 1, each with its own heading.
    void DrawTraceLine(double x, double y, const SEnvPose& from, const SEnvPose& to, bool lake);
    // A line in world coordinates; true when it spans more than one cell in either direction.
    bool DrawWorldLine(double x0, double y0, double x1, double y1, bool lake);

    // Entities of a body, placed by the current pose. Lines and three-point arcs serve both stages; elliptic
    // arcs and circles only the envelope stage (the lake stage passes them over).
    void DrawLineEntity(const CCadEntity& entity, bool lake);
    void DrawArcEntity(const CCadEntity& entity, bool lake);
    void DrawEllipseEntity(const CCadEntity& entity);
    void DrawCircleEntity(const CCadEntity& entity);
    // All entities of a body, each by its kind as above; answers the number of entities walked.
    int DrawBodyEntities(const CBlockDescriptor& body, bool lake);
    // The paths of the entry's trace points from pose k to pose k + 1, unless k is the last pose; answers the
    // number of paths drawn.
    int DrawTracePaths(const SEnvStageEntry& entry, size_t k, bool lake);
    // While a store is set, the drawing routines hand it their rasterisers instead of drawing into this grid.
    void RedirectCells(IEnvCellStore* store) { m_store = store; }
    // The seed row of a line, three-point arc, elliptic arc or circle placed by the current pose; -1 for
    // any other kind or when it would draw nothing.
    int32_t SeedRowOfEntity(const CCadEntity& entity);

    // The rows from which the outline search starts for the same geometry, placed by the current pose and set
    // up as for drawing without drawing; -1 when it would draw nothing.
    int32_t SeedRowOfLine(double x0, double y0, double x1, double y1);
    int32_t SeedRowOfThreePointArc(const SThreePointArc& arc);
    int32_t SeedRowOfEllipse(const CKr2DPoint& centre, double a, double b, double rotation, double t1,
                             double t2);
    int32_t SeedRowOfCircle(const CKr2DPoint& centre, double radius);

    const std::vector<SEnvStageEntry>* m_entries;
    const std::vector<SEnvEdgeList>* m_edgeLists;
    int32_t m_originI = 0;  // cell column of world x = 0
    int32_t m_originJ = 0;  // cell row of world y = 0
    double m_cellSize;
    double m_poseX = 0.0, m_poseY = 0.0, m_poseHeading = 0.0;
    double m_sine = 0.0, m_cosine = 1.0;
    CAEnvLine m_line;
    CAEnvCircle m_circle;
    CAEnvEllipse m_ellipse;
    int32_t m_margin = kMargin;
    CAEnvLakeLine m_lakeLine;
    CAEnvLakeCircle m_lakeCircle;

private:
    // Set-ups on placed (world) geometry; each answers the rasteriser ready to draw, or null.
    CAEnvLine* SetUpLine(double x0, double y0, double x1, double y1, bool lake);
    CAEnvCurve* SetUpArc(const CKr2DPoint& s, const CKr2DPoint& e, const CKr2DPoint& m, bool lake);
    CAEnvCurve* SetUpThreePointArc(const SThreePointArc& arc, bool lake);
    CAEnvEllipse* SetUpEllipse(const CKr2DPoint& centre, double a, double b, double rotation, double t1,
                               double t2);
    CKr2DPoint Placed(const CKr2DPoint& p) const;
    void Emit(CAEnvCurve& curve) {
        if (m_store) {
            m_store->Draw(curve);
        } else {
            curve.Draw();
        }
    }
    bool m_hasFrame = false;
    IEnvCellStore* m_store = nullptr;
};

// The axis-aligned box of every entry's body box placed at each of its poses (bodies without entities add
// nothing), of its trace points at each pose, and of both ends of every edge segment. Nothing measured leaves
// min at (DBL_MAX, DBL_MAX) and max at (-DBL_MAX, -DBL_MAX).
void ComputeSweptExtents(const std::vector<SEnvStageEntry>& entries,
                         const std::vector<SEnvEdgeList>& edgeLists, CKr2DPoint& min, CKr2DPoint& max);

class CEnvEnvelopeGrid : public CEnvLakeGrid {
public:
    // Also computes each lake's seed cell in this grid's frame ((-1, -1) when the seed is off every cell).
    CEnvEnvelopeGrid(const std::vector<SEnvStageEntry>* entries, const std::vector<SEnvEdgeList>* edgeLists,
                     const CKr2DPoint& extentMin, const CKr2DPoint& extentMax,
                     const std::vector<SEnvLakeRecord*>& lakes, double cellSize);

    int32_t m_resumeEntry = 0;
    int32_t m_resumePose = 0;
    int32_t m_stepsDone = 0;
    std::vector<SEnvLakeRecord*> m_lakes;  // not owned
};
