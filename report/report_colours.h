#pragma once
// The report pages' dressing of what they draw: the user's report colours put into a vehicle's attribute
// set before its drawing is made, and dimension annotations (extension lines, a dimension line with two
// arrowheads and its value) in the document's annotation colour.

#include <string>

#include "archive/cad_style.h"
#include "geometry/values/geometry_values.h"
#include "report/report_document.h"

class CBlockDescriptor;
class CQODefCalcAirplane;
class CQODefCalcVehicle;

// Style keys of an attribute set's style map as the vehicle drawings read them.
namespace ReportStyleKey {
inline constexpr int kOwnPen = 1;
inline constexpr int kDetail = 2;
inline constexpr int kFill = 3;
inline constexpr int kExtraLines = 4;
inline constexpr int kOptionalDetail = 5;
inline constexpr int kTyres = 7;
}  // namespace ReportStyleKey

// An RGB style of the reports: {colour, index 0, mode 1, pattern 0xFFF0}.
CCadStyle ReportStyle(TColourRef colour);
// The style switched off: mode 0, so it counts as not set and the drawing leaves its item out.
void SwitchStyleOff(CCadStyle& style);

// Dresses the written attribute set of the calculation with the document's fill and airplane colours
// (keys 4 and 5 off when present, 3 fill, 1 and 2 the airplane colour, 7 black). False, nothing changed,
// for a calculation that owns no writable set.
bool ApplyVehicleColours(const IReportDocumentSource& document, CQODefCalcVehicle& calc);
// The same, then the airplane set's eight per-type styles get the default report colours, its 16-bit
// display value 0 and key 3 of its second style map the service-vehicle fill 0xFF8000.
bool ApplyAirplaneColours(const IReportDocumentSource& document, CQODefCalcAirplane& calc);

// One dimension annotation between p1 and p2 in drawing units. Horizontal when |dx| > |dy|, with the
// dimension line at y = linePosition; otherwise vertical with it at x = linePosition. The extension lines
// run arrowSize past the dimension line (towards larger coordinates for a position of 0 or more); the
// arrowheads are arrowSize long and touch the extension lines from inside. The text, at textHeight
// (negative: points) over an opaque white background, stands beside the middle of the dimension line on
// the side the extension lines run past it (the side away from what is measured), a third of arrowSize
// off the line: above or below a horizontal line, centred along it; right or left of a vertical one,
// centred on its middle.
void DrawDimension(const std::string& text, CBlockDescriptor& block, const IReportDocumentSource& document,
                   const CKr2DPoint& p1, const CKr2DPoint& p2, double linePosition, double textHeight,
                   double arrowSize);
