#include "usage/usage_report.h"

#include <sys/stat.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fault_injection.h"
#include "tests/support/file_modes.h"
#include "tests/support/temp_settings.h"
#include "usage/json_members.h"
#include "usage/report_file.h"

using namespace Qs;

namespace {

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::vector<std::uint8_t> Deflate(const std::string& input) {
    uLongf size = compressBound(static_cast<uLong>(input.size()));
    std::vector<std::uint8_t> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(input.data()),
              static_cast<uLong>(input.size()), 6);
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> Inflate(const std::uint8_t* data, size_t size) {
    std::vector<std::uint8_t> out(1 << 20);
    uLongf produced = out.size();
    uLong consumed = size;
    EXPECT_EQ(uncompress2(out.data(), &produced, data, &consumed), Z_OK);
    out.resize(produced);
    return out;
}

// Each character as two little-endian bytes (ASCII only), then the zero character.
std::string Utf16WithZero(const std::string& ascii) {
    std::string wide;
    for (char c : ascii) wide += std::string{c, '\0'};
    return wide + std::string(2, '\0');
}

std::string Prefixed(const std::string& payload, std::uint32_t n) {
    std::string out{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
    return out + payload;
}
std::string Prefixed(const std::string& payload) { return Prefixed(payload, std::uint32_t(payload.size())); }

std::string Compressed(const std::string& wideBytes) { return Prefixed(Bytes(Deflate(wideBytes))); }

CQsUsageReport SampleReport() {
    CQsUsageReport r;
    r.lastSend = -86400;  // a day before 1970: stored unsigned, read back signed
    r.product = 4000000000u;
    r.guid = "{0123ABCD-4567-89AB-CDEF-0123456789AB}";
    r.AddLogin("Linux x86_64", 1700000000);
    r.AddLogin("Linux x86_64", 1700000000);
    r.AddLogin("Größe ☃", -5);
    r.AddToolUse("Print", 1);
    r.AddCustomValue("3.105", "LibVer", false);
    r.AddCustomValue("x", "Dupes", true);
    r.AddCustomValue("x", "Dupes", true);
    r.IncrementCounter("Print", 7);
    r.IncrementCounter("Pdf", -2);
    return r;
}

std::string Document(const CQsUsageReport& r) {
    Json::Value v;
    r.ToJson(v);
    return JsonToText(v, false) + "|" + r.path;
}

class UsageReportFileTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return m_folder.Path(name); }
    void WriteFile(const std::string& name, const std::string& content) const {
        CTempSettingsFolder::Write(PathOf(name), content);
    }
    CTempSettingsFolder m_folder;
};

}  // namespace

TEST(UsageReportTest, AddingKeepsNamesUniqueWithoutCase) {
    CQsUsageReport r;
    r.AddCustomValue("1", "LibVer", false);
    r.AddCustomValue("1", "LIBVER", false);
    r.AddCustomValue("abc", "libver", false);
    r.AddCustomValue("ABC", "LibVer", false);
    r.AddCustomValue("1", "Twice", true);
    r.AddCustomValue("1", "twice", false);  // the flag of the first add stays
    r.IncrementCounter("Print", 1);
    r.IncrementCounter("PRINT", 2);
    r.AddLogin("Linux", 10);
    r.AddLogin("LINUX", 10);
    ASSERT_EQ(r.customValues.size(), 2u);
    EXPECT_EQ(r.customValues[0].name, "LibVer");
    EXPECT_EQ(r.customValues[0].values, (std::vector<std::string>{"1", "abc"}));
    EXPECT_EQ(r.customValues[1].values, (std::vector<std::string>{"1", "1"}));
    ASSERT_EQ(r.counters.size(), 1u);
    EXPECT_EQ(r.counters[0].name, "Print");
    EXPECT_EQ(r.counters[0].count, 3);
    ASSERT_EQ(r.logins.size(), 1u);
    EXPECT_EQ(r.logins[0].times, (std::vector<std::int32_t>{10, 10}));
    // Case folds only ASCII letters: other characters must match exactly.
    r.AddCustomValue("É", "LibVer", false);
    r.AddCustomValue("é", "LibVer", false);
    EXPECT_EQ(r.customValues[0].values.size(), 4u);
}

