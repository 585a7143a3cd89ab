#include "tools/sample_library.h"

#include <json/json.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "objmodel/data_airplane.h"
#include "objmodel/data_combination.h"
#include "objmodel/data_helicopter.h"
#include "objmodel/data_truck_trailer.h"
#include "objmodel/object_info.h"
#include "settings/product_registry.h"
#include "tools/library_writer.h"

namespace {

constexpr double kDegree = 3.141592653589793 / 180.0;
constexpr std::uint16_t kTyreCounted = 1;
constexpr std::uint16_t kCouplingCode = 1;
constexpr std::uint16_t kServiceLinkRear = 1;
constexpr std::uint16_t kServiceLinkFront = 2;
constexpr double kDeckLow = 0.5;  // height of a ground vehicle's body above the ground in its side outline
// No figure of a description (metres, degrees) comes near a million; a float holds any sum of a few such.
constexpr double kLargestFigure = 1e6;

std::string NumberText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A member of an object; null when the value is no object (jsoncpp throws on a member of anything else).
const Json::Value& Member(const Json::Value& object, const char* key) {
    static const Json::Value null;
    return object.isObject() ? object[key] : null;
}

class CDescription {
public:
    explicit CDescription(std::string& error) : m_error(error) {}

    // Figures (lengths, positions, angles) are stored as floats, and so are the sums and differences the
    // objects are built of: a figure beyond kLargestFigure is refused, never converted (a conversion out of
    // a float's range would be undefined, not merely imprecise).
    double Number(const Json::Value& object, const char* key) {
        const double n = FloatNumber(object, key);
        if (std::fabs(n) > kLargestFigure) {
            Fail(std::string("\"") + key + "\" is out of range");
            return 0.0;
        }
        return n;
    }
    // An angle in degrees within its range, in radians.
    double Angle(const Json::Value& object, const char* key, double least, double most) {
        const double n = FloatNumber(object, key);
        if (n < least || n > most) {
            Fail(std::string("\"") + key + "\" must be an angle from " + NumberText(least) + " to " +
                 NumberText(most) + " degrees");
            return 0.0;
        }
        return n * kDegree;
    }
    float Float(const Json::Value& object, const char* key) {
        return static_cast<float>(Number(object, key));
    }
    // Counts, ids and weights: whole numbers within their range before they become integers.
    int Count(const Json::Value& object, const char* key, int least, int most) {
        const double n = FloatNumber(object, key);
        if (n < least || n > most || n != std::floor(n)) {
            Fail(std::string("\"") + key + "\" must be a whole number from " + std::to_string(least) +
                 " to " + std::to_string(most));
            return least;
        }
        return static_cast<int>(n);
    }
    std::string Text(const Json::Value& object, const char* key) {
        const Json::Value& v = Member(object, key);
        if (!v.isString()) Fail(std::string("\"") + key + "\" must be a text");
        return v.isString() ? v.asString() : std::string();
    }
    // A text that may be left out (empty then).
    std::string OptionalText(const Json::Value& object, const char* key) {
        return Member(object, key).isNull() ? std::string() : Text(object, key);
    }
    // "YYYY-MM-DD" (years 1900 to 9999) as the library's day number: days since 30 December 1899.
    double Date(const Json::Value& object, const char* key) {
        using namespace std::chrono;
        const std::string text = Text(object, key);
        auto part = [&text](size_t from, size_t size, auto& value) {
            const char* end = text.data() + from + size;
            const auto result = std::from_chars(text.data() + from, end, value);
            return result.ec == std::errc() && result.ptr == end;
        };
        int y = 0;
        unsigned m = 0, d = 0;
        if (text.size() == 10 && text[4] == '-' && text[7] == '-' && part(0, 4, y) && part(5, 2, m) &&
            part(8, 2, d) && y >= 1900) {
            const year_month_day date{year{y}, month{m}, day{d}};
            if (date.ok())
                return static_cast<double>((sys_days(date) - sys_days(year{1899} / 12 / 30)).count());
        }
        Fail(std::string("\"") + key + "\" must be a date \"YYYY-MM-DD\" from 1900 on");
        return 0.0;
    }
    // The index of a text in a list (code letters, design groups); fails for any other text.
    std::uint8_t Index(const Json::Value& object, const char* key, std::initializer_list<const char*> names) {
        const std::string text = Text(object, key);
        std::uint8_t i = 0;
        for (const char* name : names) {
            if (text == name) return i;
            ++i;
        }
        Fail(std::string("\"") + key + "\" has an unknown value \"" + text + "\"");
        return 0;
    }
    bool Fail(const std::string& text) {
        if (m_error.empty()) m_error = text;
        return false;
    }
    bool Ok() const { return m_error.empty(); }

private:
    // A number a float can hold.
    double FloatNumber(const Json::Value& object, const char* key) {
        const Json::Value& v = Member(object, key);
        if (!v.isNumeric()) {
            Fail(std::string("\"") + key + "\" must be a number");
            return 0.0;
        }
        const double n = v.asDouble();
        if (!std::isfinite(n) || std::fabs(n) > std::numeric_limits<float>::max()) {
            Fail(std::string("\"") + key + "\" is out of range");
            return 0.0;
        }
        return n;
    }

    std::string& m_error;
};

SQODefTyre Tyre(float x, float y, float diameter, float width) {
    SQODefTyre t;
    t.flags = kTyreCounted;
    t.x = x;
    t.y = y;
    t.length = diameter;
    t.width = width;
    return t;
}

// A gear leg or an axle: tyres in rows of two (or one), rows spaced along x and centred on the group.
CQODefGadgetDataWheel Gear(CDescription& d, const Json::Value& gear, float x, float y) {
    CQODefGadgetDataWheel g;
    g.x = x;
    g.y = y;
    const int tyres = d.Count(gear, "tyres", 1, 8);
    const float diameter = d.Float(gear, "diameter");
    const float width = d.Float(gear, "width");
    const float spacing = tyres > 1 ? d.Float(gear, "spacing") : 0.0f;
    const int rows = (tyres + 1) / 2;
    const float rowSpacing = rows > 1 ? d.Float(gear, "rowSpacing") : 0.0f;
    for (int i = 0; i < tyres; ++i) {
        const float rowX = (static_cast<float>(rows - 1) / 2.0f - static_cast<float>(i / 2)) * rowSpacing;
        const float side = tyres == 1 ? 0.0f : (i % 2 == 0 ? 0.5f : -0.5f);
        g.tyres.push_back(Tyre(rowX, side * spacing, diameter, width));
    }
    return g;
}

// Stored drawing elements of one part (part, sub).
class CPartWriter {
public:
    CPartWriter(CQODefDataBase& data, int part, int sub)
        : m_elements(data.drawingParts.parts[SQODefDrawingKey{part, sub}].elements.elements) {}

