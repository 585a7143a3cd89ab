// Writes the seed corpora of the fuzz targets with the project's own writers, so that every target starts
// from well-formed records and the fuzzer spends its time on the variations.
// Usage: make_fuzz_seeds <folder>  (creates <folder>/<target>/seed-N)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/document/tarvik_doc.h"
#include "app/libupgrade/library_upgrade.h"
#include "archive/archive.h"
#include "calc/lower_layers.h"
#include "geometry/values/angles.h"
#include "geometry/values/transform_matrix.h"
#include "library/object_caches.h"
#include "objmodel/attribute_sets.h"
#include "objmodel/class_factories.h"
#include "objmodel/data_airplane.h"
#include "objmodel/data_combination.h"
#include "objmodel/data_helicopter.h"
#include "objmodel/data_truck_trailer.h"
#include "objmodel/drawing_elements.h"
#include "objmodel/object_info.h"
#include "objmodel/typed_point_list.h"
#include "platform/printengine/printer_setup.h"
#include "platform/registry/registry_store.h"
#include "tests/support/zip_bytes.h"
#include "tools/library_writer.h"
#include "tools/sample_library.h"
#include "usage/report_file.h"
#include "usage/usage_report.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

namespace fs = std::filesystem;

class CSeedWriter {
public:
    // Several writers may fill one target's folder: each adds after the seeds already there.
    CSeedWriter(const fs::path& root, const std::string& target) : m_dir(root / target) {
        fs::create_directories(m_dir);
        m_count = int(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }
    void Add(uint8_t selector, CQODefArchive& a) {
        size_t n = 0;
        const uint8_t* p = a.WriteStream().GetBuffer(n);
        std::vector<uint8_t> bytes{selector};
        if (p) bytes.insert(bytes.end(), p, p + n);
        AddBytes(bytes);
    }
    void AddText(uint8_t selector, const std::string& text) {
        std::vector<uint8_t> bytes{selector};
        bytes.insert(bytes.end(), text.begin(), text.end());
        AddBytes(bytes);
    }
    void AddBytes(const std::vector<uint8_t>& bytes) {
        std::ofstream out(m_dir / ("seed-" + std::to_string(m_count++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

private:
    fs::path m_dir;
    int m_count = 0;
};

CQODefObjectInfo SampleHead() {
    CQODefObjectInfo h;
    h.objectId = 1234;
    h.designation = "Sample";
    h.idList1 = {1, 2};
    h.propertyFlags = 1;
    SQODefHistoryEntry e;
    e.text = "first";
    e.notes.push_back(CQODefHistoryNote{1, 2, 3, "a", "b", "c"});
    h.history.push_back(e);
    h.textPairs = {{"k", "v"}};
    return h;
}

CQODefDrawingElementMap SampleDrawing() {
    CQODefDrawingElementMap m;
    SQODefDrawingPart& p = m.parts[SQODefDrawingKey{1, 5}];
    for (int32_t type = 0; type <= 5; ++type) {
        SQODefDrawingElement e;
        e.type = type;
        for (int k = 0; k < 7; ++k) e.f[k] = float(k + type);
        if (type == 5) e.text = "Door";
        p.elements.elements.push_back(e);
    }
    p.block = std::array<uint8_t, 24>{};
    p.placement = CMatrix3D(1.0, 2.0, 0.0);
    return m;
}

// A drawing map of parts full of empty elements: one byte each on file, a whole record in memory.
CQODefDrawingElementMap EmptyElementsDrawing() {
    CQODefDrawingElementMap m;
    for (int p = 0; p < 4; ++p) m.parts[SQODefDrawingKey{p, 5}].elements.elements.resize(4000);
    return m;
}

void VehicleSeeds(CSeedWriter& w);

void ObjectDataSeeds(const fs::path& root) {
    CSeedWriter w(root, "fuzz_object_data");
    CQODefArchive head;
    SampleHead().Write(head);
    w.Add(2, head);
    size_t n = 0;
    const uint8_t* bytes = head.WriteStream().GetBuffer(n);
    CQODefArchive wrapped;
    wrapped.WriteStoredBlob(bytes, n, CQODefArchive::kStoredBlobZlib);
    w.Add(0, wrapped);
    const int attrIds[] = {kClassAttrAirplane, kClassAttrCombination, kClassAttrHelicopter,
                           kClassAttrTruckAndTrailer};
    for (int i = 0; i < 4; ++i) {
        IQODefNewAttribFactoryInstance* factory = FindAttribFactory(attrIds[i]);
        if (!factory) continue;
        CQODefArchive a;
        factory->Create()->Write(a);
        w.Add(uint8_t(3 + 4 * i), a);
    }
    VehicleSeeds(w);
}

CQODefGadgetDataWheel SampleWheelGroup(float x) {
    CQODefGadgetDataWheel g;
    g.x = x;
    SQODefTyre t;
    t.flags = 1;
    t.length = 1.0f;
    t.width = 0.3f;
    g.tyres = {t, t};
    return g;
}

SQODefReferenceRecord SampleReference(float x) {
    SQODefReferenceRecord r;
    r.x = x;
    r.compareValue = 0.5f;
    r.codeWord = 1;
    return r;
}

// A record of every data class, plain (selector 1) and as a stored blob (selector 0).
void VehicleSeeds(CSeedWriter& w) {
    auto truck = std::make_shared<CQODefDataTruck>();
    truck->head = SampleHead();
    truck->axleGroups[0].groups = {SampleWheelGroup(3.6f)};
    truck->axleGroups[1].groups = {SampleWheelGroup(0.0f)};
    truck->rearReference = SampleReference(0.5f);
    SQODefLinkRecord link;
    link.codeWord = 3;
    truck->links = {link};
    truck->truckRecord.values = {1, 2};
    auto trailer = std::make_shared<CQODefDataTrailer>();
    for (int i = 0; i < 2; ++i) {
        SQODefTrailerUnit u;
        u.firstAxleGroups.groups = {SampleWheelGroup(-1.0f), SampleWheelGroup(0.3f)};
        u.frontReference = SampleReference(7.7f);
        u.rearReference = SampleReference(-4.0f);
        u.links = {link};
        trailer->units.push_back(u);
    }
    auto helicopter = std::make_shared<CQODefDataHelicopter>();
    helicopter->wheelGroups.groups = {SampleWheelGroup(0.0f)};
    helicopter->reference = SampleReference(1.0f);
    auto airplane = std::make_shared<CQODefDataAirplane>();
    airplane->drawingParts = SampleDrawing();
    airplane->wheelGroups.groups = {SampleWheelGroup(15.0f), SampleWheelGroup(0.0f)};
    SQODefDoorRecord door;
    door.text = "1L";
    airplane->doors = {door};
    airplane->servicePointPositions.resize(2);
    airplane->serviceArrangement.records.resize(1);
    airplane->serviceArrangement.records[0].points = {CKr2DPoint(1.0, 2.0)};
    airplane->jetBlast.contours.resize(1);
    airplane->jetBlast.contours[0].values1 = {1.0f, 2.0f};
    airplane->flagRecords.resize(2);
    airplane->text1 = "text";
    auto combination = std::make_shared<CQODefDataCombination>();
    SQODefCombinationUnit byId;
    byId.objectId = 4711;
    SQODefCombinationUnit inlineUnit;
    inlineUnit.data = trailer;
    combination->units = {byId, inlineUnit};
    std::vector<std::shared_ptr<const CQODefDataVehicle>> objects = {truck, trailer, helicopter, airplane,
                                                                     combination};
    // Combinations inside combinations, inline: four levels (the deepest accepted) and five, three units to
    // a level; and one of 255 units that all name the same object.
    std::shared_ptr<const CQODefDataVehicle> level = truck;
    for (int depth = 1; depth <= 5; ++depth) {
        auto outer = std::make_shared<CQODefDataCombination>();
        for (int k = 0; k < 3; ++k) {
            SQODefCombinationUnit u;
            u.data = level;
            outer->units.push_back(u);
        }
        level = outer;
        if (depth >= 4) objects.push_back(level);
    }
    auto wide = std::make_shared<CQODefDataCombination>();
    wide->units.assign(255, byId);
    objects.push_back(wide);
    // Past the bounds of what a combination expands to through its trailers: five inline trailers of 205
    // units (1,026 units), and one trailer of nine units of 510 wheel groups each.
    auto manyUnits = std::make_shared<CQODefDataTrailer>();
    manyUnits->units.resize(205);
    auto manyGroups = std::make_shared<CQODefDataTrailer>();
    SQODefTrailerUnit groupsUnit;
    groupsUnit.firstAxleGroups.groups.resize(255);
    groupsUnit.secondAxleGroups.groups.resize(255);
    manyGroups->units.assign(9, groupsUnit);
    for (const auto& [unitTrailer, copies] : {std::pair{manyUnits, 5}, std::pair{manyGroups, 1}}) {
        auto train = std::make_shared<CQODefDataCombination>();
        SQODefCombinationUnit towing;
        towing.data = truck;
        train->units.push_back(towing);
        SQODefCombinationUnit towed;
        towed.data = unitTrailer;
        train->units.insert(train->units.end(), copies, towed);
        objects.push_back(train);
    }
    auto emptyElements = std::make_shared<CQODefDataAirplane>();
    emptyElements->drawingParts = EmptyElementsDrawing();
    objects.push_back(emptyElements);
    for (const auto& object : objects) {
        CQODefArchive record;
        WriteVehicleRecord(record, *object);
        w.Add(1, record);
        std::size_t n = 0;
        const uint8_t* bytes = record.WriteStream().GetBuffer(n);
        CQODefArchive wrapped;
        wrapped.WriteStoredBlob(bytes, n, CQODefArchive::kStoredBlobZlib);
        w.Add(0, wrapped);
    }
}

void ChunkSeeds(const fs::path& root) {
    CSeedWriter w(root, "fuzz_chunks");
    CQODefArchive drawing;
    SampleDrawing().Write(drawing);
    w.Add(4, drawing);
    CQODefArchive empties;
    EmptyElementsDrawing().Write(empties);
    w.Add(4, empties);
    CQODefArchive matrix;
    WriteMatrix(matrix, CMatrix3D(CKr2DLocation(1, 2, 0.5)));
    CKr2DLocation(3, 4, 1).Write(matrix.WriteStream());
    w.Add(2, matrix);
    CQODefArchive points;
    CQODefTypedPointList list;
    list.Add(1, 0, 1.0f, 2.0f);
    list.Add(7, 3, -1.0f, 0.5f);
    list.Write(points);
    w.Add(5, points);
    CQODefArchive counts;
    counts.WriteUInt32List({1, 2, 3});
    counts.WriteCompactDouble(12.5);
    counts.WriteCompactUInt(70000);
    w.Add(1, counts);
    w.Add(1 | 0x80, counts);
}

void TextSeeds(const fs::path& root) {
    CSeedWriter w(root, "fuzz_texts");
    w.AddText(0, CKr2DPoint(1.5, -2).ToString(true));
    w.AddText(0, CKr2DLocation(1, 2, 0.5).ToString(true));
    w.AddText(0, CKrAngle(0.5).ToString(true));
    w.AddText(0, "A;1.25");
    w.AddText(1, "00112233445566778899AABBCCDDEEFF");
    w.AddText(1, "00112233-4455-6677-8899-aabbccddeeff");
    w.AddText(1, "ABEiM0RVZneImaq7zN3u/w==");
    w.AddText(2, "0102030405");
    for (const char* t : {"12.5", "5ft3", "-0.25m", "R 3.5", "1,5", "45"}) w.AddText(3, t);
}

void HtmlSeeds(const fs::path& root) {
    CSeedWriter w(root, "fuzz_html");
    const char* seeds[] = {
        ("[role='default-button']\n<html><head><title icon='A.ICO'>T</title><popup id='KrDialogLayout' "
         "width=300 height=200 krsplash></popup></head><body><button role='default-button' "
         "name=OK>OK</button>"
         "<menu.context id=m><li KrID='1'>a</li><hr/></menu></body></html>"),
        ("div.details, input:checked\n<body><div .details>x&amp;y&#x41;</div><input type=checkbox checked>"
         "<ul><li>a<li>b</ul><p>c<p>d</body>"),
        "*[KrID]\n<div><b><i>unclosed</div></span><script>a<b</script><style>x{}</style>",
    };
    for (const char* s : seeds) w.AddBytes(std::vector<uint8_t>(s, s + std::strlen(s)));
}

// Settings files: the shapes the store writes, hand-written forms (empty names too), and damaged ones (deep
// nesting).
void SettingsSeeds(const fs::path& root) {
    CSeedWriter w(root, "fuzz_settings_file");
    const std::string files[] = {
        "{\n  \"Software\\\\Maker\\\\Product\\\\3.0\\\\CAD\": {\n    \"DataPath\": \"/srv/data\",\n"
        "    \"Count\": 3,\n    \"Blob\": {\"binary\": \"0aff\"}\n  }\n}\n",
        "{ \"k\": {\"a\": \"x\\u00e9\", \"A\": -1, \"big\": 12345678901234567890, \"f\": 1.5, \"l\": [1, "
        "{}]},"
        " \"K\": {}, \"e\": {} }",
        "\xEF\xBB\xBF{\"k\": {\"b\": {\"binary\": \"\"}}}",
        "{}",
        " \n",
        "{\"k\": 3}",
        "{\"k\": {\"a\": 1},}",
        std::string(1001, '['),
        "{\"k\": {\"a\": " + std::string(600, '[') + std::string(600, ']') + "}}",
        "{\"\": {\"\": \"empty names\"}, \"k\": {\"a\": 1}}",
    };
    for (std::size_t i = 0; i < std::size(files); ++i) w.AddText(uint8_t(i * 23), files[i]);
}

// The sample library's records of every kind: heads, data blobs as stored and unwrapped.
void SampleLibrarySeeds(const fs::path& root, const fs::path& description) {
    const fs::path library = root / "sample.hgr3obj";
    std::string error;
    if (!WriteLibraryFromDescription(description.string(), library.string(), error)) {
        std::fprintf(stderr, "sample library not written: %s\n", error.c_str());
        return;
    }
    CSeedWriter data(root, "fuzz_object_data");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(library.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT fHead, fData FROM tObjData", -1, &rows, nullptr) == SQLITE_OK) {
            while (sqlite3_step(rows) == SQLITE_ROW) {
                for (int column = 0; column < 2; ++column) {
                    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(rows, column));
                    const int n = sqlite3_column_bytes(rows, column);
                    if (!p || n <= 0) continue;
                    CQODefArchive a(p, size_t(n));
                    data.Add(column == 0 ? 2 : 0, a);
                    if (column == 1) {
                        CQODefArchive plain;
                        CQODefArchive wrapped(p, size_t(n));
                        if (plain.UnwrapStoredBlob(wrapped)) data.Add(1, plain);
                    }
                }
            }
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    CSeedWriter files(root, "fuzz_library_file");
    std::ifstream in(library, std::ios::binary);
    files.AddBytes(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

void LibrarySeeds(const fs::path& root, const fs::path& vectors) {
    CSeedWriter w(root, "fuzz_library_file");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(vectors, ec)) {
        if (entry.path().extension() != ".hgr3obj") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        w.AddBytes(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    }
}

// A report with every kind of entry, as the compressed file, the plain file (each also behind a link) and
// the buffer.
void UsageReportSeeds(const fs::path& root) {
    CSeedWriter w(root, "fuzz_usage_report");
    Qs::CQsUsageReport report;
    report.guid = "{0123ABCD-4567-89AB-CDEF-0123456789AB}";
    report.lastSend = 1700000000;
    report.product = 3;
    report.AddLogin("Linux x86_64", 1700000000);
    report.AddToolUse("Print", 1700000100);
    report.AddCustomValue("3.105", "LibVer", false);
    report.AddCustomValue("a", "Dupes", true);
    report.IncrementCounter("Pdf", 2);
    Json::Value file(Json::objectValue);
    report.ToJson(file["UsageReport"]);
    for (const bool compressed : {true, false}) {
        const fs::path path = root / "usage-seed.rpt";
        if (Qs::WriteUsageReportFile(path.string(), file, true, compressed) != 0) continue;
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes{0};
        bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), {});
        w.AddBytes(bytes);
        // The same file behind a link at the report's name, which must neither read nor be written over.
        bytes[0] = 2;
        w.AddBytes(bytes);
        fs::remove(path);
    }
    std::vector<uint8_t> buffer;
    if (report.ToBuffer(buffer)) {
        buffer.insert(buffer.begin(), 1);
        w.AddBytes(buffer);
    }
    // Hostile but well-formed, as the compressed file and the buffer: a few kilobytes that inflate past
    // the bound, and a document nested one level deeper than the reader goes.
    Json::Value deep(Json::arrayValue);
    for (unsigned depth = 1; depth <= Qs::kMaxJsonDepth; ++depth) {
        Json::Value outer(Json::arrayValue);
        outer.append(deep);
        deep = outer;
    }
    for (const Json::Value& hostile : {Json::Value(std::string(Qs::kMaxInflatedBytes / 2, ' ')), deep}) {
        std::vector<uint8_t> payload;
        if (!Qs::CompressJsonDocument(hostile, payload)) continue;
        for (const uint8_t selector : {0, 1}) {
            std::vector<uint8_t> bytes = Qs::PrefixWithLength(payload);
            bytes.insert(bytes.begin(), selector);
            w.AddBytes(bytes);
        }
    }
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct SZipSeedEntry {
    std::string name;
    std::string content;
    mode_t unixType = S_IFREG;
};

// A zip of the entries, with the selector byte in front; the entry named in `announce` (when given)
// announces the size given there instead of its own.
void AddZip(CSeedWriter& w, const fs::path& work, uint8_t selector, const std::vector<SZipSeedEntry>& entries,
            const std::pair<std::string, uint32_t>& announce = {}) {
    const fs::path path = work / "seed.zip";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return;
    for (const SZipSeedEntry& e : entries) {
        zip_source_t* source = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(e.unixType | 0644) << 16);
        // A fixed time, so that the seeds, and with them every run from a given -seed, are the same each day.
        zip_file_set_mtime(archive, zip_uint64_t(index), 1700000000, 0);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return;
    }
    std::vector<uint8_t> bytes{selector};
    const std::vector<uint8_t> zipBytes = ReadBytes(path);
    std::string zipText(zipBytes.begin(), zipBytes.end());
    if (!announce.first.empty()) zipText = WithAnnouncedSize(zipText, announce.first, announce.second);
    bytes.insert(bytes.end(), zipText.begin(), zipText.end());
    w.AddBytes(bytes);
    fs::remove(path);
}

// Library packages: a good one (with and without release notes shown), one that needs a newer program,
// one without its ini, and hostile ones (an entry that climbs out, a link, an absolute name, the same
// name twice, a folder that holds bytes, bombs, inis that lie about their size, folders in the place of
// files, deep folders, names that promise another library than the package holds, release notes that
// use a padding, inflate, use a climbing entry, a link or too many files), and good packages into
// library folders of hostile shapes.
void PackageSeeds(const fs::path& root) {
    CSeedWriter w(root, "fuzz_library_package");
    const fs::path work = root / "package-work";
    fs::create_directories(work);
    // The fuzz target's package is named for release 5; its library is release 5 unless a seed says
    // otherwise.
    const auto libraryOf = [&](const char* release, std::string& bytes) {
        CQODefObjectInfo head;
        head.objectId = 7;
        head.designation = "New";
        std::vector<uint8_t> headBytes;
        CObjectLibraryWriter writer;
        const fs::path libraryPath = work / (std::string("library-") + release + ".hgr3obj");
        if (!MakeHeadBytes(head, headBytes) || !writer.Create(libraryPath.string()) ||
            !writer.SetHeaderValue(1, release) || !writer.SetHeaderValue(2, "1") ||
            !writer.AddObjectRow("7", "New", &headBytes, nullptr) || !writer.Finish()) {
            std::fprintf(stderr, "package library not written: %s\n", writer.GetErrorText().c_str());
            return false;
        }
        const std::vector<uint8_t> libraryBytes = ReadBytes(libraryPath);
        bytes.assign(libraryBytes.begin(), libraryBytes.end());
        return true;
    };
    std::string library, olderLibrary;
    if (!libraryOf("5", library) || !libraryOf("1", olderLibrary)) return;
    const std::string ini = "[RequiredProgramVersion]\r\nMajor=0\r\nMinor=0\r\n";
    const SZipSeedEntry good[] = {{kObjectLibraryFileName, library},
                                  {kLibraryIniFileName, ini},
                                  {kLibraryReleaseNotesFileName, "<p>notes</p>"}};
    AddZip(w, work, 0, {good[0], good[1], good[2]});
    AddZip(w, work, 1, {good[0], good[1], good[2], {"sub/", "", S_IFDIR}, {"sub/more.txt", "x"}});
    // The same into a library folder that is a link, one that holds a note, a pipe and a link, and both.
    for (const uint8_t shape : {2, 4, 6})
        AddZip(w, work, shape, {good[0], good[1], good[2], {"sub/", "", S_IFDIR}, {"sub/more.txt", "x"}});
    AddZip(w, work, 0,
           {good[0], {kLibraryIniFileName, "\xEF\xBB\xBF[RequiredProgramVersion]\nMajor=99999999999\n"}});
    AddZip(w, work, 0, {good[0], good[2]});
    AddZip(w, work, 1, {good[0], good[1], {"../escaped.txt", "x"}});
    AddZip(w, work, 0, {good[0], good[1], {"link", "/etc/passwd", S_IFLNK}});
    AddZip(w, work, 0, {good[0], good[1], {"/absolute.txt", "x"}});
    AddZip(w, work, 0, {good[0], good[1], {"a/./b", "x"}, {"c\\d", "x"}});
    AddZip(w, work, 0, {good[0], good[1], {"dir/", "bytes"}});
    AddZip(w, work, 1, {good[0], good[1], {"LibraryRel/../../x.html", "x"}});
    // Bombs and paths that are not files: an ini far past its bound that packs small, a library and an ini
    // that are folders, and a file at the bottom of the deepest folders an entry name allows.
    AddZip(w, work, 0, {good[0], {kLibraryIniFileName, std::string(256 * 1024, ' ') + ini}});
    // An ini that announces little and inflates far past its bound, one that announces more than it
    // holds, and two inis whose names differ only in case.
    AddZip(w, work, 0, {good[0], {kLibraryIniFileName, ini + std::string(1 << 20, ' ')}, good[2]},
           {kLibraryIniFileName, 100});
    AddZip(w, work, 0, {good[0], good[1], good[2]}, {kLibraryIniFileName, 60000});
    AddZip(w, work, 0, {good[0], good[1], {"OBJECTLIBRARY.INI", ini}});
    // Names that promise what the package does not hold: an older library under the name of release 5,
    // no library at all, and the library in a sub-folder.
    AddZip(w, work, 0, {{kObjectLibraryFileName, olderLibrary}, good[1], good[2]});
    AddZip(w, work, 0, {good[1], good[2]});
    AddZip(w, work, 0, {{std::string("sub/") + kObjectLibraryFileName, library}, good[1]});
    AddZip(w, work, 0, {{std::string(kObjectLibraryFileName) + "/", "", S_IFDIR}, good[1]});
    AddZip(w, work, 0, {good[0], {std::string(kLibraryIniFileName) + "/", "", S_IFDIR}});
    std::string deep;
    while (deep.size() + 2 + 8 <= 1024) deep += "d/";
    AddZip(w, work, 1, {good[0], good[1], {deep + "deep.txt", "x"}, good[2]});
    // Release notes: a page that uses a picture beside a padding of the notes' pattern that packs small,
    // one that uses the padding past the notes' bound, one that announces little and inflates, and pages
    // that use an entry that climbs out, a link, and more files than allowed.
    const std::string usesLogo = "<img src=\"LibraryRelLogo.png\"><a href='./LibraryRelMore.html#x'>more</a>";
    const SZipSeedEntry logo{"LibraryRelLogo.png", "logo"};
    AddZip(w, work, 1,
           {good[0],
            good[1],
            {kLibraryReleaseNotesFileName, usesLogo},
            logo,
            {"LibraryRelMore.html", "more"},
            {"LibraryRelPadding.bin", std::string(1 << 20, '\0')}});
    AddZip(w, work, 1,
           {good[0],
            good[1],
            {kLibraryReleaseNotesFileName, usesLogo + "<img src=LibraryRelPadding.bin>"},
            logo,
            {"LibraryRelPadding.bin", std::string(9 << 20, '\0')}});
    AddZip(w, work, 1,
           {good[0], good[1], {kLibraryReleaseNotesFileName, usesLogo + std::string(2 << 20, ' ')}, logo},
           {kLibraryReleaseNotesFileName, 100});
    AddZip(w, work, 1,
           {good[0],
            good[1],
            {kLibraryReleaseNotesFileName, "<a href=\"LibraryRel/../../x.html\">"},
            {"LibraryRel/../../x.html", "x"}});
    AddZip(w, work, 1,
           {good[0],
            good[1],
            {kLibraryReleaseNotesFileName, "<img src=LibraryRelLink.png>"},
            {"LibraryRelLink.png", "/etc/passwd", S_IFLNK}});
    std::vector<SZipSeedEntry> manyUsed = {good[0], good[1]};
    std::string manyPage;
    for (int i = 0; i <= 64; ++i) {
        const std::string name = "LibraryRel" + std::to_string(i) + ".png";
        manyUsed.push_back({name, "x"});
        manyPage += "<img src=" + name + ">";
    }
    manyUsed.push_back({kLibraryReleaseNotesFileName, manyPage});
    AddZip(w, work, 1, manyUsed);
    fs::remove_all(work);
}

// Libraries whose columns the program does not read are named like SQL words (in every table the reader
// copies, a primary key among them), or with names and types the copies refuse.
void SqlWordColumnSeeds(const fs::path& root) {
    CSeedWriter w(root, "fuzz_library_file");
    const fs::path path = root / "sql-words.hgr3obj";
    const char* const alterations[] = {
        "ALTER TABLE tAttribData_1 ADD COLUMN \"select\" TEXT;"
        "UPDATE tAttribData_1 SET \"select\"='x';"
        "ALTER TABLE tAttribData_4 ADD COLUMN \"from\" REAL;"
        "ALTER TABLE tObjData ADD COLUMN \"order\" TEXT;"
        "ALTER TABLE tTexts ADD COLUMN \"group\" TEXT;"
        "ALTER TABLE tAttribInfo RENAME TO tOld;"
        "CREATE TABLE tAttribInfo(\"where\" INTEGER PRIMARY KEY, fAttrId INTEGER, fValueType INTEGER);"
        "INSERT INTO tAttribInfo(fAttrId, fValueType) SELECT fAttrId, fValueType FROM tOld;"
        "DROP TABLE tOld;",
        "ALTER TABLE tAttribData_1 ADD COLUMN \"a\"\"); DROP TABLE tObjData; --\" TEXT;",
        "ALTER TABLE tAttribData_2 ADD COLUMN fNote \"TEXT; DROP\";",
    };
    for (const char* alteration : alterations) {
        CQODefDataTruck truck;
        truck.head.objectId = 1001;
        truck.head.designation = "Tractor";
        SLibraryRowExtras extras;
        extras.attributes = {{1, "##1"}, {101, "Tractor"}};
        CObjectLibraryWriter writer;
        if (!writer.Create(path.string()) || !writer.AddAttributeInfo(1, 20) || !writer.AddText(1, "text") ||
            !writer.AddObject(truck, extras) || !writer.Finish()) {
            std::fprintf(stderr, "library not written: %s\n", writer.GetErrorText().c_str());
            return;
        }
        sqlite3* db = nullptr;
        const bool altered = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                             sqlite3_exec(db, alteration, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        if (altered) w.AddBytes(ReadBytes(path));
        else std::fprintf(stderr, "library not altered: %s\n", alteration);
    }
    fs::remove(path);
}

// Printer set-ups: the default, a named landscape one with margins, and the largest values allowed.
void PrinterSetupSeeds(const fs::path& root) {
    CSeedWriter w(root, "fuzz_printer_setup");
    SPrinterSetup named;
    named.printerName = "Office \xc3\xa9 2";
    named.landscape = true;
    named.paperWidth = 2159;
    named.paperHeight = 2794;
    named.marginLeft = named.marginTop = named.marginRight = named.marginBottom = 100;
    named.copies = 3;
    SPrinterSetup largest;
    largest.printerName = std::string(1024, 'p');
    largest.paperWidth = largest.paperHeight = 100000;
    largest.marginLeft = largest.marginBottom = 10000;
    largest.copies = 999;
    for (const SPrinterSetup& setup : {SPrinterSetup(), named, largest})
        w.AddBytes(EncodePrinterSetup(setup));
}

void CommandLineSeeds(const fs::path& root) {
    CSeedWriter w(root, "fuzz_command_line");
    for (const char* line :
         {"selobj=1234", "-x SELOBJ= +42 -y", "selobj=", "selobj=99999999999", "selobj=-5"})
        w.AddText(0, line);
    for (const char* line : {"1234", "0", "4294967296", "12a"}) w.AddText(1, line);
}

// The document values as the document writes them, then typed texts.
void UnitDocumentSeeds(const fs::path& root) {
    CSeedWriter w(root, "fuzz_unit_document");
    const uint32_t metric[12] = {1, 1, 11, 0, 1, 0xC0, 0xC000, 0xFF0000, 0xFF00FF, 0, 0xC0C0C0, 0};
    const uint32_t imperial[12] = {0, 5, 12, 1, 0, 1, 2, 3, 4, 5, 6, 7};
    const uint32_t feet[12] = {2, 2, 13, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    const char* texts[] = {"12.5", "5ft3", "R 3.5m", "1,5 km/h", "45deg", "12'6\"", "-0.25", "U 3%"};
    int i = 0;
    for (const uint32_t* values : {metric, imperial, feet}) {
        for (int t = 0; t < 3; ++t) {
            std::vector<uint8_t> bytes;
            for (int k = 0; k < 12; ++k) {
                for (int b = 0; b < 4; ++b) bytes.push_back(uint8_t(values[k] >> (8 * b)));
            }
            const std::string text = texts[(i++) % std::size(texts)];
            bytes.insert(bytes.end(), text.begin(), text.end());
            w.AddBytes(bytes);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [library files folder] [sample description]\n",
                     argv[0]);
        return 2;
    }
    InitialiseLowerLayers();
    const fs::path root = argv[1];
    ObjectDataSeeds(root);
    ChunkSeeds(root);
    TextSeeds(root);
    UsageReportSeeds(root);
    HtmlSeeds(root);
    SettingsSeeds(root);
    PackageSeeds(root);
    PrinterSetupSeeds(root);
    CommandLineSeeds(root);
    UnitDocumentSeeds(root);
    SqlWordColumnSeeds(root);
    if (argc > 2) LibrarySeeds(root, argv[2]);
    if (argc > 3) SampleLibrarySeeds(root, argv[3]);
    return 0;
}
