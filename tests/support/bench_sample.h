#pragma once
// The sample airplane for benchmarks that measure one, read from a library written from the repository's
// description. Linked with the library writer (hangrel_library_writer).

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "calc/calc_airplane.h"
#include "calc/lower_layers.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "library/sqlite_access.h"
#include "objmodel/attribute_airplane.h"
#include "objmodel/data_airplane.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thread_time.h"
#include "tools/sample_library.h"

// After the lower layers' start-up, writes the library into the run's own folder as `fileName`, opens it
// and answers airplane `id`; a benchmark cannot go on without it, so a failure stops the program with
// the reason.
inline std::shared_ptr<const CQODefDataAirplane>
OpenSampleAirplane(const std::string& description, const std::string& fileName, unsigned id) {
    InitialiseLowerLayers();
    const std::string path = RunScratchPath(fileName);
    std::string error = "no temporary folder for the library";
    if (path.empty() || !WriteLibraryFromDescription(description, path, error) ||
        !CQODefDBReader::OpenLibrary(path, std::string())) {
        std::fprintf(stderr, "%s: %s\n", fileName.c_str(), error.c_str());
        std::abort();
    }
    return std::dynamic_pointer_cast<const CQODefDataAirplane>(GetObjectData(id));
}

// The airplanes of the open library in id order: every object whose id is a number and whose data loads
// as an airplane. Benchmarks look their objects up here rather than fixing ids the sample may change.
inline std::vector<unsigned> LibraryAirplaneIds() {
    std::vector<unsigned> ids;
    CKrSQLiteTable rows = GlobalSQLite().GetTable("SELECT fObjId FROM memDB.tObjData");
    for (int row = 0; row < rows.GetRows(); ++row) {
        rows.SetRow(row);
        const std::string text = rows.GetText(0);
        unsigned id = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        if (error != std::errc() || end != text.data() + text.size()) continue;
        if (std::dynamic_pointer_cast<const CQODefDataAirplane>(GetObjectData(id))) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The first id after `id` that no object of the open library uses.
inline unsigned FreeObjectIdAfter(unsigned id) {
    while (GlobalSQLite().QueryInt("SELECT COUNT(*) FROM memDB.tObjData WHERE fObjId=?", -1,
                                   {std::to_string(++id)}) > 0) {}
    return id;
}

// The first of the airplanes whose designation holds `part` ("767"); 0 when none does.
inline unsigned AirplaneNamed(const std::vector<unsigned>& airplanes, const std::string& part) {
    for (unsigned id : airplanes) {
        CQODefObjectInfo info;
        if (CQODefDBReader::ReadObjectInfo(id, info) && info.designation.find(part) != std::string::npos)
            return id;
    }
    return 0;
}

// The airplane's envelope of its taxiway wing-tip clearance (item 47) drawn as one outline of both sides at
// `cell` metres, as the envelope benchmarks sweep it.
inline CQODefDwoUserData WingTipEnvelopeEntry(const CQODefCalcAirplane& calc, double cell) {
    const auto& set = static_cast<const CQODefAttrAirplane&>(*calc.GetAttributes());
    CQODefDwoUserData entry = set.m_entries.Find(47);
    entry.m_label = "wing tip";
    entry.m_flag = 1;
    entry.m_items = {0};
    entry.m_extraValue = float(cell);
    return entry;
}