    void Line(double x1, double y1, double x2, double y2) {
        Add(SQODefDrawingElement::kLine, {x1, y1, x2, y2});
    }
    void Arc(double x1, double y1, double tx, double ty, double x2, double y2) {
        Add(SQODefDrawingElement::kArc, {x1, y1, tx, ty, x2, y2});
    }
    void Circle(double x, double y, double r) { Add(SQODefDrawingElement::kCircle, {x, y, r}); }
    // A closed chain of lines through the points.
    void Polygon(const std::vector<CKr2DPoint>& points) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const CKr2DPoint& a = points[i];
            const CKr2DPoint& b = points[(i + 1) % points.size()];
            Line(a.x, a.y, b.x, b.y);
        }
    }
    void Rectangle(double x1, double y1, double x2, double y2) {
        Polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    }

private:
    void Add(int32_t type, std::initializer_list<double> values) {
        SQODefDrawingElement e;
        e.type = type;
        int i = 0;
        for (double v : values) e.f[i++] = static_cast<float>(v);
        m_elements.push_back(e);
    }

    std::vector<SQODefDrawingElement>& m_elements;
};

// The same closed outline stored as the plan outline (sub 5) and as the area outline (sub 100).
void StorePlanOutline(CQODefDataBase& data, int part, const std::vector<CKr2DPoint>& points) {
    for (int sub : {5, 100}) CPartWriter(data, part, sub).Polygon(points);
}

// A simplified plan outline of an airplane in its own frame: a rounded nose, a straight fuselage, swept
// wings and tailplane and a pointed tail. Every point of the left half is mirrored for the right.
void StoreAirplaneOutline(CQODefDataAirplane& a, CDescription& d, const Json::Value& shape, float length,
                          float span) {
    const double nose = a.NosePosition(), tail = nose - length, r = d.Number(shape, "fuselageWidth") / 2.0;
    const Json::Value& wing = Member(shape, "wing");
    const double rootChord = d.Number(wing, "rootChord");
    const double rootLeading = d.Number(wing, "rootLeadingEdge");
    const double tipChord = d.Number(wing, "tipChord");
    const double tip = a.WingTipPosition();
    const double tailSpan = d.Number(shape, "tailplaneSpan");
    const double tpRootLeading = tail + 0.14 * length, tpRootChord = 0.10 * length;
    const double tpTipLeading = tpRootLeading - 0.3 * tailSpan / 2.0, tpTipChord = 0.035 * length;
    const std::vector<CKr2DPoint> left = {
        {rootLeading, r},
        {tip + tipChord / 2.0, span / 2.0},
        {tip - tipChord / 2.0, span / 2.0},
        {rootLeading - rootChord, r},
        {tpRootLeading, 0.5 * r},
        {tpTipLeading, tailSpan / 2.0},
        {tpTipLeading - tpTipChord, tailSpan / 2.0},
        {tpRootLeading - tpRootChord, 0.3 * r},
    };
    const double h = std::sqrt(0.5);
    // The left half from the nose to the tail; stored alone as well (part 7, sub 5), the side that
    // clearances grow.
    const auto leftHalf = [&](CPartWriter& w) {
        w.Arc(nose, 0.0, nose - r + r * h, r * h, nose - r, r);
        CKr2DPoint from(nose - r, r);
        for (const CKr2DPoint& p : left) {
            w.Line(from.x, from.y, p.x, p.y);
            from = p;
        }
        w.Line(from.x, from.y, tail, 0.0);
    };
    CPartWriter half(a, 7, 5);
    leftHalf(half);
    for (int sub : {5, 100}) {
        CPartWriter w(a, 1, sub);
        leftHalf(w);
        CKr2DPoint from(tail, 0.0);
        for (auto p = left.rbegin(); p != left.rend(); ++p) {
            w.Line(from.x, from.y, p->x, -p->y);
            from = CKr2DPoint(p->x, -p->y);
        }
        w.Line(from.x, from.y, nose - r, -r);
        w.Arc(nose - r, -r, nose - r + r * h, -r * h, nose, 0.0);
    }
}

// The largest distance of a tyre edge from its group's centre line: how far the group reaches sideways.
float OuterTyreEdge(const CQODefGadgetDataWheel& group) {
    float edge = 0.0f;
    for (const SQODefTyre& t : group.tyres) edge = std::max(edge, std::fabs(t.y) + t.width / 2.0f);
    return edge;
}

// The closed polygon through the points of a right half (from the top of the centre line to its foot)
// and their mirror images.
std::vector<CKr2DPoint> MirroredProfile(const std::vector<CKr2DPoint>& right) {
    std::vector<CKr2DPoint> points = right;
    for (std::size_t i = right.size() - 1; i-- > 1;) points.emplace_back(-right[i].x, right[i].y);
    return points;
}

// The x extent of a gear's tyres, from its position.
std::pair<double, double> GearFootprint(const CQODefGadgetDataWheel& gear) {
    double low = 0.0, high = 0.0;
    for (const SQODefTyre& t : gear.tyres) {
        low = std::min(low, static_cast<double>(t.x - t.length / 2.0f));
        high = std::max(high, static_cast<double>(t.x + t.length / 2.0f));
    }
    return {gear.x + low, gear.x + high};
}