TEST(UsageReportTest, CountersStopAtTheLimitsOf32Bits) {
    CQsUsageReport r;
    r.IncrementCounter("a", INT_MAX);
    r.IncrementCounter("a", INT_MAX);
    r.IncrementCounter("b", INT_MIN);
    r.IncrementCounter("b", -1);
    EXPECT_EQ(r.counters[0].count, INT_MAX);
    EXPECT_EQ(r.counters[1].count, INT_MIN);
}

TEST(UsageReportTest, MergeTakesTheOtherReportIn) {
    CQsUsageReport file;
    file.path = "kept";
    file.product = 3;
    file.lastSend = -10;
    file.AddLogin("Linux", 1);
    file.IncrementCounter("Print", 2);
    file.AddCustomValue("a", "Vals", false);
    CQsUsageReport session = SampleReport();
    session.lastSend = -20;
    session.AddCustomValue("A", "vals", true);
    session.AddLogin("linux", 2);

    ASSERT_TRUE(file.Merge(session));
    EXPECT_EQ(file.guid, session.guid);  // an empty GUID takes the other's
    EXPECT_EQ(file.lastSend, -10);       // the later of two times before 1970
    EXPECT_EQ(file.product, 3u);
    EXPECT_EQ(file.path, "kept");
    EXPECT_EQ(file.logins[0].times, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(file.counters[0].count, 9);
    EXPECT_EQ(file.customValues[0].values, (std::vector<std::string>{"a"}));

    CQsUsageReport other;
    other.guid = "{FFFFFFFF-4567-89AB-CDEF-0123456789AB}";
    other.lastSend = 100;
    other.AddLogin("x", 1);
    const std::string before = Document(file);
    EXPECT_FALSE(file.Merge(other));
    EXPECT_EQ(Document(file), before);
    CQsUsageReport lowerCase = session;
    lowerCase.guid = "{0123abcd-4567-89ab-cdef-0123456789ab}";
    EXPECT_FALSE(file.Merge(lowerCase));  // GUIDs compare exactly
}

TEST(UsageReportTest, ClearEmptiesTheListsOnly) {
    CQsUsageReport r = SampleReport();
    r.path = "p";
    EXPECT_TRUE(r.Clear());
    EXPECT_TRUE(r.logins.empty() && r.toolUses.empty() && r.customValues.empty() && r.counters.empty());
    EXPECT_EQ(r.guid, SampleReport().guid);
    EXPECT_EQ(r.lastSend, -86400);
    EXPECT_EQ(r.path, "p");
}

TEST(UsageReportTest, EntriesWithoutMembersReadAsEmpty) {
    Json::Value doc;
    const std::string text =
        R"({"VER":1,"Logins":{"Num":3,"0_Platform":"Linux","0_Times":[5]},"Custom":{"Num":-4},
            "Counters":{"Num":2147483647,"0_Name":"Print","0_Ct":1}})";
    ASSERT_TRUE(ParseJsonText(text.data(), text.data() + text.size(), doc));
    CQsUsageReport r = SampleReport();
    ASSERT_TRUE(r.FromJson(doc));
    ASSERT_EQ(r.logins.size(), 3u);
    EXPECT_EQ(r.logins[0].times, (std::vector<std::int32_t>{5}));
    EXPECT_EQ(r.logins[2].name, "");
    EXPECT_TRUE(r.logins[2].times.empty());
    EXPECT_TRUE(r.toolUses.empty());  // a missing section is an empty list
    EXPECT_TRUE(r.customValues.empty());
    // "Num" is believed only as far as the section has members.
    EXPECT_EQ(r.counters.size(), 3u);
    EXPECT_EQ(r.guid, SampleReport().guid);  // members that are missing keep the fields
}

