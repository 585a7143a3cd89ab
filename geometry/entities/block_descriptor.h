#pragma once
// A named drawing block: its key, its entities in drawing order and a pen. The drawing classes build one
// block per drawn part of an object, then style, transform, mirror, merge and measure it; contours and chains
// of touching entities are found here too.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/cad_style.h"
#include "geometry/entities/cad_block_key.h"
#include "geometry/entities/cad_entity.h"
#include "geometry/values/geometry_values.h"
#include "geometry/values/transform_matrix.h"

// An entity of a chain: bits 0-15 its index in the block, bit 16 traversed from its end to its start, bit 17
// it touches its neighbour in the chain within 1e-6.
using ChainItem = uint32_t;
inline constexpr ChainItem kChainIndexMask = 0xFFFF;
inline constexpr ChainItem kChainReversed = 1u << 16;
inline constexpr ChainItem kChainTouching = 1u << 17;
// Chain items address at most this many entities: later entities of a block are never chained.
inline constexpr size_t kMaxChainEntities = kChainIndexMask;

using CEntityChain = std::vector<ChainItem>;
using CEntityChainList = std::vector<CEntityChain>;

// One neighbour of an entity: the given entity's item reversed so that its outgoing end touches, and the
// neighbour's item reversed so that its incoming end touches.
struct SEntityTouch {
    double distance = 0.0;  // 0 when the ends lie within 1e-6
    ChainItem item = 0;
    ChainItem neighbour = 0;
};

class CBlockDescriptor {
public:
    explicit CBlockDescriptor(size_t initialCapacity = 0);

    // --- adders: each appends one entity (the block's drawing-flags word, when not 0, becomes its flags).
    // References handed out stay valid until the block's next change.
    void AddLine(const CKr2DPoint& from, const CKr2DPoint& to, const CCadStyle& style = {},
                 const std::string& layerName = {}, int32_t drawOrder = -1);
    void AddLineXY(double x1, double y1, double x2, double y2, const CCadStyle& style = {},
                   const std::string& layerName = {});
    void AddArc(const CKr2DPoint& start, const CKr2DPoint& through, const CKr2DPoint& end,
                const CCadStyle& style = {}, const std::string& layerName = {});
    // The start location's heading gives the direction in which the arc leaves its start.
    void AddArcByCentre(const CKr2DLocation& start, const CKr2DPoint& end, const CKr2DPoint& centre,
                        const CCadStyle& style = {}, const std::string& layerName = {});
    void AddCircle(const CKr2DPoint& centre, double radius, const CCadStyle& style = {},
                   const std::string& layerName = {});
    // Angles in radians; an end more than a full turn past the start becomes start + 2pi - 0.001.
    void AddEllipticArc(const CKr2DPoint& centre, double majorRadius, double minorRadius, double majorAngle,
                        double startAngle, double endAngle, const CCadStyle& style = {},
                        const std::string& layerName = {});
    void AddText(const CKr2DPoint& anchor, const std::string& text, double height, double rotation,
                 const CCadStyle& style = {}, const std::string& layerName = {});
    void AddTextRight(const CKr2DPoint& anchor, const std::string& text, double height, double rotation,
                      const CCadStyle& style = {}, const std::string& layerName = {});
    void AddTextLeft(const CKr2DPoint& anchor, const std::string& text, double height, double rotation,
                     const CCadStyle& style = {}, const std::string& layerName = {});
    void AddTextWithWidth(const CKr2DPoint& anchor, const std::string& text, double width, double height,
                          double rotation, const CCadStyle& style = {}, const std::string& layerName = {});
    void AddBlockReference(const CBlockDescriptor& referenced, const CMatrix3D& transform,
                           const CCadStyle& style = {}, const std::string& layerName = {});
    // A point p of the referenced block lands at scale x (R(heading) p + location).
    void AddBlockReferenceAt(const CBlockDescriptor& referenced, const CKr2DLocation& location, double scale,
                             const CCadStyle& style = {}, const std::string& layerName = {});
    void AddRectangle(const CKr2DPoint& corner1, const CKr2DPoint& corner2, const CCadStyle& style = {},
                      const std::string& layerName = {});
    // The caller adds the vertices to the answered polyline.
    CCadPolyLine& AddPolyline(int16_t code, const std::string& text, double value,
                              const CCadStyle& style = {}, const std::string& layerName = {});
    // An area with the default pen; the caller adds the vertices to the answered outline.
    CCadPolyLine& AddArea(const CCadStyle& fillStyle, const std::string& layerName = {},
                          int32_t drawOrder = -1);
    CCadEntity& AddEntityFromGeometry(const CCadEntityGeometry& geometry, const CCadStyle& style = {},
                                      const std::string& layerName = {});
    CCadEntity& AddEntity(const CCadEntity& entity);
    // A line from the end of the last entity to the start of the first; the block must not be empty.
    void AddClosingLine();