// Simplified front and side views (parts 9 and 8; outline and area, detail lines), z up from the ground:
// a fuselage of the plan's width, low wings with the engines under them, the fin up to the largest tail
// height and the gears standing on the ground. Every height but the tail's is an estimate.
void StoreAirplaneElevations(CQODefDataAirplane& a, double fuselageWidth,
                             const std::vector<std::array<float, 4>>& engines,
                             const std::vector<float>& nacelles) {
    const std::vector<CQODefGadgetDataWheel>& gears = a.wheelGroups.groups;
    const CQODefGadgetDataWheel& noseGear = gears[0];
    const CQODefGadgetDataWheel& mainGear = gears[1];
    double engineDiameter = 0.0;
    for (const std::array<float, 4>& e : engines) engineDiameter = std::max(engineDiameter, double(e[3]));
    const double mainDiameter = mainGear.tyres.empty() ? 1.0 : mainGear.tyres[0].length;
    const double r = fuselageWidth / 2.0, wing = std::max(mainDiameter, engineDiameter) + 0.6,
                 thickness = 0.35;
    const double bottom = wing - 0.3, centre = bottom + r, top = bottom + 2.0 * r;
    const double tailTop = a.MaxTailHeight(), span = 2.0 * a.HalfWingspan();
    const double mainIn = mainGear.y - OuterTyreEdge(mainGear),
                 mainOut = mainGear.y + OuterTyreEdge(mainGear);
    const double noseOut = OuterTyreEdge(noseGear);
    const std::vector<CKr2DPoint> front = MirroredProfile({{0.0, tailTop},
                                                           {0.2, tailTop},
                                                           {0.2, top},
                                                           {0.7 * r, centre + 0.7 * r},
                                                           {r, centre},
                                                           {r, wing + thickness},
                                                           {span / 2.0, wing + thickness},
                                                           {span / 2.0, wing},
                                                           {mainOut, wing},
                                                           {mainOut, 0.0},
                                                           {mainIn, 0.0},
                                                           {mainIn, wing},
                                                           {0.7 * r, wing},
                                                           {0.4 * r, bottom},
                                                           {noseOut, bottom},
                                                           {noseOut, 0.0},
                                                           {0.0, 0.0}});
    StorePlanOutline(a, 9, front);
    CPartWriter frontDetails(a, 9, 4);
    // The side view is stored as seen from the left: the nose towards -x (the drawing turns it to the
    // airplane's heading, the doors page shows it as stored).
    const double length = a.OverallLength(), nose = a.NosePosition(), tail = nose - length;
    CPartWriter sideDetails(a, 8, 4);
    sideDetails.Line(-(nose - 2.0 * r), centre + 0.3 * r, -(tail + 0.25 * length), centre + 0.3 * r);
    for (std::size_t i = 0; i < engines.size(); ++i) {
        const std::array<float, 4>& e = engines[i];
        const double y = (e[0] + e[1]) / 2.0, d = e[3], z = wing + 0.1 - d / 2.0;
        for (double side : {1.0, -1.0}) frontDetails.Circle(side * y, z, d / 2.0);
        sideDetails.Rectangle(-e[2], z - d / 2.0, -(e[2] - nacelles[i]), z + d / 2.0);
    }
    const auto [mainRear, mainFront] = GearFootprint(mainGear);
    const auto [noseRear, noseFront] = GearFootprint(noseGear);
    std::vector<CKr2DPoint> side = {{nose, centre},
                                    {nose - 1.5 * r, top},
                                    {tail + 0.22 * length, top},
                                    {tail + 0.07 * length, tailTop},
                                    {tail + 0.01 * length, tailTop},
                                    {tail, centre + 0.3 * r},
                                    {tail + 0.2 * length, bottom},
                                    {mainRear, bottom},
                                    {mainRear, 0.0},
                                    {mainFront, 0.0},
                                    {mainFront, bottom},
                                    {noseRear, bottom},
                                    {noseRear, 0.0},
                                    {noseFront, 0.0},
                                    {noseFront, bottom}};
    for (CKr2DPoint& p : side) p.x = -p.x;
    StorePlanOutline(a, 8, side);
}

// The figures of an airplane or a helicopter that its history notes name, in a planner's words: "group" is
// the member that holds the figure ("weights"), empty for the object itself or its "estimate", or null for
// a data sheet row that has no member of its own (nose to main gear, the turning radii), which is noted for
// every airplane under the row's words. "workedOut" marks a figure the data sheet works out from the
// description's other figures: a note that called it published would pass a computed figure off as a
// document's. Cockpit to main gear is not one, though the sheet shows it as nose to main gear less nose to
// cockpit: its figure is the published one, and the description's nose to cockpit is worked back from it.
struct SFigureWords {
    const char* group;
    const char* key;
    const char* words;
    bool workedOut = false;
};

constexpr SFigureWords kAirplaneFigures[] = {
    {"", "codeLetter", "ICAO code letter"},
    {nullptr, "easaCodeLetter", "EASA code letter", true},
    {"", "faaDesignGroup", "FAA airplane design group"},
    {"", "faaTaxiwayGroup", "FAA taxiway design group"},
    {"", "iataType", "IATA type code"},
    {"", "icaoType", "ICAO type designator"},
    {"", "wakeCategory", "Wake turbulence category"},
    {"", "wingspan", "Wingspan"},
    {"", "length", "Overall length"},
    {"", "tailHeight", "Tail height"},
    {"", "wheelbase", "Wheelbase"},
    {"", "noseGearFromNose", "Nose to nose gear"},
    {nullptr, "noseToMainGear", "Nose to main gear center", true},
    {"", "cockpitFromNose", "Nose to cockpit"},
    {nullptr, "cockpitToMainGear", "Cockpit to main gear center"},
    {"", "mainGearTrack", "Main gear track"},
    {"", "mainGear", "Main gear tyres"},
    {nullptr, "mainGearWheelSpan", "Main gear wheel span", true},
    {"", "noseGear", "Nose gear tyres"},
    {"", "noseGearSteering", "Nose gear angle, max"},
    {"", "noseGearSteeringSymmetricThrust", "Nose gear angle with symmetric thrust, no differential braking"},
    {"", "turningCentreAheadOfMainGear", "Turning centre ahead of the main gear"},
    {"", "wingTipBehindMainGear", "Wing tip behind the main gear"},
    {nullptr, "noseGearTurningRadius", "Nose gear turning radius, min", true},
    {nullptr, "outerWingTurningRadius", "Outer wing turning radius, min", true},
    {"", "doors", "Doors"},
    {"", "plan", "Fuselage width and tailplane span"},
    {"weights", "maxTaxi", "Maximum taxi weight"},
    {"weights", "maxTakeOff", "Maximum take-off weight"},
    {"weights", "maxLanding", "Maximum landing weight"},
    {"weights", "maxZeroFuel", "Maximum zero fuel weight"},
    {"weights", "operatingEmpty", "Operating empty weight"},
    {"", "wing", "Wing outline"},
    {"", "engines", "Engines"},
    {"", "suctionRadius", "Engine suction area radius"},
    {"", "suctionOffset", "Engine suction area offset"},
    {"", "jetBlast", "Jet-blast contours"},
    {"", "servicePoints", "Service points"},
    {"", "serviceArrangement", "Service arrangement"},
};

constexpr SFigureWords kHelicopterFigures[] = {
    {"", "icaoType", "ICAO type designator"},
    {"", "rotorDiameter", "Rotor diameter"},
    {"", "overallLength", "Overall length"},
    {"", "fuselageLength", "Fuselage length"},
    {"", "skidLength", "Skid length"},
    {"", "skidTrack", "Skid width"},
    {"", "fuselageWidth", "Fuselage width"},
    {"", "boomWidth", "Tail boom width"},
    {"", "noseAheadOfSkidCentre", "Nose ahead of the skid centre"},
};

// The figures noted for an object of the kind; none for a kind without figure notes.
std::span<const SFigureWords> NotedFigures(const std::string& kind) {
    return kind == "airplane"     ? std::span<const SFigureWords>(kAirplaneFigures)
           : kind == "helicopter" ? std::span<const SFigureWords>(kHelicopterFigures)
                                  : std::span<const SFigureWords>();
}

// A source text that opens with one of these words (not merely with their letters) marks its figure an
// estimate, or one worked out from published figures, which the text names.
constexpr std::string_view kEstimateWord = "estimate";
constexpr std::string_view kDerivedWord = "derived";

