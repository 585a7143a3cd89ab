#pragma once
// Puts one drawing block onto the current page of a print document: fits the block into a frame, keeping
// its proportions, then writes every entity as lines, polylines, polygons and text boxes, and leaves the
// drawn extents as the document's last object so that the page continues below the drawing.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/entities/block_descriptor.h"

class CPrintDocument;
struct SPagePoint;

class CVpePainter {
public:
    explicit CVpePainter(CPrintDocument& document);
    virtual ~CVpePainter() = default;

    // A negative y2 aligns the drawing to the top, a negative y1 to the bottom, else it is centred
    // vertically; a negative x1 aligns it right, a negative x2 left, else centred. Values are made
    // positive.
    void SetFrame(int x1, int y1, int x2, int y2);
    // Fits the block. The painter refers to it: it must stay unchanged until Paint has run (the page
    // frame fills, fits and paints it in one go); a moved-in block is kept by the painter. A block
    // without extents or a frame without room leaves nothing to paint: Paint then writes nothing.
    // Texts sized in points keep their size whatever the scale: when one would stand outside the frame,
    // the drawing is fitted together with the page boxes of those texts.
    void SetBlock(const CBlockDescriptor& block);
    void SetBlock(CBlockDescriptor&& block);
    // Colours that entities name by palette index; without a palette they are black.
    void SetPalette(const std::vector<uint32_t>* palette) { m_palette = palette; }
    // False when an entity could not be written (block references, unknown kinds); the rest is.
    bool Paint();

    double GetScale() const { return m_scale; }
    int GetOriginX() const { return m_originX; }
    int GetOriginY() const { return m_originY; }
    bool IsFitted() const { return m_fitted; }

private:
    SPagePoint ToPage(double x, double y) const;
    uint32_t ResolveColour(const CCadStyle& style) const;
    void Grow(const SPagePoint& p);
    bool WriteEntity(const CCadEntity& entity);
    void WritePoints(const std::vector<SPagePoint>& points);
    void ArcPoints(const CBlockDescriptorArc& arc, std::vector<SPagePoint>& points) const;
    void SampleArc(const CKr2DPoint& centre, const CKr2DPoint& start, const CKr2DPoint& end, bool clockwise,
                   std::vector<SPagePoint>& points) const;
    void PolylinePoints(const CCadPolyLine& polyline, std::vector<SPagePoint>& points) const;
    void WriteText(const CCadEntity& entity);
    void MeasureLines(const std::vector<std::string>& lines, int& width, int& height);

    // A text sized in points: its anchor, and its box around the anchor's page point.
    struct SPointText {
        CKr2DPoint anchor;
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    std::vector<SPointText> MeasurePointTexts();
    bool InsideFrame(const std::vector<SPointText>& texts) const;
    void FitWithPointTexts(const std::vector<SPointText>& texts);

    CPrintDocument& m_document;
    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    int m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    double m_pi;
    int m_verticalAlignment = 1;
    int m_horizontalAlignment = 1;
    double m_scale = 10.0;
    int m_originX = 0;
    int m_originY = 0;
    void Fit();

    CBlockDescriptor m_ownBlock;
    const CBlockDescriptor* m_block = nullptr;
    bool m_fitted = false;
    const std::vector<uint32_t>* m_palette = nullptr;
};