TEST_F(UsageReportFileTest, NewReportWritesTheEmptyPlainDocument) {
    CQsUsageReport r;
    r.path = PathOf("UsageReport_1_2.rpt");
    ASSERT_TRUE(r.Save(false));
    const std::string text = CTempSettingsFolder::Read(r.path);
    for (size_t i = 0; (i = text.find('\n', i + 1)) != std::string::npos;) EXPECT_EQ(text[i - 1], '\r');
    Json::Value doc;
    ASSERT_TRUE(ParseJsonText(text.data(), text.data() + text.size(), doc));
    const Json::Value& report = doc["UsageReport"];
    EXPECT_EQ(doc.size(), 1u);
    EXPECT_EQ(report["VER"], 1);
    EXPECT_EQ(report["LastSend"], 0);
    EXPECT_EQ(report["Product"], 0);
    EXPECT_EQ(report["Guid"], "");
    for (const char* section : {"Logins", "ToolUses", "Custom", "Counters"}) {
        EXPECT_EQ(report[section].getMemberNames(), std::vector<std::string>{"Num"}) << section;
        EXPECT_EQ(report[section]["Num"], 0) << section;
    }
    EXPECT_EQ(report.size(), 8u);
}

TEST_F(UsageReportFileTest, BothFormsAndTheBufferReadBackTheSameReport) {
    const CQsUsageReport original = SampleReport();
    for (bool compressed : {true, false}) {
        CQsUsageReport saved = original;
        saved.path = PathOf(compressed ? "c.rpt" : "p.rpt");
        ASSERT_TRUE(saved.Save(compressed));
        CQsUsageReport loaded;
        loaded.path = saved.path;
        ASSERT_TRUE(loaded.Load()) << compressed;
        EXPECT_EQ(Document(loaded), Document(saved)) << compressed;
        EXPECT_EQ(loaded.lastSend, -86400);
        EXPECT_EQ(loaded.logins[1].name, "Größe ☃");
    }
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Folder())) {
        EXPECT_TRUE(entry.path().filename() == "c.rpt" || entry.path().filename() == "p.rpt") << entry.path();
    }

    std::vector<std::uint8_t> buffer;
    ASSERT_TRUE(original.ToBuffer(buffer));
    CQsUsageReport fromBuffer;
    ASSERT_TRUE(fromBuffer.FromBuffer(buffer.data(), buffer.size()));
    EXPECT_EQ(Document(fromBuffer), Document(original));
    // The buffer holds the bare report document, not the file's wrapper.
    Json::Value bare;
    ASSERT_EQ(DecompressJsonDocument(buffer.data() + 4, buffer.size() - 4, bare), 0);
    EXPECT_EQ(bare["VER"], 1);
    EXPECT_FALSE(bare.isMember("UsageReport"));
}

TEST_F(UsageReportFileTest, CompressedFileIsTheLengthAndTheDeflated16BitText) {
    CQsUsageReport r = SampleReport();
    r.path = PathOf("c.rpt");
    ASSERT_TRUE(r.Save(true));
    const std::string file = CTempSettingsFolder::Read(r.path);
    ASSERT_GE(file.size(), 4u);
    const std::uint32_t n = std::uint8_t(file[0]) | std::uint8_t(file[1]) << 8 | std::uint8_t(file[2]) << 16 |
                            std::uint32_t(std::uint8_t(file[3])) << 24;
    EXPECT_EQ(n + 4, file.size());
    const std::vector<std::uint8_t> plain =
        Inflate(reinterpret_cast<const std::uint8_t*>(file.data()) + 4, n);
    Json::Value doc(Json::objectValue);
    r.ToJson(doc["UsageReport"]);
    const std::string text = JsonToText(doc, false);  // ASCII: jsoncpp escapes other characters
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(Bytes(plain), Utf16WithZero(text));

    // A file made by hand in the same form reads as well.
    WriteFile(
        "hand.rpt",
        Compressed(Utf16WithZero(
            R"({"UsageReport":{"VER":1,"Guid":"{G}","Counters":{"Num":1,"0_Name":"Print","0_Ct":4}}})")));
    CQsUsageReport hand;
    hand.path = PathOf("hand.rpt");
    ASSERT_TRUE(hand.Load());
    EXPECT_EQ(hand.guid, "{G}");
    ASSERT_EQ(hand.counters.size(), 1u);
    EXPECT_EQ(hand.counters[0].count, 4);
}