bool OpensWith(const std::string& text, std::string_view word) {
    const std::size_t n = word.size();
    return text.compare(0, n, word) == 0 &&
           (text.size() == n || !std::isalpha(static_cast<unsigned char>(text[n])));
}

// A note for each figure of the object, so that the history tells a planner what each figure rests on:
// "Published: <figure>" with the document's section that its "sources" entry names, "Derived: <figure>"
// with the published figures it is worked out from where the entry opens with "derived", or "Estimate:
// <figure>" with why, for a figure that its entry marks an estimate or that names no source at all. The
// texts are the description's own, so the notes cannot drift from them.
void AddFigureNotes(CDescription& d, const Json::Value& object, SQODefHistoryEntry& entry) {
    const std::span<const SFigureWords> figures = NotedFigures(d.Text(object, "kind"));
    if (figures.empty()) {
        d.Fail("\"figureNotes\" are for airplanes and helicopters");
        return;
    }
    const Json::Value& sources = Member(object, "sources");
    for (const SFigureWords& f : figures) {
        std::string key;
        if (!f.group) {
            key = f.key;
        } else if (*f.group) {
            if (Member(Member(object, f.group), f.key).isNull()) continue;
            key = std::string(f.group) + "." + f.key;
        } else if (!Member(object, f.key).isNull()) {
            key = f.key;
        } else if (!Member(Member(object, "estimate"), f.key).isNull()) {
            key = std::string("estimate.") + f.key;
        } else {
            continue;
        }
        const Json::Value& source = Member(sources, key.c_str());
        std::string detail = source.isString() ? source.asString() : std::string();
        const bool estimate = detail.empty() || OpensWith(detail, kEstimateWord);
        const bool derived = !estimate && OpensWith(detail, kDerivedWord);
        if (estimate || derived) {
            const std::size_t word = (estimate ? kEstimateWord : kDerivedWord).size();
            detail.erase(0, std::min(detail.find_first_not_of(":, ", word), detail.size()));
        }
        if (!detail.empty())
            detail[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(detail[0])));
        CQODefHistoryNote note;
        note.kind = 1;  // data added
        note.text2 = (estimate ? "Estimate: " : derived ? "Derived: " : "Published: ") + std::string(f.words);
        note.text3 = detail;
        entry.notes.push_back(std::move(note));
    }
}

void SetHead(CQODefDataVehicle& data, CDescription& d, const Json::Value& object) {
    const double id = d.Number(object, "id");
    if (id < 1 || id >= 180000 || id != std::floor(id))
        d.Fail("object ids are whole numbers from 1 to 179999");
    else data.head.objectId = static_cast<unsigned>(id);
    data.head.designation = d.Text(object, "designation");
    // The object's own label under its title; optional, the title serves where none is given.
    data.head.text1 = object.isMember("name") ? d.Text(object, "name") : data.head.designation;
    // The object's changes by date, with the notes the history dialog lists (optional).
    const Json::Value& history = Member(object, "history");
    if (history.isNull()) return;
    if (!history.isArray() || history.size() > 100) {
        d.Fail("\"history\" must be a list of at most 100 entries");
        return;
    }
    for (const Json::Value& e : history) {
        SQODefHistoryEntry entry;
        entry.kind = Member(e, "kind").isNull() ? 0 : static_cast<uint32_t>(d.Count(e, "kind", 0, 255));
        entry.date.date = d.Date(e, "date");
        entry.text = d.OptionalText(e, "source");
        const Json::Value& notes = Member(e, "notes");
        if (!notes.isNull() && (!notes.isArray() || notes.size() > 20)) {
            d.Fail("\"notes\" must be a list of at most 20 notes");
            return;
        }
        for (const Json::Value& n : notes) {
            CQODefHistoryNote note;
            note.kind = static_cast<uint32_t>(d.Count(n, "kind", 0, 255));
            note.text1 = d.OptionalText(n, "key");
            note.text2 = d.OptionalText(n, "change");
            note.text3 = d.OptionalText(n, "detail");
            entry.notes.push_back(std::move(note));
        }
        // Notes made from the figures' sources; the document they name is the entry's source unless it
        // gives its own.
        if (Member(e, "figureNotes").isBool() && Member(e, "figureNotes").asBool()) {
            AddFigureNotes(d, object, entry);
            const Json::Value& document = Member(Member(object, "sources"), "document");
            if (entry.text.empty() && document.isString()) entry.text = document.asString();
        }
        data.head.history.push_back(std::move(entry));
    }
}

// The library's change records, newest first, and its data sources: chunk 99 version 2.
bool HistoryChunk(CDescription& d, const Json::Value& history, std::vector<std::uint8_t>& chunk) {
    const Json::Value& releases = Member(history, "releases");
    const Json::Value& sources = Member(history, "sources");
    if (!releases.isArray() || releases.empty() || releases.size() > 100)
        return d.Fail("\"releases\" must be a list of 1 to 100 releases");
    if (!sources.isArray() || sources.size() > 100)
        return d.Fail("\"sources\" must be a list of at most 100 sources");
    CQODefArchive archive;
    archive.WriteChunkHeader(CQODefLibraryChanges::kChunkTag, CQODefLibraryChanges::kChunkVersion);
    archive.WriteUInt16(static_cast<std::uint16_t>(releases.size()));
    for (const Json::Value& r : releases) {
        archive.WriteUInt32(0);
        archive.WriteUInt32(static_cast<std::uint32_t>(d.Count(r, "number", 1, 999)));
        archive.WriteString(d.OptionalText(r, "suffix"));
        archive.WriteDouble(d.Date(r, "date"));
        archive.WriteString(d.OptionalText(r, "text"));
    }
    archive.WriteUInt16(static_cast<std::uint16_t>(sources.size()));
    for (const Json::Value& s : sources) {
        archive.WriteString(d.Text(s, "key"));
        archive.WriteDouble(d.Date(s, "date"));
        archive.WriteString(std::string());
        archive.WriteByte(0);
        archive.WriteString(d.Text(s, "source"));
        archive.WriteString(d.OptionalText(s, "detail"));
    }
    std::size_t size = 0;
    const std::uint8_t* bytes = archive.WriteStream().GetBuffer(size);
    chunk.assign(bytes, bytes + size);
    return d.Ok();
}

// The attribute columns the search box and the selection tree read: title and name of airplanes (101,
// 102) and helicopters (201, 202), an airplane's manufacturer (134) and the main dimensions it is ranked
// by (108 length, 109 wingspan, 113 wheelbase).
std::map<int, std::string> ListAttributes(CDescription& d, const std::string& kind, const Json::Value& o,
                                          const CQODefDataVehicle& data) {
    std::map<int, std::string> attributes;
    if (kind == "airplane") {
        attributes[101] = data.head.designation;
        attributes[102] = data.head.text1;
        attributes[134] = d.Text(o, "manufacturer");
        attributes[108] = NumberText(d.Number(o, "length"));
        attributes[109] = NumberText(d.Number(o, "wingspan"));
        attributes[113] = NumberText(d.Number(o, "wheelbase"));
    } else if (kind == "helicopter") {
        attributes[201] = data.head.designation;
        attributes[202] = data.head.text1;
    }
    return attributes;
}

