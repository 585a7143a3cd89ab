#pragma once
// Objects for the drawing tests: the sample library of the repository's description (opened once per test
// process), calculations made by the factories, and small airplanes with hand-made stored parts.

#include <memory>
#include <string>
#include <vector>

#include "calc/calc_airplane.h"
#include "calc/calc_base.h"
#include "drawing/base/cad_base.h"
#include "objmodel/attribute_entry.h"
#include "objmodel/data_airplane.h"

// The sample object of the id; null when the library cannot be built or lacks it. Registers the object
// model's, the calculations' and the drawings' factories.
std::shared_ptr<const CQODefDataVehicle> SampleObject(unsigned id);

// The ids of every object of the sample description, in its order.
std::vector<unsigned> SampleObjectIds();

// A sample airplane (or a changed copy of one) with its own calculation and set 1.
struct SPlane {
    std::shared_ptr<const CQODefDataAirplane> data;
    std::unique_ptr<CQODefCalcAirplane> calc;
    explicit SPlane(unsigned id)
        : SPlane(std::dynamic_pointer_cast<const CQODefDataAirplane>(SampleObject(id))) {}
    explicit SPlane(std::shared_ptr<const CQODefDataAirplane> d) : data(std::move(d)) {
        if (data) calc = std::make_unique<CQODefCalcAirplane>(*data, 1);
    }
    CQODefAttrAirplane& Set() { return static_cast<CQODefAttrAirplane&>(*calc->GetWrittenSet()); }
};

// A copy of the sample airplane to change; null when the sample is missing.
std::shared_ptr<CQODefDataAirplane> SampleCopy(unsigned id);

// The calculation of the data with its own attribute set, set number `mode` computed into it.
std::unique_ptr<CQODefCalcBase> MakeCalc(const CQODefDataBase& data, int mode = 1);

// Elements for stored parts.
SQODefDrawingElement Line(float x1, float y1, float x2, float y2);
SQODefDrawingElement Arc(float x1, float y1, float tx, float ty, float x2, float y2);
SQODefDrawingElement Element(int32_t type);
// The rectangle (x0, y0) - (x1, y1) as four lines, the whole stored part (part, sub).
void StoreRectangle(CQODefDataBase& data, int part, int sub, double x0, double y0, double x1, double y1);

// An attribute entry that asks a vehicle for a unit shape: shown, styled, named, the distance (negative:
// none) and a resolution of 0.1.
CQODefDwoUserData ShapeEntry(int id, float distance);

// Each entity's dump text.
std::vector<std::string> Dump(const CBlockDescriptor& block);
