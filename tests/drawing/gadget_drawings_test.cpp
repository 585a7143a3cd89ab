#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc/calc_airplane.h"
#include "drawing/gadgets/gadget_drawings.h"
#include "drawing/kinds/cad_airplane.h"
#include "tests/drawing/drawing_fixtures.h"

namespace {

const CCadStyle kPen(0x0000FF), kPointer(0x00FF00), kText(0xFF0000), kFill(0x808080);

SQODefServicePointPosition Position(uint16_t type, float x, float y, float angle) {
    SQODefServicePointPosition p;
    p.kind = type;
    p.x = x, p.y = y;
    p.values = {0.0f, 0.0f, angle};
    return p;
}

CQODefAttrShowStateEntry& Shown(CQODefGadgetUserDataServicePointList& list, int type, double size) {
    CQODefAttrShowStateEntry& e = list.FindOrAdd(type);
    e.m_displayState = 2;
    e.m_value = size;
    e.m_label = "sp";
    e.m_styles[1] = kPen;
    e.m_styles[3] = kText;
    return e;
}

struct SFixture {
    CQODefDataAirplane data;
    SFixture() { data.head.text1 = "B000"; }
};

TEST(ServicePoints, SymbolsWithAndWithoutDirection) {
    SFixture f;
    CQODefCalcAirplane calc(f.data, 1);
    CQODefCadAirplane cad(calc);
    const std::vector<SQODefServicePointPosition> positions = {
        Position(1, 10, 0, -1), Position(13, 20, 0, -1), Position(3, 30, 0, -1), Position(99, 40, 0, -1),
        Position(0, 50, 0, -1)};
    CQODefGadgetUserDataServicePointList entries;
    Shown(entries, 1, 0.0);                     // default size: radius 0.2
    Shown(entries, 13, 1.0);                    // radius 0.5, dashed (an optional connection)
    Shown(entries, 3, 1.0).m_displayState = 1;  // not shown
    Shown(entries, 0, 0.0);                     // no such type: a full circle and "Unknown"
    CBlockDescriptor out;
    ASSERT_TRUE(CQODefGadgetCadServicePoint(cad, positions, 1.0).Draw(entries, out));
    const std::vector<std::string> expected = {
        "Circle: Center[10.000:0.000] Radius[0.200]",
        "Text: Center[10.000:0.000] Height[0.200] Width[0.000] Rot[4.712] Text[A]",
        "Arc: Start[20.450:0.217] End[20.217:0.450] Pnt[20.354:0.354]",
        "Arc: Start[19.783:0.450] End[19.550:0.217] Pnt[19.646:0.354]",
        "Arc: Start[19.550:-0.217] End[19.783:-0.450] Pnt[19.646:-0.354]",
        "Arc: Start[20.217:-0.450] End[20.450:-0.217] Pnt[20.354:-0.354]",
        "Text: Center[20.000:0.000] Height[0.425] Width[0.000] Rot[4.712] Text[Po)]",
        "Circle: Center[50.000:0.000] Radius[0.200]",
        "Text: Center[50.000:0.000] Height[0.170] Width[0.000] Rot[4.712] Text[Unknown]",
    };
    EXPECT_EQ(Dump(out), expected);
    for (size_t i = 0; i < out.GetCount(); ++i) EXPECT_EQ(out.GetEntity(int(i)).m_layerName, "sp");
    EXPECT_EQ(out.GetEntity(0).m_penStyle, kPen);
    EXPECT_EQ(out.GetEntity(1).m_penStyle, kText);
}

TEST(ServicePoints, DirectionGivesAPointerAndTheObjectNameUnlessTheAngleIsNegative) {
    SFixture f;
    CQODefCalcAirplane calc(f.data, 1);
    CQODefCadAirplane cad(calc);
    CQODefGadgetUserDataServicePointList entries;
    Shown(entries, 1, 0.4).m_styles[2] = kPointer;  // r = 0.2, R = 0.5
    for (const float angle : {0.0f, -1.0f}) {
        const std::vector<SQODefServicePointPosition> positions = {Position(1, 10, 5, angle)};
        CBlockDescriptor out;
        ASSERT_TRUE(CQODefGadgetCadServicePoint(cad, positions, 1.0).Draw(entries, out));
        std::vector<std::string> expected;
        if (angle >= 0.0f)
            expected = {"Circle: Center[10.000:5.000] Radius[0.200]",
                        "Circle: Center[10.000:5.000] Radius[0.100]",
                        "Line: From[10.200:5.000] To[10.700:5.000]",
                        "Text: Center[10.450:5.100] Height[0.200] Width[0.500] Rot[0.000] Text[B000]",
                        "Circle: Center[11.200:5.000] Radius[0.500]",
                        "Text: Center[11.200:5.000] Height[0.500] Width[0.500] Rot[4.712] Text[A]"};
        else
            expected = {"Circle: Center[10.000:5.000] Radius[0.500]",
                        "Text: Center[10.000:5.000] Height[0.500] Width[0.500] Rot[4.712] Text[A]"};
        EXPECT_EQ(Dump(out), expected) << angle;
    }
}

// An airplane with one contour per setting: part 200 + s, sub 5, an open curve across the centre line.
struct SBlastFixture {
    CQODefDataAirplane data;
    SBlastFixture() {
        data.head.objectId = 77;
        for (int s : {1, 2}) {
            auto& e = data.drawingParts.parts[SQODefDrawingKey{200 + s, 5}].elements.elements;
            e = {Line(0, 2, -10.0f * s, 2), Line(-10.0f * s, 2, -10.0f * s, -2), Line(-10.0f * s, -2, 0, -2)};
            SQODefJetBlastContour c;
            c.header[0] = static_cast<uint8_t>(s | ((s == 2 ? 9 : 1) << 4));  // style index 1, or 9 (none)
            c.header[2] = static_cast<uint8_t>(200 + s);
            data.jetBlast.contours.push_back(c);
        }
    }
};

SQODefPaletteDisplay Settings(int setting, uint16_t fill) {
    SQODefPaletteDisplay s;
    s.m_displayState = 2;
    s.m_number = setting;
    s.m_level = fill;
    s.m_label = "blast";
    s.m_styles[1] = kFill;
    return s;
}

TEST(JetBlast, ContoursOfTheSettingAsOutlinesOrFilled) {
    SBlastFixture f;
    CQODefCalcAirplane calc(f.data, 1);
    CQODefCadAirplane cad(calc);
    CQODefGadgetCadJetblast blast(cad, f.data.jetBlast);
    // Outlines only: the contour's lines in its style.
    CBlockDescriptor outlines;
    ASSERT_TRUE(blast.Draw(outlines, Settings(1, 300), true));
    ASSERT_EQ(outlines.GetCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(outlines.GetEntity(int(i)).m_penStyle, kFill);
        EXPECT_EQ(outlines.GetEntity(int(i)).m_layerName, "blast");
    }
    // Filled inline: dark outlines and one area closed along the centre line, the stored style kept.
    CBlockDescriptor filled;
    ASSERT_TRUE(blast.Draw(filled, Settings(1, 100), true));
    ASSERT_EQ(filled.GetCount(), 4u);
    EXPECT_EQ(filled.GetEntity(0).m_penStyle, CCadStyle(0x050505));
    const CCadEntity& area = filled.GetEntity(3);
    ASSERT_EQ(area.GetKind(), kEntityArea);
    EXPECT_EQ(area.m_fillStyle.m_extra, 0);
    CKr2DPoint min, max;
    ASSERT_TRUE(filled.GetExtents(min, max));
    EXPECT_EQ(min.x, -10.0);
    // By reference: one reference, and the fill carries the fill value.
    CBlockDescriptor referenced;
    ASSERT_TRUE(blast.Draw(referenced, Settings(1, 100), false));
    ASSERT_EQ(referenced.GetCount(), 2u);
    EXPECT_EQ(referenced.GetEntity(0).m_geometry.reference.name, "2.77.201.5");
    EXPECT_EQ(referenced.GetEntity(1).m_fillStyle.m_extra, 100);
    // A style index past the settings' styles draws unstyled; another setting draws nothing.
    CBlockDescriptor unstyled;
    ASSERT_TRUE(blast.Draw(unstyled, Settings(2, 300), true));
    ASSERT_EQ(unstyled.GetCount(), 3u);
    EXPECT_FALSE(unstyled.GetEntity(0).m_penStyle.IsNotUnset());
    CBlockDescriptor none;
    ASSERT_TRUE(blast.Draw(none, Settings(5, 300), true));
    EXPECT_EQ(none.GetCount(), 0u);
    // A missing stored contour fails.
    f.data.drawingParts.parts.erase(SQODefDrawingKey{202, 5});
    CQODefCadAirplane fresh(calc);
    CBlockDescriptor missing;
    EXPECT_FALSE(CQODefGadgetCadJetblast(fresh, f.data.jetBlast).Draw(missing, Settings(2, 300), true));
}

// The area enclosed by the outline of an area entity (lines only).
double EnclosedArea(const CCadEntity& area) {
    const CCadPolyLine& ring = area.m_area.m_outline;
    std::vector<CPoint2D> points{ring.m_placement.TransformPoint2D({0, 0})};
    for (const SCadVertex& v : ring.m_vertices)
        points.push_back(ring.m_placement.TransformPoint2D({v.x, v.y}));
    double twice = 0.0;
    for (size_t a = 0, b = points.size() - 1; a < points.size(); b = a++)
        twice += points[b].x * points[a].y - points[a].x * points[b].y;
    return std::fabs(twice) / 2.0;
}

TEST(JetBlast, ContoursOnOneSideAndClosedLoopsAreFilledEach) {
    const struct {
        const char* what;
        std::vector<std::vector<double>> lines;
        std::vector<double> areas;
    } cases[] = {
        {"an open contour on one side is closed by a line",
         {{0, 1, -10, 1}, {-10, 1, -10, 5}, {-10, 5, 0, 5}},
         {40}},
        {"a closed loop forms no chain and is filled from its entities",
         {{0, 1, -10, 1}, {-10, 1, -10, 5}, {-10, 5, 0, 5}, {0, 5, 0, 1}},
         {40}},
        {"a closed loop beside a contour across the centre line",
         {{-20, 1, -22, 1},
          {-22, 1, -22, 2},
          {-22, 2, -20, 2},
          {-20, 2, -20, 1},
          {0, 4, -10, 4},
          {-10, 4, -10, -4},
          {-10, -4, 0, -4}},
         {2, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBlockDescriptor contour;
        for (const std::vector<double>& l : c.lines) contour.AddLineXY(l[0], l[1], l[2], l[3]);
        CBlockDescriptor out;
        ASSERT_TRUE(FillContourAreas(kFill, contour, out));
        ASSERT_EQ(out.GetCount(), c.areas.size());
        for (size_t i = 0; i < c.areas.size(); ++i) {
            EXPECT_EQ(out.GetEntity(int(i)).GetKind(), kEntityArea);
            EXPECT_EQ(out.GetEntity(int(i)).m_fillStyle, kFill);
            EXPECT_NEAR(EnclosedArea(out.GetEntity(int(i))), c.areas[i], 1e-9) << i;
        }
    }
}

TEST(JetBlast, NestedOpenContoursFillOneRing) {
    CBlockDescriptor contour;
    contour.AddLineXY(0, 4, -20, 4);
    contour.AddLineXY(-20, 4, -20, -4);
    contour.AddLineXY(-20, -4, 0, -4);
    contour.AddLineXY(0, 2, -10, 2);
    contour.AddLineXY(-10, 2, -10, -2);
    contour.AddLineXY(-10, -2, 0, -2);
    CBlockDescriptor out;
    ASSERT_TRUE(FillContourAreas(kFill, contour, out));
    ASSERT_EQ(out.GetCount(), 1u);
    // The ring between the two: 20 x 8 less 10 x 4.
    const CCadPolyLine& ring = out.GetEntity(0).m_area.m_outline;
    std::vector<CPoint2D> points{ring.m_placement.TransformPoint2D({0, 0})};
    for (const SCadVertex& v : ring.m_vertices)
        points.push_back(ring.m_placement.TransformPoint2D({v.x, v.y}));
    double twice = 0.0;
    for (size_t a = 0, b = points.size() - 1; a < points.size(); b = a++)
        twice += points[b].x * points[a].y - points[a].x * points[b].y;
    EXPECT_NEAR(std::fabs(twice) / 2.0, 160.0 - 40.0, 1e-6);
}

}  // namespace