// The airplane frame has x forward and its origin on the line through the turning centre: the main-gear
// centre line, or the line the manufacturer gives for a gear with steered aft axles. The calculation puts
// the turning centre on x = 0 and steers the nose gear about it, so the wheelbase it uses is the nose
// gear's distance from that line.
// The object that holds an airplane figure: the airplane itself where the figure is published, else its
// "estimate" (rough values chosen for the sample).
const Json::Value& Holder(const Json::Value& o, const Json::Value& estimate, const char* key) {
    return Member(o, key).isNull() ? estimate : o;
}

std::shared_ptr<CQODefDataVehicle> Airplane(CDescription& d, const Json::Value& o) {
    auto a = std::make_shared<CQODefDataAirplane>();
    SetHead(*a, d, o);
    a->head.propertyFlags = CQODefObjectInfo::kFlagAirplane;
    a->head.byte1 = d.Index(o, "codeLetter", {"A", "B", "C", "D", "E", "F"});
    a->head.byte2 = d.Index(o, "faaDesignGroup", {"I", "II", "III", "IV", "V", "VI"});
    a->head.byte3 = d.Index(o, "faaTaxiwayGroup", {"1A", "1B", "2", "3", "4", "5", "6", "7"});
    const float centreAhead = Member(o, "turningCentreAheadOfMainGear").isNull()
                                  ? 0.0f
                                  : d.Float(o, "turningCentreAheadOfMainGear");
    const float mainGearX = -centreAhead;
    const float noseGearX = d.Float(o, "wheelbase") - centreAhead;
    const float noseX = noseGearX + d.Float(o, "noseGearFromNose");
    const float halfTrack = d.Float(o, "mainGearTrack") / 2.0f;
    const CQODefGadgetDataWheel noseGear = Gear(d, Member(o, "noseGear"), noseGearX, 0.0f);
    const CQODefGadgetDataWheel leftMain = Gear(d, Member(o, "mainGear"), mainGearX, halfTrack);
    CQODefGadgetDataWheel rightMain = leftMain;
    rightMain.y = -halfTrack;
    a->SetMainFloat(0, noseGearX);  // the wheelbase the turning centre follows from
    a->SetMainFloat(1, static_cast<float>(d.Angle(o, "noseGearSteering", 0.0, 90.0)));
    // The effective angle of a turn on symmetric thrust without differential braking, where the
    // manufacturer publishes one beside the largest angle: the data sheet's minimum radii are the larger
    // ones it gives.
    if (!Member(o, "noseGearSteeringSymmetricThrust").isNull())
        a->SetMainFloat(CQODefDataAirplane::kSymmetricThrustAngle,
                        static_cast<float>(d.Angle(o, "noseGearSteeringSymmetricThrust", 0.0, 90.0)));
    a->SetMainFloat(3, noseGearX);
    a->SetMainFloat(4, OuterTyreEdge(noseGear));  // the nose tyres' outer edge from the centre line
    a->SetMainFloat(7, mainGearX);                // the main gear's centre line: wheelbase = a3 - a7
    // The main gear's outer tyre edge: on the inside of a turn it is the edge nearest the turning centre.
    a->SetMainFloat(8, halfTrack + OuterTyreEdge(leftMain));
    a->SetMainFloat(13, noseX - d.Float(o, "length"));  // tail
    a->SetMainFloat(14, noseX);                         // nose
    a->SetMainFloat(35, mainGearX - d.Float(o, "wingTipBehindMainGear"));
    a->SetMainFloat(36, d.Float(o, "wingspan") / 2.0f);
    // The nose gear first: value 13 measures the first group.
    a->wheelGroups.groups = {noseGear, leftMain, rightMain};
    const Json::Value& estimate = Member(o, "estimate");
    const float length = d.Float(o, "length");
    const float span = d.Float(o, "wingspan");
    a->SetMainFloat(CQODefDataAirplane::kOverallLength, length);
    const Json::Value& tailHeight = Member(o, "tailHeight");
    a->SetMainFloat(CQODefDataAirplane::kMinTailHeight, d.Float(tailHeight, "min"));
    a->SetMainFloat(CQODefDataAirplane::kMaxTailHeight, d.Float(tailHeight, "max"));
    a->text1 = d.Text(o, "iataType");
    a->text2 = d.Text(o, "icaoType");
    a->text3 = d.Text(o, "wakeCategory");
    // Every sample airplane stores front and side views; the pages show them where the object allows it.
    if (Member(o, "threeViews").isBool() && Member(o, "threeViews").asBool())
        a->head.propertyFlags |= CQODefDataBase::kThreeViewFlags;
    const Json::Value& weights = Member(o, "weights");
    const auto weight = [&d, &weights](const char* key) {
        return d.Count(weights, key, 0, std::numeric_limits<std::int32_t>::max());
    };
    a->intProperties = {
        {CQODefDataAirplane::kMaxTakeOffWeight, weight("maxTakeOff")},
    };
    // The maximum taxi weight where the description gives it (the list stays sorted by kind).
    if (!Member(weights, "maxTaxi").isNull())
        a->intProperties.push_back(
            {CQODefDataAirplane::kMaxTaxiWeight,
             d.Count(weights, "maxTaxi", 0, std::numeric_limits<std::int32_t>::max())});
    a->intProperties.insert(a->intProperties.end(),
                            {
                                {CQODefDataAirplane::kMaxLandingWeight, weight("maxLanding")},
                                {CQODefDataAirplane::kMaxZeroFuelWeight, weight("maxZeroFuel")},
                                {CQODefDataAirplane::kOperatingEmptyWeight, weight("operatingEmpty")},
                            });
    const double cockpitX = noseX - d.Number(Holder(o, estimate, "cockpitFromNose"), "cockpitFromNose");
    a->SetSecondFloat(CQODefDataAirplane::kCockpitXByte, static_cast<float>(cockpitX));
    a->SetMainFloat(CQODefDataAirplane::kPilotEyeX, static_cast<float>(cockpitX));
    a->SetMainFloat(CQODefDataAirplane::kPilotEyeY, 0.5f);  // the captain's seat, left of the centre line

    // Engines: one record per pair (inner and outer lateral edge, nacelle front, diameter), drawn as
    // detail lines with the centre line; the outermost pair also gives the outer engine values.
    const Json::Value& shape = Member(o, "plan");
    CPartWriter details(*a, 1, 4);
    details.Line(noseX, 0.0, noseX - length, 0.0);
    std::vector<std::array<float, 4>> engines;
    std::vector<float> nacelles;
    for (const Json::Value& e : Member(estimate, "engines")) {
        const float y = d.Float(e, "y"), diameter = d.Float(e, "diameter");
        const float front = d.Float(e, "front"), nacelle = d.Float(e, "length");
        engines.push_back({y - diameter / 2.0f, y + diameter / 2.0f, front, diameter});
        nacelles.push_back(nacelle);
        for (float side : {1.0f, -1.0f})
            details.Rectangle(front, side * (y - diameter / 2.0f), front - nacelle,
                              side * (y + diameter / 2.0f));
        a->SetMainFloat(19, front);
        a->SetMainFloat(20, y);
    }
    if (!a->SetEngines(engines)) d.Fail("an airplane has at most three engine pairs");
    a->SetMainFloat(CQODefDataAirplane::kSuctionRadius, d.Float(estimate, "suctionRadius"));
    a->SetMainFloat(CQODefDataAirplane::kSuctionOffset, d.Float(estimate, "suctionOffset"));
    Json::Value outline = shape.isObject() ? shape : Json::Value(Json::objectValue);
    outline["wing"] = Member(estimate, "wing");
    StoreAirplaneOutline(*a, d, outline, length, span);
    StoreAirplaneElevations(*a, d.Number(shape, "fuselageWidth"), engines, nacelles);

    // Doors on the left side: a record each (location, heading square to the fuselage, width and height,
    // sill heights) and a short line at the fuselage side in the door part.
    CPartWriter doorLines(*a, 2, 4);
    const float halfFuselage = d.Float(shape, "fuselageWidth") / 2.0f;
    for (const Json::Value& door : Member(Holder(o, estimate, "doors"), "doors")) {
        SQODefDoorRecord r;
        r.number = static_cast<std::uint8_t>(d.Count(door, "number", 1, 9));
        r.x = noseX - d.Float(door, "fromNose");
        r.y = halfFuselage;
        r.heading = static_cast<float>(kDegree * 90.0);
        r.x2 = d.Float(door, "width");
        r.y2 = d.Float(door, "height");
        r.SetSillHeights(d.Float(door, "sillMax"), d.Float(door, "sillMin"));
        r.text = d.Text(door, "name");
        a->doors.push_back(r);
        doorLines.Line(r.x + r.x2 / 2.0, halfFuselage, r.x - r.x2 / 2.0, halfFuselage);
    }
    // Jet-blast contours by engine setting (1 idle, 2 break-away, 3 take-off) and speed level (0 to 7, the
    // pages' speeds from 56 km/h up): each an open curve from the engine's line behind the tail round to
    // the other side, stored as part 200 + 10 * level + setting, sub 5. The level is the description's:
    // a contour is only comparable with those of its own speed.
    std::set<int> contourParts;
    for (const Json::Value& blast : Member(estimate, "jetBlast")) {
        const int setting = d.Count(blast, "setting", 1, 3);
        const int level = d.Count(blast, "level", 0, 7);
        // A second contour of one setting and speed would add its lines to the first one's part.
        if (!contourParts.insert(10 * level + setting).second)
            d.Fail("two jet-blast contours of one \"setting\" and \"level\"");
        const double reach = d.Number(blast, "behindTail"), half = d.Number(blast, "halfWidth");
        const double from = noseX - length, to = from - reach;
        const int part = 200 + 10 * level + setting;
        CPartWriter contour(*a, part, 5);
        contour.Line(from, half, to + half, half);
        contour.Arc(to + half, half, to, 0.0, to + half, -half);
        contour.Line(to + half, -half, from, -half);
        SQODefJetBlastContour record;
        record.header[0] = static_cast<std::uint8_t>(setting | level << 4);  // the level is its style index
        record.header[2] = static_cast<std::uint8_t>(part);
        record.SetEnds(static_cast<float>(from), static_cast<float>(to));
        a->jetBlast.contours.push_back(record);
    }
    // Service points: type and position (heights 0, no direction).
    for (const Json::Value& point : Member(estimate, "servicePoints")) {
        SQODefServicePointPosition p;
        p.kind = static_cast<std::uint16_t>(d.Count(point, "type", 1, 18));
        p.x = static_cast<float>(noseX - d.Number(point, "fromNose"));
        p.y = d.Float(point, "y");
        p.values = {0.0f, 0.0f, -1.0f};
        a->servicePointPositions.push_back(p);
    }
    // The service arrangement: which sample vehicle stands at which service point, where its service end
    // (front or rear) meets the airplane and which way it faces when it serves with its front; a chain of
    // units names each unit with its number of copies, and may come along an approach path given in the
    // frame of its place (x along the heading, the path running back from the place).
    for (const Json::Value& placed : Member(estimate, "serviceArrangement")) {
        SQODefServiceArrangement r;
        r.key = static_cast<std::int32_t>(a->serviceArrangement.records.size()) + 1;
        r.vehicleType = d.Count(placed, "vehicleType", 1, 255);
        r.location = CKr2DLocation(noseX - d.Number(placed, "fromNose"), d.Number(placed, "y"),
                                   d.Angle(placed, "heading", -360.0, 360.0));
        r.flag = d.Index(placed, "serves", {"rear", "front"}) == 1;
        for (const Json::Value& unit : Member(placed, "units")) {
            r.objectIds.push_back(static_cast<unsigned>(d.Count(unit, "id", 1, 179999)));
            const bool copies = !Member(unit, "copies").isNull();
            r.byteList.push_back(static_cast<std::uint8_t>(copies ? d.Count(unit, "copies", 1, 255) : 1));
        }
        if (r.objectIds.empty()) d.Fail("a service arrangement names at least one unit");
        for (const Json::Value& point : Member(placed, "approach")) {
            Json::Value xy(Json::objectValue);
            if (point.isArray() && point.size() == 2) xy["x"] = point[0], xy["y"] = point[1];
            r.points.emplace_back(d.Number(xy, "x"), d.Number(xy, "y"));
        }
        a->serviceArrangement.records.push_back(std::move(r));
    }
    a->reference.x = noseGearX;  // towed at the nose gear
    a->reference.y = 0.0f;
    a->reference.codeWord = kCouplingCode;
    return a;
}

