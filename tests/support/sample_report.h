#pragma once
// A five-page report of one airplane laid out the way the report pages are: heading with rule, the plan
// drawing, the object heading, a table of dimensions and a footer. Tests and benchmarks of the outputs
// use it as a document of realistic content and size.

#include <string>

#include "geometry/entities/block_descriptor.h"
#include "platform/printengine/print_document.h"
#include "report/vpe_painter.h"
#include "report/vpe_table.h"

// A plan view of a twin-engine airliner of about 60 m span and 64 m length, in metres.
inline CBlockDescriptor SampleAirplaneBlock() {
    CBlockDescriptor block;
    const CCadStyle pen(0x000000);
    // Fuselage: two sides with nose and tail arcs.
    block.AddLineXY(-28, 2.8, 22, 2.8, pen);
    block.AddLineXY(-28, -2.8, 22, -2.8, pen);
    block.AddArc({22, 2.8}, {30, 0}, {22, -2.8}, pen);
    block.AddArc({-28, -2.8}, {-36, 0}, {-28, 2.8}, pen);
    // Wings and tailplane.
    for (const double side : {1.0, -1.0}) {
        block.AddLineXY(6, 2.8 * side, -10, 30 * side, pen);
        block.AddLineXY(-4, 2.8 * side, -13, 30 * side, pen);
        block.AddLineXY(-10, 30 * side, -13, 30 * side, pen);
        block.AddLineXY(-26, 2.8 * side, -33, 9.5 * side, pen);
        block.AddLineXY(-30, 2.8 * side, -35, 9.5 * side, pen);
        block.AddCircle({0, 9.6 * side}, 1.5, pen);
        block.AddEllipticArc({-1, 9.6 * side}, 3, 1.5, 0, 0, 6.28, pen);
        CCadPolyLine& tyre = block.AddArea(CCadStyle(0x404040));
        tyre.m_placement.SetTranslation(-2, 5 * side);
        tyre.AddVertex(1.2, 0);
        tyre.AddVertex(1.2, 0.5);
        tyre.AddVertex(0, 0.5);
    }
    block.AddText({0, -33}, "Wingspan 60.30 m", 1.2, 0, pen);
    block.AddText({-3, 0}, "Length 63.69 m\\nHeight 16.83 m", 1.0, 0, pen);
    block.GetEntity(-1).m_drawingFlags = 0x1800;
    return block;
}

inline void FillSampleTable(CVpeTable& table, int page) {
    SVpeTableCell& head = table.GetCell(0, 0);
    head.text = "Dimensions, page " + std::to_string(page);
    head.style = 1;
    head.hasBackground = 1;
    head.backgroundColour = 0xE6E6E6;
    table.SpanCell(head, 3);
    static const char* const kRows[][3] = {
        {"Wingspan", "m", "60.30"},       {"Length", "m", "63.69"},
        {"Height", "m", "16.83"},         {"Wheelbase", "m", "25.37"},
        {"Wheel track", "m", "10.68"},    {"Max take-off weight", "kg", "242000"},
        {"Turning radius", "m", "35.20"}, {"Nose gear angle", "deg", "72"},
    };
    int row = 1;
    for (const auto& labels : kRows) {
        for (int c = 0; c < 3; ++c) {
            SVpeTableCell& cell = table.GetCell(row, c);
            cell.text = labels[c];
            cell.fontSize = -9;
            if (c == 2) cell.alignment = 3;
        }
        ++row;
    }
}

inline void BuildSampleReport(CPrintDocument& doc, int pages = 5) {
    const CBlockDescriptor block = SampleAirplaneBlock();
    for (int page = 1; page <= pages; ++page) {
        if (page == 1) {
            doc.StartPage();
            doc.SetOutputRectangle(0, 0, doc.GetPageWidth(), doc.GetPageHeight());
        } else {
            doc.NewPage();
        }
        doc.SetPosition(kPosMarginLeft, 100);
        doc.SetPosition(kPosMarginTop, 100);
        doc.SetPosition(kPosMarginRight, doc.GetPageWidth() - 100);
        doc.SetPosition(kPosMarginBottom, doc.GetPageHeight() - 100);
        doc.SetPosition(kPosLastBottom, 100);
        doc.SetAutoPageBreak(false);
        doc.WriteTextBox(kPosMarginLeft, kPosMarginTop, kPosMarginRight, kPosFree, "Hangrel 3 - Sample page");
        doc.DrawLine(kPosMarginLeft, kPosLastBottom, kPosMarginRight, kPosLastBottom);
        doc.WriteText(kPosMarginLeft, kPosLastBottom, " ");

        CVpeTable table(doc);
        FillSampleTable(table, page);
        CVpePainter painter(doc);
        painter.SetFrame(doc.GetPosition(kPosMarginLeft), doc.GetPosition(kPosLastBottom),
                         doc.GetPosition(kPosMarginRight),
                         table.GetTotalHeight() + 300 - doc.GetPosition(kPosMarginBottom));
        painter.SetBlock(block);
        painter.Paint();
        const int x = (doc.GetPosition(kPosMarginLeft) + doc.GetPosition(kPosMarginRight)) / 2 -
                      table.GetTotalWidth() / 2;
        doc.WriteText(x, doc.GetPosition(kPosLastBottom) + 50, "[N B S12]Sample Airliner - SA-300");
        table.Write(x, doc.GetPosition(kPosLastBottom) + 10);

        doc.MeasureText(kPosMarginLeft, kPosMarginTop, "Xq");
        const int y = doc.GetPosition(kPosMarginBottom) - 3 * doc.GetPosition(kPosLastHeight);
        doc.DrawLine(kPosMarginLeft, y, kPosMarginRight, y);
        const int size = doc.GetFontSize();
        doc.SetFontSize(8);
        doc.WriteTextBox(doc.GetPosition(kPosMarginLeft) + 5, y + 10, doc.GetPosition(kPosMarginRight) - 400,
                         kPosFree, "[N]Printed: 13.12.2026 17:00     Version: 3.0.0.0/012");
        doc.SetFontSize(size);
        doc.SetPageDescription("Sample page");
    }
    for (int page = 1; page <= doc.GetPageCount(); ++page) {
        doc.SelectPage(page);
        doc.WriteTextBox(kPosMarginLeft, kPosMarginTop, kPosMarginRight, kPosFree,
                         "[N R]Page " + std::to_string(page) + " of " + std::to_string(doc.GetPageCount()));
    }
    doc.SetAutoPageBreak(true);
}