    // --- pen
    void MoveTo(const CKr2DPoint& point, const CCadStyle& style = {}, const std::string& layerName = {});
    void MoveToXY(double x, double y, const CCadStyle& style = {}, const std::string& layerName = {});
    void LineTo(const CKr2DPoint& point);
    void LineToXY(double x, double y);

    // --- access
    size_t GetCount() const { return m_entities.size(); }
    // Index -1 is the last entity; the index must be valid.
    CCadEntity& GetEntity(int index);
    const CCadEntity& GetEntity(int index) const;
    int ResetCursor();
    // Null once the cursor has passed the last entity.
    CCadEntity* GetNextEntity();

    // --- whole-block changes
    void SetKey(const CCadBlockKey& key);  // also clears the drawing-flags word
    void Clear();                          // entities and drawing-flags word; key and pen stay
    void ResetWithKey(const CCadBlockKey& key);
    void SetLayerName(const std::string& name);
    void SetStyleName(const std::string& name);
    void SetPenStyle(const CCadStyle& style);
    void SetPolylineValue(double value);
    void SetPolylineCode(int16_t code);
    void SetLineWeight(int16_t weight);
    void RemoveEntitiesOfType(int32_t kind);
    // Removes the first circle of the style (of any style when the given one is unset) and answers it; a
    // default entity (kind -1) when there is none.
    CCadEntity ExtractCircle(const CCadStyle& style);
    // Appends a copy of every entity of the source, with the given pen style unless it is unset; walks the
    // source with its cursor (left at the end). Answers the source's entity count.
    int AppendBlock(CBlockDescriptor& source, const CCadStyle& style);
    // The same for a source that is not used again, whose entities are moved instead of copied (a
    // drawing's parts are gathered into views and pages so, thousands of entities each); the source is
    // left empty. Moved into itself it is copied once, as above.
    int AppendBlock(CBlockDescriptor&& source, const CCadStyle& style);
    // Lines, arcs, circles and texts take the matrix's planar rotation and translation; references,
    // polylines and areas the whole matrix. The pen does not move.
    void Transform(const CMatrix3D& matrix);
    // 0 about the x axis, 1 about the y axis, 2 through the origin; any other mode changes nothing.
    void Mirror(int mode);
    void MirroredCopy(int mode, const CBlockDescriptor& source);
    // Appends the drawing as straight lines only (curves walked at the tolerance). Answers 0.
    int CopyAsLinesTo(CBlockDescriptor& target, double tolerance) const;

    // --- measuring
    // min and max start as (DBL_MAX, DBL_MAX) and (-DBL_MAX, -DBL_MAX) and grow by every entity; false when
    // nothing measurable widened them (they then keep those values, see AreExtentsSet).
    [[nodiscard]] bool GetExtents(CKr2DPoint& min, CKr2DPoint& max) const;
    static bool AreExtentsSet(const CKr2DPoint& min, const CKr2DPoint& max);
    void GetHorizontalExtremes(CKr2DPoint& left, CKr2DPoint& right) const;
    // The point farthest from the x axis and its entity's index (-1 when no entity gave a point).
    void GetVerticalExtreme(CKr2DPoint& point, int& index) const;

    // --- contours and chains
    // Orders this block's entities that have two distinct ends into one open contour in the target, turning
    // lines and three-point arcs so that each ends where the next starts (entities without length are left
    // out). 0, or -1 (elements shorter than the tolerance, message listing them; or no end element, message
    // empty) or -2 (not exactly two end elements, message listing them). On failure the target is untouched.
    int SortContour(std::string& message, CBlockDescriptor& target, bool orderByY, double tolerance) const;
    int SortContourInPlace(std::string& message, bool orderByY, double tolerance);
    [[nodiscard]] bool FindNeighbours(std::vector<SEntityTouch>& touches, ChainItem item,
                                      double tolerance) const;
    // Runs of touching entities, each from an end element; runs that close on themselves give no chain.
    int BuildChains(CEntityChainList& chains, double tolerance) const;
    static bool IsInChains(const CEntityChainList& chains, size_t index);
    // The entity of the item, reversed when the item says so.
    CCadEntity GetChainEntity(ChainItem item) const;
    bool AppendChain(const CEntityChain& chain, const CBlockDescriptor& source);

    CCadBlockKey m_key;
    std::vector<CCadEntity> m_entities;
    uint16_t m_drawingFlags = 0;
    CKr2DPoint m_penPosition;
    CCadStyle m_penStyle;
    std::string m_penLayerName;
    int32_t m_penDrawOrder = -1;
    int32_t m_cursor = 0;

private:
    CCadEntity& Append(CCadEntity entity);
    CCadEntity& AddGeometry(const CCadEntityGeometry& geometry, const CCadStyle& style,
                            const std::string& layerName);
    void AddTextWithCode(const CKr2DPoint& anchor, const std::string& text, double width, double height,
                         double rotation, const CCadStyle& style, const std::string& layerName);
};