std::shared_ptr<CQODefDataVehicle> Helicopter(CDescription& d, const Json::Value& o) {
    auto h = std::make_shared<CQODefDataHelicopter>();
    SetHead(*h, d, o);
    h->head.propertyFlags = CQODefObjectInfo::kFlagHelicopter;
    if (o.isMember("icaoType")) h->textProperties.push_back({1, d.Text(o, "icaoType")});
    const Json::Value& estimate = Member(o, "estimate");
    const float skidLength = d.Float(estimate, "skidLength");
    const float halfTrack = d.Float(estimate, "skidTrack") / 2.0f;
    // Fuselage and tail boom in plan, the rotor disc among the detail lines (origin at the skid centre).
    const double rotor = d.Number(o, "rotorDiameter"), length = d.Number(o, "fuselageLength");
    const double width = d.Number(estimate, "fuselageWidth"),
                 nose = d.Number(estimate, "noseAheadOfSkidCentre");
    const double boom = d.Number(estimate, "boomWidth");
    StorePlanOutline(*h, 1,
                     {{nose, 0.0},
                      {nose - 1.0, width / 2.0},
                      {nose - 4.5, width / 2.0},
                      {nose - 5.5, boom / 2.0},
                      {nose - length, boom / 2.0},
                      {nose - length, -boom / 2.0},
                      {nose - 5.5, -boom / 2.0},
                      {nose - 4.5, -width / 2.0},
                      {nose - 1.0, -width / 2.0}});
    CPartWriter(*h, 1, 4).Circle(0.0, 0.0, rotor / 2.0);
    // The envelope outline of the rotor-disc shape: the fuselage, its hub marked by a small circle.
    CPartWriter disc(*h, 2, 5);
    disc.Polygon({{nose, width / 2.0},
                  {nose - length, width / 2.0},
                  {nose - length, -width / 2.0},
                  {nose, -width / 2.0}});
    disc.Circle(0.0, 0.0, 0.1);
    h->dimensions[CQODefDataHelicopter::kOverallLength] = d.Float(o, "overallLength");
    h->dimensions[CQODefDataHelicopter::kRotorDiameter] = static_cast<float>(rotor);
    h->dimensions[CQODefDataHelicopter::kSkidLength] = skidLength;
    h->dimensions[CQODefDataHelicopter::kSkidWidth] = 2.0f * halfTrack;
    for (float y : {halfTrack, -halfTrack}) {
        CQODefGadgetDataWheel skid;
        skid.y = y;
        skid.tyres = {Tyre(0.0f, 0.0f, skidLength, 0.08f)};
        h->wheelGroups.groups.push_back(skid);
    }
    return h;
}