TEST_F(UsageReportFileTest, DamagedFilesDoNotLoadAndChangeNothing) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string valid = Utf16WithZero(R"({"UsageReport":{"VER":1}})");
    const std::string payload = Bytes(Deflate(valid));
    std::string corrupt = payload;
    corrupt[corrupt.size() / 2] ^= 0x55;
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"version 2", R"({"UsageReport":{"VER":2,"Guid":"{X}"}})"},
        {"version as text", R"({"UsageReport":{"VER":"1"}})"},
        {"last send as text", R"({"UsageReport":{"LastSend":"0"}})"},
        {"last send beyond 32 bits", R"({"UsageReport":{"LastSend":4294967296}})"},
        {"negative product", R"({"UsageReport":{"Product":-1}})"},
        {"guid as number", R"({"UsageReport":{"Guid":5}})"},
        {"section as array", R"({"UsageReport":{"Logins":[]}})"},
        {"num as text", R"({"UsageReport":{"ToolUses":{"Num":"1"}}})"},
        {"num as fraction", R"({"UsageReport":{"ToolUses":{"Num":1.5}}})"},
        {"platform as number", R"({"UsageReport":{"Logins":{"Num":1,"0_Platform":1}}})"},
        {"times as text", R"({"UsageReport":{"Logins":{"Num":1,"0_Times":"1"}}})"},
        {"time as text", R"({"UsageReport":{"ToolUses":{"Num":1,"0_Times":[1,"2"]}}})"},
        {"time beyond 32 bits", R"({"UsageReport":{"ToolUses":{"Num":1,"0_Times":[2147483648]}}})"},
        {"dupes as number", R"({"UsageReport":{"Custom":{"Num":1,"0_Dupes":1}}})"},
        {"value as number", R"({"UsageReport":{"Custom":{"Num":1,"0_Vals":["a",1]}}})"},
        {"count as text", R"({"UsageReport":{"Counters":{"Num":1,"0_Ct":"3"}}})"},
        {"count as bool", R"({"UsageReport":{"Counters":{"Num":1,"0_Ct":true}}})"},
        {"report as number", R"({"UsageReport":5})"},
        {"report null", R"({"UsageReport":null})"},
        {"no report", R"({"Other":{}})"},
        {"document as array", R"([{"UsageReport":{}}])"},
        {"not json", "UsageReport"},
        {"empty", ""},
        {"deep nesting", deep},
        {"deep nesting inside", R"({"UsageReport":{"Guid":)" + deep + "}}"},
        {"deep nesting compressed", Compressed(Utf16WithZero(deep))},
        {"length one more", Prefixed(payload, std::uint32_t(payload.size() + 1))},
        {"length one less", Prefixed(payload, std::uint32_t(payload.size() - 1))},
        {"negative length", Prefixed(payload, 0xFFFFFFF0u)},
        {"zero length", Prefixed("", 0)},
        {"truncated stream", Prefixed(payload.substr(0, payload.size() - 6))},
        {"corrupt stream", Prefixed(corrupt)},
        {"bytes after the stream", Prefixed(payload + "xx")},
        {"inflates far beyond the limit", Compressed(std::string(16u << 20, '\0'))},
        {"odd byte count", Compressed(valid + "x")},
        {"no zero character", Compressed(valid.substr(0, valid.size() - 2))},
        {"lone surrogate", Compressed(std::string("{\0\0\xD8}\0\0\0", 8))},
        {"raw 8-bit text", Compressed(R"({"UsageReport":{"VER":1}})" + std::string(1, '\0'))},
    };
    for (const auto& c : cases) {
        WriteFile("bad.rpt", c.content);
        CQsUsageReport r = SampleReport();
        r.path = PathOf("bad.rpt");
        const std::string before = Document(r);
        EXPECT_FALSE(r.Load()) << c.what;
        EXPECT_EQ(Document(r), before) << c.what;
    }
}

