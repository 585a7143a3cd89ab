#include "tests/drawing/drawing_fixtures.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>

#include "archive/archive.h"
#include "calc/calc_factories.h"
#include "calc/lower_layers.h"
#include "drawing/factories/cad_factories.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "tests/support/start_up_state.h"
#include "tests/support/test_files.h"
#include "tools/sample_library.h"

std::shared_ptr<const CQODefDataVehicle> SampleObject(unsigned id) {
    static const bool opened = [] {
        const std::string path = TestFile("sample.hgr3obj");
        std::string error;
        EXPECT_TRUE(WriteLibraryFromDescription(HANGREL_SAMPLE_DESCRIPTION, path, error)) << error;
        return CQODefDBReader::OpenLibrary(path, std::string());
    }();
    return opened ? GetObjectData(id) : nullptr;
}

std::vector<unsigned> SampleObjectIds() {
    std::ifstream in(HANGREL_SAMPLE_DESCRIPTION);
    Json::Value description;
    std::vector<unsigned> ids;
    if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &description, nullptr)) return ids;
    for (const Json::Value& object : description["objects"]) ids.push_back(object["id"].asUInt());
    return ids;
}

std::shared_ptr<CQODefDataAirplane> SampleCopy(unsigned id) {
    const auto sample = std::dynamic_pointer_cast<const CQODefDataAirplane>(SampleObject(id));
    CQODefArchive archive;
    auto copy = std::make_shared<CQODefDataAirplane>();
    if (!sample || !sample->Write(archive) || !copy->Read(archive)) return nullptr;
    // Head record and drawing parts are kept apart from the record in the library.
    copy->head = sample->head;
    copy->drawingParts = sample->drawingParts;
    return copy;
}

std::unique_ptr<CQODefCalcBase> MakeCalc(const CQODefDataBase& data, int mode) {
    IQODefCalcFactoryInstance* factory = FindCalcFactory(data.GetClassId());
    return factory ? factory->Create(data, mode) : nullptr;
}

SQODefDrawingElement Line(float x1, float y1, float x2, float y2) {
    SQODefDrawingElement e;
    e.type = SQODefDrawingElement::kLine;
    e.f[0] = x1, e.f[1] = y1, e.f[2] = x2, e.f[3] = y2;
    return e;
}

SQODefDrawingElement Arc(float x1, float y1, float tx, float ty, float x2, float y2) {
    SQODefDrawingElement e;
    e.type = SQODefDrawingElement::kArc;
    e.f[0] = x1, e.f[1] = y1, e.f[2] = tx, e.f[3] = ty, e.f[4] = x2, e.f[5] = y2;
    return e;
}

SQODefDrawingElement Element(int32_t type) {
    SQODefDrawingElement e;
    e.type = type;
    return e;
}

void StoreRectangle(CQODefDataBase& data, int part, int sub, double x0, double y0, double x1, double y1) {
    const float a = static_cast<float>(x0), b = static_cast<float>(y0), c = static_cast<float>(x1),
                d = static_cast<float>(y1);
    data.drawingParts.parts[SQODefDrawingKey{part, sub}].elements.elements = {
        Line(a, b, c, b), Line(c, b, c, d), Line(c, d, a, d), Line(a, d, a, b)};
}

CQODefDwoUserData ShapeEntry(int id, float distance) {
    CQODefDwoUserData entry(id);
    entry.m_displayState = 2;
    entry.m_label = "shape";
    entry.m_group.m_style = CCadStyle(0xFF);
    if (distance >= 0.0f) entry.m_value = distance;
    entry.m_extraValue = 0.1f;
    return entry;
}

std::vector<std::string> Dump(const CBlockDescriptor& block) {
    std::vector<std::string> out;
    for (size_t i = 0; i < block.GetCount(); ++i)
        out.push_back(block.GetEntity(static_cast<int>(i)).GetDumpText());
    return out;
}