std::shared_ptr<CQODefDataVehicle> Truck(CDescription& d, const Json::Value& o) {
    auto t = std::make_shared<CQODefDataTruck>();
    SetHead(*t, d, o);
    const float wheelbase = d.Float(o, "wheelbase");
    t->dimensions[0] = wheelbase;
    t->dimensions[1] = static_cast<float>(d.Angle(o, "maxSteering", 0.0, 90.0));
    t->dimensions[3] = d.Float(o, "frontTrack") / 2.0f;
    t->dimensions[5] = wheelbase + d.Float(o, "frontOverhang");  // front of the body
    t->dimensions[6] = -d.Float(o, "rearOverhang");              // rear of the body
    t->dimensions[7] = d.Float(o, "width");
    t->axleGroups[0].groups = {Gear(d, Member(o, "frontAxle"), wheelbase, 0.0f)};
    const Json::Value& rear = Member(o, "rearAxle");
    CQODefGadgetDataWheel rearAxle;
    const float twin = d.Float(rear, "twinSpacing");
    const float spacing = d.Float(rear, "spacing");
    for (float side : {0.5f, -0.5f})
        for (float offset : {-0.5f, 0.5f})
            rearAxle.tyres.push_back(Tyre(0.0f, side * spacing + offset * twin, d.Float(rear, "diameter"),
                                          d.Float(rear, "width")));
    t->axleGroups[1].groups = {rearAxle};
    const double halfWidth = t->dimensions[7] / 2.0;
    StorePlanOutline(*t, 1,
                     {{t->dimensions[6], -halfWidth},
                      {t->dimensions[5], -halfWidth},
                      {t->dimensions[5], halfWidth},
                      {t->dimensions[6], halfWidth}});
    // Detail lines: the back of the cab. Side view: the body up to the cab roof, the back of the cab.
    const double cabBack = t->dimensions[5] - d.Number(o, "cabLength"), height = d.Number(o, "height");
    CPartWriter(*t, 1, 4).Line(cabBack, -halfWidth, cabBack, halfWidth);
    CPartWriter(*t, 3, 5).Rectangle(t->dimensions[6], kDeckLow, t->dimensions[5], height);
    CPartWriter(*t, 3, 4).Line(cabBack, kDeckLow, cabBack, height);
    t->head.propertyFlags |= CQODefObjectInfo::kFlagSideView;
    t->frontReference.x = wheelbase;
    t->frontReference.codeWord = kCouplingCode;
    t->rearReference.x = d.Float(o, "fifthWheelAheadOfRearAxle");
    t->rearReference.codeWord = kCouplingCode;
    // Where the truck meets an airplane as a service vehicle: the middle of the body's rear and front.
    for (const auto& [code, x] :
         {std::pair{kServiceLinkRear, t->dimensions[6]}, {kServiceLinkFront, t->dimensions[5]}}) {
        SQODefLinkRecord link;
        link.x = x;
        link.codeWord = code;
        t->links.push_back(link);
    }
    return t;
}

std::shared_ptr<CQODefDataVehicle> Trailer(CDescription& d, const Json::Value& o) {
    auto t = std::make_shared<CQODefDataTrailer>();
    SetHead(*t, d, o);
    const Json::Value& units = Member(o, "units");
    if (!units.isArray() || units.empty() || units.size() > 15) d.Fail("a trailer has 1 to 15 units");
    for (const Json::Value& u : units) {
        SQODefTrailerUnit unit;
        unit.frontReference.x = d.Float(u, "couplingToAxleCentre");
        unit.frontReference.compareValue = static_cast<float>(d.Angle(u, "maxArticulation", 0.0, 180.0));
        unit.frontReference.codeWord = kCouplingCode;
        unit.rearReference.x = -d.Float(u, "rearOverhang");
        unit.rearReference.codeWord = kCouplingCode;
        const int axles = d.Count(u, "axles", 1, 6);
        const float spacing = d.Float(u, "axleSpacing");
        for (int i = 0; i < axles; ++i) {
            const float x = (static_cast<float>(axles - 1) / 2.0f - static_cast<float>(i)) * spacing;
            unit.firstAxleGroups.groups.push_back(Gear(d, u, x, 0.0f));
        }
        // The body from the rear overhang to a short front overhang ahead of the coupling (estimate), its
        // centre line; in the side view the body up to its height and a line halfway up.
        const double halfWidth = d.Number(u, "bodyWidth") / 2.0, height = d.Number(u, "height");
        const double rear = unit.rearReference.x,
                     front = unit.frontReference.x + d.Number(u, "frontOverhang");
        const int base = 20 * static_cast<int>(t->units.size());
        StorePlanOutline(*t, base + 1,
                         {{rear, -halfWidth}, {front, -halfWidth}, {front, halfWidth}, {rear, halfWidth}});
        CPartWriter(*t, base + 1, 4).Line(rear, 0.0, front, 0.0);
        CPartWriter(*t, base + 3, 5).Rectangle(rear, kDeckLow, front, height);
        CPartWriter(*t, base + 3, 4).Line(rear, (kDeckLow + height) / 2.0, front, (kDeckLow + height) / 2.0);
        t->units.push_back(std::move(unit));
    }
    t->head.propertyFlags |= CQODefObjectInfo::kFlagSideView;
    return t;
}