TEST_F(UsageReportFileTest, PathsThatAreNotReportFilesDoNotLoad) {
    std::filesystem::create_directories(PathOf("folder.rpt"));
    ASSERT_EQ(mkfifo(PathOf("pipe.rpt").c_str(), 0600), 0);  // opening it must not wait for a writer
    WriteFile("huge.rpt", "{\"UsageReport\":{\"Guid\":\"" + std::string(kMaxReportTextBytes, 'x') + "\"}}");
    // A link, even to a good report: whoever placed it chose what is read.
    CQsUsageReport good = SampleReport();
    good.path = PathOf("good.rpt");
    ASSERT_TRUE(good.Save(true));
    std::filesystem::create_symlink(good.path, PathOf("link.rpt"));
    for (const char* name : {"missing.rpt", "folder.rpt", "pipe.rpt", "huge.rpt", "link.rpt"}) {
        CQsUsageReport r;
        r.path = PathOf(name);
        EXPECT_FALSE(r.Load()) << name;
    }
}

TEST_F(UsageReportFileTest, SaveReplacesTheFileOrFails) {
    CQsUsageReport r = SampleReport();
    r.path = PathOf("r.rpt");
    WriteFile("r.rpt", "old");
    ASSERT_TRUE(r.Save(true));
    CQsUsageReport loaded;
    loaded.path = r.path;
    EXPECT_TRUE(loaded.Load());

    // A new report is as open as any new file of the user; a rewrite keeps what the user made of it.
    for (const bool compressed : {true, false}) {
        const std::string name = compressed ? "new.rpt" : "new-plain.rpt";
        r.path = PathOf(name);
        {
            const CUmaskGuard mask(027);
            ASSERT_TRUE(r.Save(compressed));
        }
        EXPECT_EQ(ModeOf(r.path), 0640u) << name;
        ASSERT_EQ(::chmod(r.path.c_str(), 0604), 0);
        ASSERT_TRUE(r.Save(compressed));
        EXPECT_EQ(ModeOf(r.path), 0604u) << name;
    }

    WriteFile("file", "x");
    r.path = PathOf("file/r.rpt");  // its folder is a file
    EXPECT_FALSE(r.Save(false));
    EXPECT_FALSE(r.Save(true));
}

// A report a few sessions older than SampleReport, and one some months of use later.
CQsUsageReport GrownReport(int uses) {
    CQsUsageReport r = SampleReport();
    for (int i = 0; i < uses; ++i) {
        r.AddToolUse("Tool " + std::to_string(i % 40), 1700000000 + i);
        r.AddCustomValue(std::to_string(i), "Seen" + std::to_string(i % 7), true);
    }
    return r;
}

// What is in the folder besides the report: temporary files of a write that did not finish.
std::vector<std::string> OtherFiles(const std::string& folder, const std::string& report) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().filename() != report) names.push_back(e.path().filename().string());
    }
    return names;
}

TEST_F(UsageReportFileTest, FullDiskKeepsTheOldFileWhole) {
    for (const bool compressed : {true, false}) {
        CQsUsageReport old = SampleReport();
        old.path = PathOf("full.rpt");
        ASSERT_TRUE(old.Save(compressed));
        const std::string before = CTempSettingsFolder::Read(old.path);
        CQsUsageReport grown = GrownReport(2000);
        grown.path = old.path;
        bool saved = true;
        {
            const CDiskFullGuard full(before.size() + 64);
            saved = grown.Save(compressed);
        }
        EXPECT_FALSE(saved) << compressed;
        EXPECT_EQ(CTempSettingsFolder::Read(old.path), before) << compressed;
        EXPECT_EQ(OtherFiles(m_folder.Folder(), "full.rpt"), std::vector<std::string>{}) << compressed;
    }
}

