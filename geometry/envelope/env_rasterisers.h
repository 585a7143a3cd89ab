#pragma once
// Rasterisers that turn segments, circular arcs and elliptic arcs (all in whole cells of a grid) into covered
// cells. The plain forms draw one-cell-wide curves for the envelope; the lake forms draw thickened,
// 4-connected curves so that the lake search cannot leak through a diagonal gap.

#include <cstdint>

class CAEnvGrid;

// Half away from zero, as every world-to-cell conversion rounds.
double RoundHalfAway(double v);
// Whether a value in cells can be taken as a cell number: finite and well inside 32 bits.
bool IsCellRange(double v);

class CAEnvCurve {
public:
    virtual ~CAEnvCurve() = default;
    virtual void Draw() = 0;
    virtual void Offset(int32_t di, int32_t dj) = 0;
    // The row from which the outline search starts.
    virtual int32_t GetSeedRow() const = 0;
};

class CAEnvLine : public CAEnvCurve {
public:
    explicit CAEnvLine(CAEnvGrid* grid = nullptr) : m_grid(grid) {}

    // Sets the end points and classifies them (Prepare).
    void SetEnds(int32_t x0_, int32_t y0_, int32_t x1_, int32_t y1_);
    // Orders the end points for the walk and sets kind, dx, dy and slope.
    void Prepare();
    void Draw() override;
    // The walk into any store of cells (a type with SetCellAt(int64_t i, int64_t j)); Draw uses the grid.
    template <class Cells>
    void DrawInto(Cells& cells) const {
        Walk<false>(cells);
    }
    void Offset(int32_t di, int32_t dj) override;
    int32_t GetSeedRow() const override { return (y0 + y1) / 2; }

    CAEnvGrid* m_grid;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int64_t dx = 0, dy = 0;  // 64 bits: the difference of two cell numbers need not fit 32
    double slope = 0.0;
    // 0 vertical, 1 horizontal, 2 slope in (0, 1], 3 slope above 1, 4 slope below -1, 5 slope in [-1, 0)
    int32_t kind = 0;

protected:
    template <bool Thick, class Cells>
    void Walk(Cells& cells) const;
};

// Sets a second cell one step down the minor axis at every step, so that the line is 4-connected.
class CAEnvLakeLine : public CAEnvLine {
public:
    using CAEnvLine::CAEnvLine;
    void Draw() override;
    template <class Cells>
    void DrawInto(Cells& cells) const {
        Walk<true>(cells);
    }
};

// Incremental tracker of the conic A x^2 + B x y + C y^2 + D x + E y + F = 0 (in cells, relative to the
// centre), walked counter-clockwise octant by octant from (xs, ys) to (xe, ye): a decision value at the
// midpoint between the octant's two moves and its first differences, updated by additions. The walk's values
// are 64-bit where they fit over its reach and 128-bit beyond, so that radii of a billion cells do not
// overflow; the quadratic coefficients are expected to be small (a circle's are 1).
class CEnvConic {
public:
    virtual ~CEnvConic() = default;
    // Receives every cell of the walk, relative to the centre.
    virtual void Plot(int64_t x, int64_t y) = 0;
    void Walk();

    int64_t A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
    int32_t xs = 0, ys = 0, xe = 0, ye = 0;
    int32_t centreI = 0, centreJ = 0;

    // The octant (1-8) of the gradient at (x, y); 0 where the gradient vanishes. Each octant is half-open:
    // a gradient on a boundary belongs to the octant that the walk enters there.
    int Octant(int64_t x, int64_t y) const;

protected:
    // The walk, handing each cell (relative to the centre) to `plot`.
    template <class PlotFn>
    void WalkWith(PlotFn&& plot) const;
};

class CAEnvCircle : public CAEnvCurve, public CEnvConic {
public:
    explicit CAEnvCircle(CAEnvGrid* grid = nullptr) : m_grid(grid) {}
    // The circle x^2 + y^2 = r2 about the centre cell, from (xs, ys) to (xe, ye).
    void SetArc(int32_t ci, int32_t cj, int64_t r2, int32_t xs_, int32_t ys_, int32_t xe_, int32_t ye_);
    void Draw() override;
    template <class Cells>
    void DrawInto(Cells& cells) const {
        const int64_t ci = centreI, cj = centreJ;
        WalkWith([&cells, ci, cj](int64_t x, int64_t y) { cells.SetCellAt(ci + x, cj + y); });
    }
    void Offset(int32_t di, int32_t dj) override;
    int32_t GetSeedRow() const override { return (ys + ye) / 2 + centreJ; }
    void Plot(int64_t x, int64_t y) override;

    CAEnvGrid* m_grid;
};

// Sets each walked cell and its four side neighbours.
class CAEnvLakeCircle : public CAEnvCircle {
public:
    using CAEnvCircle::CAEnvCircle;
    void Draw() override;
    template <class Cells>
    void DrawInto(Cells& cells) const {
        const int64_t ci = centreI, cj = centreJ;
        WalkWith([&cells, ci, cj](int64_t x, int64_t y) {
            const int64_t i = ci + x, j = cj + y;
            cells.SetCellAt(i, j);
            cells.SetCellAt(i - 1, j);
            cells.SetCellAt(i + 1, j);
            cells.SetCellAt(i, j - 1);
            cells.SetCellAt(i, j + 1);
        });
    }
    void Plot(int64_t x, int64_t y) override;
};

// An elliptic arc drawn as a polyline whose chords stay within the tolerance of the curve.
class CAEnvEllipse : public CAEnvCurve {
public:
    static constexpr double kTolerance = 0.001;  // cells

    explicit CAEnvEllipse(CAEnvGrid* grid = nullptr) : m_grid(grid) {}
    // Converts the polar angles of the arc's ends into ellipse parameters and sets the step. False (and the
    // arc draws nothing) when a semi-axis is not positive or a value is not finite.
    bool SetArc(double startAngle, double endAngle);
    void Draw() override;
    template <class Cells>
    void DrawInto(Cells& cells) const;
    void Offset(int32_t di, int32_t dj) override;
    int32_t GetSeedRow() const override;

    CAEnvGrid* m_grid;
    double centreX = 0.0, centreY = 0.0;  // cells
    double a = 0.0, b = 0.0;              // semi-axes, cells
    double rotation = 0.0;                // radians
    double tolerance = kTolerance;
    double step = 0.0;  // radians of the ellipse parameter
    double startParam = 0.0, endParam = 0.0;

private:
    bool m_valid = false;
    void PointAt(double u, double& x, double& y) const;
};

#include "geometry/envelope/env_rasteriser_walks.h"