std::shared_ptr<CQODefDataVehicle> Combination(CDescription& d, const Json::Value& o) {
    auto c = std::make_shared<CQODefDataCombination>();
    SetHead(*c, d, o);
    const Json::Value& units = Member(o, "units");
    if (!units.isArray() || units.size() < 2 || units.size() > 20) d.Fail("a combination has 2 to 20 units");
    for (const Json::Value& u : units) {
        SQODefCombinationUnit unit;
        unit.objectId = static_cast<unsigned>(d.Count(u, "id", 1, 179999));
        unit.name = d.Text(u, "name");
        c->units.push_back(std::move(unit));
    }
    return c;
}

// The object's notes on the report pages (optional): each text becomes a library text of the next id, and
// the object notes it for the pages named.
void AddPageNotes(CDescription& d, CObjectLibraryWriter& writer, const Json::Value& object,
                  CQODefDataVehicle& data, int& nextTextId) {
    const Json::Value& notes = Member(object, "pageNotes");
    if (notes.isNull()) return;
    if (!notes.isArray() || notes.size() > 20) {
        d.Fail("\"pageNotes\" must be a list of at most 20 notes");
        return;
    }
    for (const Json::Value& n : notes) {
        const std::string text = d.Text(n, "text");
        const Json::Value& pages = Member(n, "pages");
        if (!pages.isArray() || pages.empty()) {
            d.Fail("\"pages\" must name the pages of a note");
            return;
        }
        // Bit i of the note's pages: general page, doors, service points, jet blast.
        static const char* const kPages[] = {"general", "doors", "servicePoints", "jetBlast"};
        std::uint32_t flags = 0;
        for (const Json::Value& page : pages) {
            const auto named = [&page](const char* name) {
                return page.isString() && page.asString() == name;
            };
            const auto* found = std::find_if(std::begin(kPages), std::end(kPages), named);
            if (found == std::end(kPages)) {
                d.Fail("\"pages\" names an unknown page");
                return;
            }
            flags |= 1u << (found - std::begin(kPages));
        }
        SQODefNoteEntry entry;
        if (!d.Ok()) return;
        if (!SQODefNoteEntry::Make(static_cast<std::uint32_t>(nextTextId), flags, entry)) {
            d.Fail("too many page notes");
            return;
        }
        if (!writer.AddText(nextTextId++, text)) {
            d.Fail(writer.GetErrorText());
            return;
        }
        data.head.idList2.push_back(entry.value);
    }
}

// Every object of the description into the library; false with the first error.
bool WriteObjects(CDescription& d, CObjectLibraryWriter& writer, const Json::Value& root) {
    const int release = d.Count(root, "release", 0, 1 << 30);
    if (!d.Ok()) return false;
    if (!writer.SetHeaderValue(1, std::to_string(release))) return d.Fail(writer.GetErrorText());
    if (const Json::Value& history = Member(root, "history"); !history.isNull()) {
        std::vector<std::uint8_t> chunk;
        if (!HistoryChunk(d, history, chunk)) return false;
        if (!writer.SetHistory(chunk)) return d.Fail(writer.GetErrorText());
    }
    int nextTextId = 1;
    for (const Json::Value& o : Member(root, "objects")) {
        const std::string kind = d.Text(o, "kind");
        std::shared_ptr<CQODefDataVehicle> data;
        if (kind == "airplane") data = Airplane(d, o);
        else if (kind == "helicopter") data = Helicopter(d, o);
        else if (kind == "truck") data = Truck(d, o);
        else if (kind == "trailer") data = Trailer(d, o);
        else if (kind == "combination") data = Combination(d, o);
        else d.Fail("unknown kind \"" + kind + "\"");
        if (d.Ok()) AddPageNotes(d, writer, o, *data, nextTextId);
        SLibraryRowExtras extras;
        if (d.Ok()) extras.attributes = ListAttributes(d, kind, o, *data);
        if (!d.Ok()) return false;
        if (!writer.AddObject(*data, extras)) return d.Fail(writer.GetErrorText());
    }
    return writer.Finish() || d.Fail(writer.GetErrorText());
}

}  // namespace

bool WriteLibraryFromDescription(const std::string& descriptionPath, const std::string& libraryPath,
                                 std::string& error) {
    error.clear();
    std::ifstream in(descriptionPath);
    Json::Value root;
    Json::CharReaderBuilder reader;
    std::string parseErrors;
    bool parsed = false;
    try {  // the parser throws on some damaged documents (nesting deeper than its limit)
        parsed = in && Json::parseFromStream(reader, in, &root, &parseErrors);
    } catch (const std::exception& e) {
        parseErrors = e.what();
    }
    if (!parsed) {
        error = "cannot read " + descriptionPath + (parseErrors.empty() ? "" : ": " + parseErrors);
        return false;
    }
    CDescription d(error);
    const Json::Value& objects = Member(root, "objects");
    if (!objects.isArray()) return d.Fail("\"objects\" must be a list");
    // The writer puts the library in place only when it is whole: a failed build leaves the path as it was.
    CObjectLibraryWriter writer;
    return writer.Create(libraryPath) ? WriteObjects(d, writer, root) : d.Fail(writer.GetErrorText());
}

bool WriteSampleInstallation(const std::string& descriptionPath, const std::string& dataFolder,
                             const std::string& machineSettingsPath, std::string& error) {
    std::error_code failed;
    std::filesystem::create_directories(std::filesystem::path(dataFolder) / "QOD", failed);
    if (failed) {
        error = "cannot create " + dataFolder + "/QOD: " + failed.message();
        return false;
    }
    if (!WriteLibraryFromDescription(descriptionPath, dataFolder + "/QOD/ObjectLibrary.hgr3obj", error))
        return false;
    Json::Value settings;
    settings[GetProductRegistryKey()]["DataPath"] = dataFolder;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    std::ofstream out(machineSettingsPath, std::ios::binary | std::ios::trunc);
    out << Json::writeString(writer, settings) << '\n';
    if (!out.flush()) {
        error = "cannot write " + machineSettingsPath;
        return false;
    }
    return true;
}

std::vector<std::string> WorkedOutFigures(const std::string& kind) {
    std::vector<std::string> keys;
    for (const SFigureWords& f : NotedFigures(kind))
        if (f.workedOut) keys.emplace_back(f.key);
    return keys;
}