// A writer killed at any point leaves the old report or the new one, whole, never a mix or a part.
TEST(UsageReportKillTest, WriterKilledAnywhereLeavesTheOldOrTheNewReport) {
    const std::string oldTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    setenv("TMPDIR", ScratchRoot().c_str(), 1);
    const CTempSettingsFolder folder;
    if (oldTmp.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", oldTmp.c_str(), 1);
    CQsUsageReport old = SampleReport();
    old.path = folder.Path("killed.rpt");
    CQsUsageReport grown = GrownReport(300);
    grown.path = old.path;
    const std::string oldDocument = Document(old), newDocument = Document(grown);
    std::mt19937 random(44);
    int killed = 0;
    const int runsPerForm = (KilledProcessRuns() + 1) / 2;  // the runs spread over both forms
    for (const bool compressed : {true, false}) {
        const auto save = [&] { return grown.Save(compressed); };
        ASSERT_TRUE(old.Save(compressed));
        const auto duration = TimeChildRun(save);
        std::uniform_int_distribution<long> delay(0, duration.count() * 3 / 2);
        for (int run = 0; run < runsPerForm; ++run) {
            ASSERT_TRUE(old.Save(compressed));
            const EChildEnd end = RunChildKilledAfter(save, std::chrono::microseconds(delay(random)));
            ASSERT_NE(end, EChildEnd::Failed) << run;
            killed += end == EChildEnd::Killed ? 1 : 0;
            CQsUsageReport loaded;
            loaded.path = old.path;
            ASSERT_TRUE(loaded.Load()) << run;
            const std::string document = Document(loaded);
            ASSERT_TRUE(document == oldDocument || document == newDocument) << run;
            // What a killed writer left beside the report is its own temporary file, never the report.
            for (const std::string& name : OtherFiles(folder.Folder(), "killed.rpt")) {
                ASSERT_EQ(name.rfind("killed.rpt.", 0), 0u) << name;
                std::filesystem::remove(folder.Path(name));
            }
        }
    }
    RecordProperty("runs", 2 * runsPerForm);
    RecordProperty("killed", killed);
}

TEST(UsageBufferTest, BufferWhoseLengthDoesNotFitIsRefused) {
    std::vector<std::uint8_t> buffer;
    ASSERT_TRUE(SampleReport().ToBuffer(buffer));
    CQsUsageReport r;
    EXPECT_FALSE(r.FromBuffer(buffer.data(), 3));
    EXPECT_FALSE(r.FromBuffer(buffer.data(), buffer.size() - 1));
    EXPECT_FALSE(r.FromBuffer(nullptr, 0));
    buffer.push_back(0);
    EXPECT_FALSE(r.FromBuffer(buffer.data(), buffer.size()));
    EXPECT_TRUE(r.logins.empty());
}

TEST(UsageJsonTest, MembersAreReadOnlyWithTheirType) {
    Json::Value v;
    SetJsonInt(v, "i", -3);
    SetJsonUInt(v, "u", 4000000000u);
    SetJsonBool(v, "b", true);
    SetJsonString(v, "s", "t");
    AppendJsonInts(v, "none", {});
    AppendJsonStrings(v, "list", {"a", "b"});
    EXPECT_FALSE(v.isMember("none"));

    std::int32_t i = 7;
    std::uint32_t u = 7;
    bool b = false;
    std::string s = "keep";
    std::vector<std::string> list{"old"};
    EXPECT_TRUE(GetJsonInt(v, "i", i));
    EXPECT_EQ(i, -3);
    EXPECT_FALSE(GetJsonInt(v, "u", i));  // beyond int
    EXPECT_FALSE(GetJsonInt(v, "s", i));
    EXPECT_FALSE(GetJsonInt(v, "b", i));
    EXPECT_EQ(i, -3);
    EXPECT_FALSE(GetJsonUInt(v, "i", u));
    EXPECT_TRUE(GetJsonUInt(v, "u", u));
    EXPECT_EQ(u, 4000000000u);
    EXPECT_FALSE(GetJsonBool(v, "i", b));
    EXPECT_FALSE(GetJsonString(v, "i", s));
    EXPECT_EQ(s, "keep");
    EXPECT_FALSE(GetJsonStringArray(v, "s", list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(GetJsonStringArray(v, "list", list));
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
    // A value that is not an object has no members (jsoncpp would throw on the look-up).
    const Json::Value array(Json::arrayValue);
    EXPECT_FALSE(GetJsonString(array, "s", s));
    EXPECT_EQ(ReadJsonInt(Json::Value(5), "i", i), EJsonMember::Missing);
}

TEST(UsageTextTest, FormatTextTakesAnyLength) {
    const std::string longText(10000, 'x');
    EXPECT_EQ(FormatText("%d_%s", 12, "Times"), "12_Times");
    EXPECT_EQ(FormatText("%s|%s", longText.c_str(), "end"), longText + "|end");
}
