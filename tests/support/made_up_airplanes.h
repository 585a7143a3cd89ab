#pragma once
// A library description of `count` copies of the sample description's first airplane under made-up names:
// 25 makers, 400 titles, code letters A to F and wingspans of 997 values, in id order from 10000 so that
// makers and titles interleave. The selection tree's test and benchmark both fill trees from it.

#include <fstream>
#include <json/json.h>
#include <string>

inline Json::Value MadeUpAirplanesDescription(const std::string& sampleDescription, int count) {
    Json::Value sample;
    std::ifstream(sampleDescription) >> sample;
    Json::Value airplane;
    for (const Json::Value& object : sample["objects"]) {
        if (object["kind"] == "airplane" && airplane.isNull()) airplane = object;
    }
    Json::Value description = sample;
    description["objects"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < count; ++i) {
        Json::Value a = airplane;
        a["id"] = 10000 + i;
        a["manufacturer"] = "Maker " + std::to_string(i % 25);
        a["designation"] = "Type " + std::to_string(i % 400);
        a["name"] = "Type " + std::to_string(i % 400) + "-" + std::to_string(i);
        a["wingspan"] = 20.0 + (i % 997) * 0.05;
        a["codeLetter"] = std::string(1, static_cast<char>('A' + i % 6));
        description["objects"].append(a);
    }
    return description;
}
