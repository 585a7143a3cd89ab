#include "geometry/entities/block_descriptor.h"

#include <gtest/gtest.h>
#include <utility>

#include <cfloat>
#include <cmath>
#include <vector>

#include "tests/support/point_matchers.h"

namespace {

constexpr double kPi = kKrPi;

std::vector<double> LineNumbers(const CCadEntity& e) {
    return {e.m_geometry.line.fromX, e.m_geometry.line.fromY, e.m_geometry.line.toX, e.m_geometry.line.toY};
}

TEST(BlockDescriptor, NewBlockAndWholeBlockChanges) {
    CBlockDescriptor block(8);
    EXPECT_EQ(block.m_key.m_kind, 0);
    EXPECT_EQ(block.m_key.m_text, "");
    EXPECT_EQ(block.GetCount(), 0u);
    EXPECT_FALSE(block.m_penPosition.IsValid());
    EXPECT_FALSE(block.m_penStyle.IsNotUnset());

    const CCadBlockKey key(42u, 3, 1);
    block.AddLineXY(0, 0, 1, 0);
    block.m_drawingFlags = 0x1800;
    block.ResetWithKey(key);  // entities go, the drawing-flags word stays
    EXPECT_EQ(block.m_key.m_text, "2.42.3.1");
    EXPECT_EQ(block.GetCount(), 0u);
    EXPECT_EQ(block.m_drawingFlags, 0x1800);
    block.AddLineXY(0, 0, 1, 0);
    block.SetKey(CCadBlockKey(43u, 0, 0));  // the word goes, entities stay
    EXPECT_EQ(block.m_drawingFlags, 0);
    EXPECT_EQ(block.GetCount(), 1u);
    block.m_drawingFlags = 0x1800;
    block.Clear();  // entities and word go, the key stays
    EXPECT_EQ(block.GetCount(), 0u);
    EXPECT_EQ(block.m_drawingFlags, 0);
    EXPECT_EQ(block.m_key.m_text, "2.43.0.0");
}

TEST(BlockDescriptor, AddersFillTheirKinds) {
    CBlockDescriptor block;
    block.AddRectangle({0, 0}, {2, 1});
    const std::vector<std::vector<double>> rectangle = {
        {0, 0, 0, 1}, {0, 1, 2, 1}, {2, 1, 2, 0}, {2, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(LineNumbers(block.GetEntity(i)), rectangle[size_t(i)]) << i;

    block.m_drawingFlags = 0x1800;
    block.AddEllipticArc({0, 0}, 2, 1, 0, 0, 7);
    block.AddEllipticArc({0, 0}, 2, 1, 0, 0, 6);
    EXPECT_EQ(block.GetEntity(3).m_drawingFlags, 0u);  // added before the word was set
    EXPECT_EQ(block.GetEntity(4).m_drawingFlags, 0x1800u);
    EXPECT_DOUBLE_EQ(block.GetEntity(4).m_geometry.ellipse.endAngle, kKr2Pi - 0.001);
    EXPECT_EQ(block.GetEntity(5).m_geometry.ellipse.endAngle, 6);
    // A whole ellipse less 0.001 rad: its ends lie on the ellipse, that far apart in angle.
    const CKr2DPoint s = block.GetEntity(4).GetStartPoint(), e = block.GetEntity(4).GetEndPoint();
    EXPECT_TRUE(Near(s, 2, 0));
    EXPECT_NEAR(std::atan2(e.y, e.x), -0.001, 1e-12);
    EXPECT_NEAR(e.x * e.x / 4 + e.y * e.y, 1.0, 1e-12);

    const CCadStyle red(0x0000FFu);
    block.m_drawingFlags = 0;
    block.AddArcByCentre(CKr2DLocation(1, 0, kPi / 2), {-1, 0}, {0, 0}, red, "outline");
    const CCadEntity& arc = block.GetEntity(-1);
    EXPECT_EQ(arc.GetKind(), kEntityArc);
    EXPECT_NEAR(arc.m_geometry.arc.throughX, 0, 1e-12);
    EXPECT_NEAR(arc.m_geometry.arc.throughY, 1, 1e-12);
    EXPECT_TRUE(arc.m_penStyle == red);
    EXPECT_EQ(arc.m_layerName, "outline");

    CCadPolyLine& polyline = block.AddPolyline(-2, "wing", -1.0, red);
    polyline.AddVertex(1, 1);
    const CCadEntity& pl = block.GetEntity(-1);
    EXPECT_EQ(pl.GetKind(), kEntityPolyline);
    EXPECT_EQ(pl.m_geometry.annotationCode, -2);
    EXPECT_EQ(pl.m_geometry.annotationValue, -1.0);
    EXPECT_EQ(pl.m_geometry.annotationText, "wing");
    EXPECT_EQ(pl.m_polyline.m_vertices.size(), 1u);

    CCadPolyLine& outline = block.AddArea(red, "fills", -5);
    outline.AddVertex(1, 0);
    const CCadEntity& area = block.GetEntity(-1);
    EXPECT_EQ(area.m_geometry.drawOrder, -5);
    EXPECT_FALSE(area.m_penStyle.IsNotUnset());
    EXPECT_TRUE(area.m_fillStyle == red);
    EXPECT_EQ(area.m_area.m_outline.m_vertices.size(), 1u);

    CBlockDescriptor wheel;
    wheel.SetKey(CCadBlockKey(9u, 2, 0));
    block.AddBlockReferenceAt(wheel, CKr2DLocation(2, 3, kPi / 2), 2.0);
    const SCadBlockReference& ref = block.GetEntity(-1).m_geometry.reference;
    EXPECT_EQ(ref.name, "2.9.2.0");
    const CPoint3D p = ref.transform.TransformPoint({1, 0, 0});  // 2 x (R (1, 0) + (2, 3))
    EXPECT_NEAR(p.x, 4, 1e-12);
    EXPECT_NEAR(p.y, 8, 1e-12);

    block.AddClosingLine();
    EXPECT_EQ(LineNumbers(block.GetEntity(-1)), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_FALSE(block.GetEntity(-1).m_penStyle.IsNotUnset());
}

TEST(BlockDescriptor, PenCursorAndClosingLine) {
    CBlockDescriptor block;
    const CCadStyle blue(0xFF0000u);
    block.MoveToXY(0, 0, blue, "pen");
    block.LineToXY(1, 0);
    block.LineTo({1, 1});
    block.AddClosingLine();
    ASSERT_EQ(block.GetCount(), 3u);
    EXPECT_EQ(LineNumbers(block.GetEntity(1)), (std::vector<double>{1, 0, 1, 1}));
    EXPECT_TRUE(block.GetEntity(1).m_penStyle == blue);
    EXPECT_EQ(block.GetEntity(1).m_layerName, "pen");
    EXPECT_EQ(block.GetEntity(1).m_geometry.drawOrder, -1);
    EXPECT_EQ(LineNumbers(block.GetEntity(-1)), (std::vector<double>{1, 1, 0, 0}));

    EXPECT_EQ(block.ResetCursor(), 3);
    int seen = 0;
    while (block.GetNextEntity() != nullptr) ++seen;
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(block.GetNextEntity(), nullptr);

    CBlockDescriptor empty;
    empty.AddClosingLine();  // nothing to close
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST(BlockDescriptor, RemoveExtractAndAppend) {
    const CCadStyle red(0x0000FFu), green(0x00FF00u);
    CBlockDescriptor block;
    block.AddCircle({0, 0}, 1, red);
    block.AddLineXY(0, 0, 1, 0, red);
    block.AddCircle({5, 0}, 2, green);
    block.AddCircle({9, 0}, 3, green);

    const CCadEntity greenCircle = block.ExtractCircle(green);
    EXPECT_EQ(greenCircle.m_geometry.circle.centreX, 5);
    const CCadEntity anyCircle = block.ExtractCircle(CCadStyle());
    EXPECT_EQ(anyCircle.m_geometry.circle.centreX, 0);
    EXPECT_EQ(block.GetCount(), 2u);
    EXPECT_EQ(block.ExtractCircle(red).GetKind(), kEntityNone);
    EXPECT_EQ(block.GetCount(), 2u);

    CBlockDescriptor target;
    target.m_drawingFlags = 0x4001;
    EXPECT_EQ(target.AppendBlock(block, CCadStyle()), 2);
    EXPECT_TRUE(target.GetEntity(0).m_penStyle == red);  // kept
    EXPECT_EQ(target.GetEntity(0).m_drawingFlags, 0x4001u);
    EXPECT_EQ(target.AppendBlock(block, green), 2);
    EXPECT_TRUE(target.GetEntity(2).m_penStyle == green);   // replaced
    EXPECT_EQ(block.GetNextEntity(), nullptr);              // the source's cursor is left at its end
    EXPECT_EQ(target.AppendBlock(target, CCadStyle()), 4);  // appended to itself: copied once
    EXPECT_EQ(target.GetCount(), 8u);
    CBlockDescriptor empty;
    EXPECT_EQ(target.AppendBlock(empty, CCadStyle()), 0);

    // Moved, the entities arrive as copied ones do (the drawing flags of the target, the pen replaced when
    // one is given, their serial numbers) and the source is left empty; moved into itself a block is
    // copied once.
    for (const CCadStyle& pen : {CCadStyle(), green}) {
        CBlockDescriptor copied = target, moved = target, source = block;
        EXPECT_EQ(copied.AppendBlock(block, pen), 2);
        EXPECT_EQ(moved.AppendBlock(std::move(source), pen), 2);
        ASSERT_EQ(moved.GetCount(), copied.GetCount());
        for (int i = 0; i < static_cast<int>(copied.GetCount()); ++i) {
            EXPECT_EQ(moved.GetEntity(i).GetDumpText(), copied.GetEntity(i).GetDumpText());
            EXPECT_TRUE(moved.GetEntity(i).m_penStyle == copied.GetEntity(i).m_penStyle);
            EXPECT_EQ(moved.GetEntity(i).m_drawingFlags, copied.GetEntity(i).m_drawingFlags);
            EXPECT_EQ(moved.GetEntity(i).m_serialNumber, copied.GetEntity(i).m_serialNumber);
        }
        EXPECT_EQ(source.GetCount(), 0u);
        EXPECT_EQ(moved.AppendBlock(std::move(moved), pen), 10);
        EXPECT_EQ(moved.GetCount(), 20u);
    }

    target.RemoveEntitiesOfType(kEntityCircle);
    ASSERT_EQ(target.GetCount(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(target.GetEntity(i).GetKind(), kEntityLine);

    target.SetPenStyle(green);
    target.SetStyleName("hidden");
    target.SetPolylineValue(2.5);
    target.SetPolylineCode(7);
    EXPECT_TRUE(target.GetEntity(3).m_penStyle == green);
    EXPECT_EQ(target.GetEntity(3).m_styleName, "hidden");
    EXPECT_EQ(target.GetEntity(3).m_geometry.annotationValue, 2.5);
    EXPECT_EQ(target.GetEntity(3).m_geometry.annotationCode, 7);
}

TEST(BlockDescriptor, MirroredCopyLeavesTheSourceAndThePen) {
    CBlockDescriptor source;
    source.MoveToXY(1, 2);
    source.LineToXY(3, 4);
    CBlockDescriptor copy;
    copy.MirroredCopy(1, source);
    EXPECT_EQ(LineNumbers(copy.GetEntity(0)), (std::vector<double>{-1, 2, -3, 4}));
    EXPECT_EQ(LineNumbers(source.GetEntity(0)), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_TRUE(Near(copy.m_penPosition, 3, 4));
}

TEST(BlockDescriptor, CopyAsLinesTo) {
    CBlockDescriptor block;
    const CCadStyle red(0x0000FFu);
    block.AddLineXY(0, 0, 1, 0, red, "walls");
    block.AddCircle({2, 3}, 1, red);
    block.AddArc({0, 1}, {std::sqrt(0.5), std::sqrt(0.5)}, {1, 0});  // clockwise: drawn from (1, 0)
    block.AddArc({0, 0}, {1, 1}, {2, 2});                            // no arc at all: one straight line
    block.AddText({0, 0}, "not drawn", 1, 0);
    CBlockDescriptor lines;
    EXPECT_EQ(block.CopyAsLinesTo(lines, 0.01), 0);

    ASSERT_GT(lines.GetCount(), 3u);
    EXPECT_TRUE(lines.GetEntity(0).m_penStyle == red);
    EXPECT_EQ(lines.GetEntity(0).m_layerName, "walls");
    size_t i = 1;
    // The circle: a closed run of lines on the circle, ending at (centre x + radius, centre y).
    CKr2DPoint previous(3, 3);
    for (; i < lines.GetCount(); ++i) {
        const CCadEntity& e = lines.GetEntity(int(i));
        EXPECT_FALSE(e.m_penStyle.IsNotUnset());
        EXPECT_EQ(e.m_layerName, "");
        EXPECT_TRUE(Near(e.GetStartPoint(), previous.x, previous.y, 1e-12));
        EXPECT_NEAR(std::hypot(e.GetEndPoint().x - 2, e.GetEndPoint().y - 3), 1.0, 1e-12);
        previous = e.GetEndPoint();
        if (i > 2 && previous.x == 3 && previous.y == 3) break;
    }
    ++i;
    // The quarter arc, counter-clockwise from (1, 0) to (0, 1).
    EXPECT_TRUE(Near(lines.GetEntity(int(i)).GetStartPoint(), 1, 0));
    for (; lines.GetEntity(int(i)).GetEndPoint().x > 1e-9; ++i) ASSERT_LT(i + 1, lines.GetCount());
    EXPECT_TRUE(Near(lines.GetEntity(int(i)).GetEndPoint(), 0, 1, 1e-12));
    ASSERT_EQ(lines.GetCount(), i + 2);
    EXPECT_EQ(LineNumbers(lines.GetEntity(-1)), (std::vector<double>{0, 0, 2, 2}));

    // A three-point arc whose end lies just past its start is a whole circle, not a sliver.
    CBlockDescriptor circle;
    circle.AddArc({0, -1}, {0, 1}, {0.0005, -1});
    CBlockDescriptor run;
    circle.CopyAsLinesTo(run, 0.01);
    ASSERT_GT(run.GetCount(), 20u);
    CKr2DPoint min, max;
    ASSERT_TRUE(run.GetExtents(min, max));
    EXPECT_TRUE(Near(min, -1, -1, 0.01));
    EXPECT_TRUE(Near(max, 1, 1, 0.01));
    EXPECT_TRUE(Near(run.GetEntity(-1).GetEndPoint(), 0.0005, -1));
}

TEST(BlockDescriptor, ExtentsOfEmptyAndUnmeasurableBlocksStayUnset) {
    CKr2DPoint min, max;
    CBlockDescriptor block;
    EXPECT_FALSE(block.GetExtents(min, max));
    EXPECT_EQ(min.x, DBL_MAX);
    EXPECT_EQ(max.y, -DBL_MAX);
    EXPECT_FALSE(CBlockDescriptor::AreExtentsSet(min, max));

    CBlockDescriptor wheel;
    block.AddBlockReference(wheel, CMatrix3D());
    EXPECT_FALSE(block.GetExtents(min, max));

    block.AddLineXY(1, 2, 3, -4);
    block.AddCircle({0, 0}, 0.5);
    EXPECT_TRUE(block.GetExtents(min, max));
    EXPECT_TRUE(Near(min, -0.5, -4));
    EXPECT_TRUE(Near(max, 3, 2));
}

TEST(BlockDescriptor, HorizontalExtremes) {
    struct Case {
        const char* what;
        void (*build)(CBlockDescriptor&);
        double leftX, leftY, rightX, rightY;
    } cases[] = {
        {"right half circle",
         [](CBlockDescriptor& b) {
             b.AddArc({0, -1}, {1, 0}, {0, 1});
         },
         0, -1, 1, 0},
        {"left half, clockwise",
         [](CBlockDescriptor& b) {
             b.AddArc({0, -1}, {-1, 0}, {0, 1});
         },
         -1, 0, 0, 1},
        {"circle and line",
         [](CBlockDescriptor& b) {
             b.AddCircle({0, 0}, 1);
             b.AddLineXY(-0.5, 4, 3, 5);
         },
         -1, 0, 3, 5},
        {"three-point full circle",
         [](CBlockDescriptor& b) {
             b.AddArc({0, -1}, {0, 1}, {0, -1});
         },
         -1, 0, 1, 0},
        {"unsolvable arc is skipped",
         [](CBlockDescriptor& b) {
             b.AddArc({0, 0}, {5, 5}, {10, 10});
             b.AddLineXY(1, 1, 2, 2);
         },
         1, 1, 2, 2},
    };
    for (const auto& c : cases) {
        CBlockDescriptor block;
        c.build(block);
        CKr2DPoint left, right;
        block.GetHorizontalExtremes(left, right);
        EXPECT_TRUE(Near(left, c.leftX, c.leftY)) << c.what;
        EXPECT_TRUE(Near(right, c.rightX, c.rightY)) << c.what;
    }
}

TEST(BlockDescriptor, VerticalExtreme) {
    struct Case {
        const char* what;
        void (*build)(CBlockDescriptor&);
        double x, y;
        int index;
    } cases[] = {
        {"low is farther",
         [](CBlockDescriptor& b) {
             b.AddLineXY(0, 0, 1, -5);
             b.AddLineXY(0, 0, 2, 4);
         },
         1, -5, 0},
        {"ties go high",
         [](CBlockDescriptor& b) {
             b.AddLineXY(0, 0, 1, -4);
             b.AddLineXY(0, 0, 2, 4);
         },
         2, 4, 1},
        {"near ties in height go to the smaller x",
         [](CBlockDescriptor& b) {
             b.AddLineXY(5, 3, 0, 0);
             b.AddLineXY(0, 0, 2, 3.005);
         },
         2, 3.005, 1},
        {"top of an arc",
         [](CBlockDescriptor& b) {
             b.AddLineXY(0, 0, 1, 0.5);
             b.AddArc({1, 0}, {0, 1}, {-1, 0});
         },
         0, 1, 1},
        {"unsolvable arc ends the scan",
         [](CBlockDescriptor& b) {
             b.AddLineXY(0, 0, 1, 2);
             b.AddArc({0, 0}, {5, 5}, {10, 10});
             b.AddLineXY(0, 0, 1, 9);
         },
         1, 2, 0},
        {"nothing measurable",
         [](CBlockDescriptor& b) {
             b.AddCircle({0, 9}, 1);
         },
         -DBL_MAX, -DBL_MAX, -1},
    };
    for (const auto& c : cases) {
        CBlockDescriptor block;
        c.build(block);
        CKr2DPoint point;
        int index = -7;
        block.GetVerticalExtreme(point, index);
        EXPECT_TRUE(Near(point, c.x, c.y)) << c.what;
        EXPECT_EQ(index, c.index) << c.what;
    }
}

}  // namespace
