/*
 * Checks CRegistryFile and CRegistry, which keep registry-style keys of named string, 32-bit
 * number and binary values in a JSON settings file whose key and value names ignore case. Each
 * test works in a CTempSettingsFolder and reads the file both through the store and as raw text.
 * Files the tests write are opened with true as the second constructor argument; with false, as
 * for the machine file, writes are refused. The tests require that a write rereads the file and
 * merges in what others wrote, keeps comments, layout, mode, links and values it cannot read, and
 * replaces the file whole or not at all. Damaged, oversized or non-regular files read as empty and
 * are never written.
 */
#include "platform/registry/registry_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fault_injection.h"
#include "tests/support/file_modes.h"
#include "tests/support/temp_settings.h"

namespace {

// Nothing in this program may reach the settings of the user who runs it.
const CPrivateSettingsEnvironment g_privateSettings;

const char kKey[] = "Software\\Maker\\Product\\3.0\\CAD";

TEST(RegistryStore, ValuesSurviveAWriteAndAFreshRead) {
    CTempSettingsFolder tmp;
    const std::string path = tmp.Path("sub/folder/user.json");  // folders are created on write
    // The values cover an empty string, text with quotes, backslashes and non-ASCII UTF-8 that
    // JSON must escape, the 32-bit number limits, and empty and full-range binary.
    const SRegValue values[] = {
        SRegValue::FromString(""),
        SRegValue::FromString("C:\\Data \"quoted\" \xc3\xa9t\xc3\xa9 \xe2\x82\xac"),
        SRegValue::FromNumber(0),
        SRegValue::FromNumber(0xFFFFFFFFu),
        SRegValue::FromBinary({}),
        SRegValue::FromBinary({0x00, 0x7f, 0x80, 0xff}),
    };
    CRegistryFile writer(path, true);
    for (size_t i = 0; i < std::size(values); ++i)
        ASSERT_TRUE(writer.SetValue(kKey, "v" + std::to_string(i), values[i])) << i;

    CRegistryFile reader(path, false);
    EXPECT_FALSE(reader.IsDamaged());
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(reader.Query(kKey, "v" + std::to_string(i)), values[i]) << i;
        // The writer answers from what it wrote just as a fresh reader does.
        EXPECT_EQ(writer.Query(kKey, "v" + std::to_string(i)), values[i]) << i;
    }
    // Overwriting changes the type too, and only the one value.
    ASSERT_TRUE(writer.SetValue(kKey, "V2", SRegValue::FromString("now text")));
    CRegistryFile again(path, false);
    EXPECT_EQ(again.Query(kKey, "v2"), SRegValue::FromString("now text"));
    EXPECT_EQ(again.Query(kKey, "v3"), values[3]);
    // The rename left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path("sub/folder")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(RegistryStore, HandWrittenFilesReadByKind) {
    struct Case {
        const char* json;  // the value of "x" under kKey
        std::optional<SRegValue> expected;
    };
    const Case cases[] = {
        {"\"/srv/data\"", SRegValue::FromString("/srv/data")},
        {"7", SRegValue::FromNumber(7)},
        {"4294967295", SRegValue::FromNumber(0xFFFFFFFFu)},
        {"-1", SRegValue::FromNumber(0xFFFFFFFFu)},
        {"-2147483648", SRegValue::FromNumber(0x80000000u)},
        {"4294967296", std::nullopt},
        {"-2147483649", std::nullopt},
        {"1.5", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
        {"{\"binary\": \"0A0b\"}", SRegValue::FromBinary({0x0a, 0x0b})},
        {"{\"binary\": \"0a0\"}", std::nullopt},
        {"{\"binary\": \"zz\"}", std::nullopt},
        {"{\"binary\": \"00\", \"extra\": 1}", std::nullopt},
    };
    CTempSettingsFolder tmp;
    for (const Case& c : cases) {
        const std::string path = tmp.Path("machine.json");
        CTempSettingsFolder::Write(
            path,
            std::string("{ \"software\\\\maker\\\\PRODUCT\\\\3.0\\\\cad\": { \"X\": ") + c.json + " } }");
        CRegistryFile file(path, false);
        EXPECT_FALSE(file.IsDamaged()) << c.json;
        EXPECT_TRUE(file.HasKey(kKey)) << c.json;  // key and value names ignore case
        EXPECT_EQ(file.Query(kKey, "x"), c.expected) << c.json;
        EXPECT_EQ(file.Query(kKey, "y"), std::nullopt);
        EXPECT_EQ(file.Query("Software\\Other", "x"), std::nullopt);
    }
}

TEST(RegistryStore, DamagedFileReadsEmptyAndIsNeverOverwritten) {
    const char* damaged[] = {"{",
                             "[]",
                             "\"text\"",
                             "{\"k\": 3}",
                             "{\"k\": {\"a\": 1}} x",
                             "{\"k\": {\"a\": 1},}",
                             "{\"k\": {}, \"k\": {}}",
                             "\xff\xfe{"};
    CTempSettingsFolder tmp;
    std::vector<std::string> texts(std::begin(damaged), std::end(damaged));
    // A comma before "}" after a member with an empty name (the JSON reader lets it through), at any depth.
    texts.insert(texts.end(),
                 {"{\"\": {\"a\": 1},}", "{\"k\": {\"\": 1,}}", "{\"k\": {\"a\": [{\"\": 1 ,\n}]}}"});
    // Nesting deep enough that the JSON reader gives up by throwing.
    texts.push_back(std::string(1001, '['));
    std::string nested = "{\"k\": {\"a\": ";
    for (int i = 0; i < 2000; ++i) nested += "{\"x\": ";
    texts.push_back(nested);
    for (const std::string& text : texts) {
        const std::string path = tmp.Path("user.json");
        CTempSettingsFolder::Write(path, text);
        // Even opened for writing, a damaged file refuses SetValue and CreateKey, and its bytes
        // stay as they were.
        CRegistryFile file(path, true);
        EXPECT_TRUE(file.IsDamaged()) << text;
        EXPECT_FALSE(file.Problem().empty()) << text;
        EXPECT_FALSE(file.HasKey("k")) << text;
        EXPECT_FALSE(file.SetValue("k", "a", SRegValue::FromNumber(2))) << text;
        EXPECT_FALSE(file.CreateKey("k")) << text;
        EXPECT_EQ(CTempSettingsFolder::Read(path), text);
    }
}

// Comments stay through writes, a comma inside one included, and the file reads back after every write.
TEST(RegistryStore, CommentsStayThroughWrites) {
    const struct {
        const char* text;
        const char* comment;
    } cases[] = {
        {"{ // nothing yet\n}", "// nothing yet\n"},
        {"{\"k\": {\"a\": 1 /* , */}}", "/* , */"},
        {"{\"k\": {} /**/, \"\": {\"\": 2 // last, after a comma\r\n} /**/}", "// last, after a comma\r\n"},
    };
    CTempSettingsFolder tmp;
    for (const auto& c : cases) {
        const std::string path = tmp.Path("user.json");
        CTempSettingsFolder::Write(path, c.text);
        CRegistryFile file(path, true);
        EXPECT_FALSE(file.IsDamaged()) << c.text;
        // One write goes to an existing key and one adds a new key, so both kinds of edit must
        // keep the comment.
        ASSERT_TRUE(file.SetValue("k", "b", SRegValue::FromNumber(5))) << c.text;
        ASSERT_TRUE(file.SetValue("n", "v", SRegValue::FromNumber(6))) << c.text;
        const std::string after = CTempSettingsFolder::Read(path);
        CRegistryFile reader(path, false);
        EXPECT_FALSE(reader.IsDamaged()) << after;
        EXPECT_EQ(reader.Query("k", "b"), SRegValue::FromNumber(5)) << after;
        EXPECT_EQ(reader.Query("n", "v"), SRegValue::FromNumber(6)) << after;
        EXPECT_NE(after.find(c.comment), std::string::npos) << after;
    }
}

// Only regular files of bounded size are read, without blocking: a FIFO, a folder, a device or an
// endless file in the settings file's place is damaged, read as empty and never written.
TEST(RegistryStore, OnlyBoundedRegularFilesAreRead) {
    CTempSettingsFolder tmp;
    ASSERT_EQ(::mkfifo(tmp.Path("fifo.json").c_str(), 0600), 0);
    std::filesystem::create_directories(tmp.Path("folder.json"));
    // /dev/zero behind a link reads without end, so only a size bound stops the read.
    std::filesystem::create_symlink("/dev/zero", tmp.Path("zero.json"));
    CTempSettingsFolder::Write(tmp.Path("huge.json"), "{\"k\": {}}" + std::string(5 * 1024 * 1024, ' '));
    for (const char* name : {"fifo.json", "folder.json", "zero.json", "huge.json"}) {
        CRegistryFile file(tmp.Path(name), true);
        EXPECT_TRUE(file.IsDamaged()) << name;
        EXPECT_FALSE(file.Problem().empty()) << name;
        EXPECT_FALSE(file.HasKey("k")) << name;
        EXPECT_FALSE(file.SetValue("k", "a", SRegValue::FromNumber(1))) << name;
    }
    // The 9-byte object plus 5 MiB of spaces is unchanged: the refused write left the file alone.
    EXPECT_EQ(std::filesystem::file_size(tmp.Path("huge.json")), 9 + 5 * 1024 * 1024u);
}

TEST(RegistryStore, MissingOrBlankFileIsEmptyNotDamaged) {
    CTempSettingsFolder tmp;
    for (const char* text : {"", " \n\t"}) {
        CTempSettingsFolder::Write(tmp.Path("blank.json"), text);
        CRegistryFile blank(tmp.Path("blank.json"), true);
        EXPECT_FALSE(blank.IsDamaged());
        // An empty or whitespace-only file counts as no content, and a key created there reads
        // back in a fresh file.
        EXPECT_TRUE(blank.CreateKey(kKey));
        EXPECT_TRUE(CRegistryFile(tmp.Path("blank.json"), false).HasKey(kKey));
    }
    CRegistryFile missing(tmp.Path("none.json"), false);
    EXPECT_FALSE(missing.IsDamaged());
    EXPECT_FALSE(missing.HasKey(kKey));
}

TEST(RegistryStore, MachineScopeIsNeverWritten) {
    CTempSettingsFolder tmp;
    const std::string text = "{\"k\": {\"a\": 1}}";
    CTempSettingsFolder::Write(tmp.MachinePath(), text);
    CRegistryFile machine(tmp.MachinePath(), false);
    EXPECT_FALSE(machine.SetValue("k", "a", SRegValue::FromNumber(2)));
    EXPECT_FALSE(machine.CreateKey("new"));
    EXPECT_EQ(CTempSettingsFolder::Read(tmp.MachinePath()), text);
    EXPECT_EQ(machine.Query("k", "a"), SRegValue::FromNumber(1));

    // A user scope that names the same file, even by another path, is read-only as well.
    std::filesystem::create_symlink(tmp.MachinePath(), tmp.Path("link.json"));
    // The same file by its path, by a symlink and by a path with "/./" in it: each counts as the
    // machine file.
    for (const std::string& userPath :
         {tmp.MachinePath(), tmp.Path("link.json"), tmp.Folder() + "/./machine.json"}) {
        CRegistry registry(tmp.MachinePath(), userPath);
        EXPECT_FALSE(registry.User().SetValue("k", "a", SRegValue::FromNumber(2))) << userPath;
        EXPECT_EQ(registry.User().Query("k", "a"), SRegValue::FromNumber(1)) << userPath;
        EXPECT_EQ(CTempSettingsFolder::Read(tmp.MachinePath()), text) << userPath;
    }
}

TEST(RegistryStore, WriteKeepsValuesAnotherCopyWroteMeanwhile) {
    CTempSettingsFolder tmp;
    CRegistryFile first(tmp.UserPath(), true), second(tmp.UserPath(), true);
    ASSERT_TRUE(first.SetValue(kKey, "a", SRegValue::FromNumber(1)));
    // second read the file before first wrote "a", so its write must merge "a" in rather than
    // write its stale view. first's next write must likewise keep "b".
    ASSERT_TRUE(second.SetValue(kKey, "b", SRegValue::FromNumber(2)));  // second had read nothing yet
    ASSERT_TRUE(first.SetValue(kKey, "c", SRegValue::FromNumber(3)));
    CRegistryFile reader(tmp.UserPath(), false);
    EXPECT_EQ(reader.Query(kKey, "a"), SRegValue::FromNumber(1));
    EXPECT_EQ(reader.Query(kKey, "b"), SRegValue::FromNumber(2));
    EXPECT_EQ(reader.Query(kKey, "c"), SRegValue::FromNumber(3));
}

TEST(RegistryStore, WritingThroughALinkKeepsTheLink) {
    CTempSettingsFolder tmp;
    CTempSettingsFolder::Write(tmp.Path("real/settings.json"), "{}");
    std::filesystem::create_symlink(tmp.Path("real/settings.json"), tmp.Path("link.json"));
    CRegistryFile file(tmp.Path("link.json"), true);
    ASSERT_TRUE(file.SetValue("k", "a", SRegValue::FromString("x")));
    // The link stays a link and the value lands in its target.
    EXPECT_TRUE(std::filesystem::is_symlink(tmp.Path("link.json")));
    EXPECT_EQ(CRegistryFile(tmp.Path("real/settings.json"), false).Query("k", "a"),
              SRegValue::FromString("x"));
}

TEST(RegistryStore, UnwritableFolderFailsCleanly) {
    CTempSettingsFolder tmp;
    CTempSettingsFolder::Write(tmp.Path("a-file"), "x");  // a folder that is a file stops even root
    CRegistryFile file(tmp.Path("a-file/settings.json"), true);
    // The write has to create a folder where a file already stands, so it fails.
    EXPECT_FALSE(file.SetValue("k", "a", SRegValue::FromNumber(1)));
    EXPECT_FALSE(file.Problem().empty());
    EXPECT_FALSE(file.HasKey("k"));  // what failed to be written does not read as written
    EXPECT_EQ(CTempSettingsFolder::Read(tmp.Path("a-file")), "x");
}

TEST(RegistryStore, FullDiskKeepsTheOldFileWhole) {
    CTempSettingsFolder tmp;
    const std::string path = tmp.Path("user/settings.json");
    CRegistryFile file(path, true);
    ASSERT_TRUE(file.SetValue(kKey, "DataPath", SRegValue::FromString("/srv/data")));
    const std::string before = CTempSettingsFolder::Read(path);
    bool written = true;
    {
        // The guard's room is the old file's size plus 16 bytes, while the new value alone is 4096
        // characters.
        const CDiskFullGuard full(before.size() + 16);
        written = file.SetValue(kKey, "Notes", SRegValue::FromString(std::string(4096, 'n')));
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(file.Problem().empty());
    EXPECT_EQ(CTempSettingsFolder::Read(path), before);
    EXPECT_EQ(CRegistryFile(path, false).Query(kKey, "DataPath"), SRegValue::FromString("/srv/data"));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tmp.Path("user")))
        names.push_back(e.path().filename().string());
    // No temporary file is left beside the settings file.
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
    // Once there is room again, the write goes through.
    EXPECT_TRUE(file.SetValue(kKey, "Notes", SRegValue::FromString("short")));
}

TEST(RegistryStore, SettingsPathsComeFromTheEnvironment) {
    struct Case {
        const char* machine;
        const char* user;
        const char* xdg;
        const char* home;
        const char* expectedMachine;
        const char* expectedUser;
    };
    const Case cases[] = {
        {"/m.json", "/u.json", "/x", "/h", "/m.json", "/u.json"},
        {nullptr, nullptr, "/x", "/h", "/etc/hangrel/settings.json", "/x/hangrel/settings.json"},
        {"", "", nullptr, "/h", "/etc/hangrel/settings.json", "/h/.config/hangrel/settings.json"},
        {nullptr, nullptr, "", "/h", "/etc/hangrel/settings.json", "/h/.config/hangrel/settings.json"},
        {nullptr, nullptr, "relative", "/h", "/etc/hangrel/settings.json",
         "/h/.config/hangrel/settings.json"},
        {nullptr, nullptr, nullptr, nullptr, "/etc/hangrel/settings.json", ""},
    };
    const char* names[] = {"HANGREL_MACHINE_SETTINGS", "HANGREL_USER_SETTINGS", "XDG_CONFIG_HOME", "HOME"};
    // The four variables are saved before the cases and restored after them, so later tests see
    // the environment as it was.
    std::optional<std::string> saved[4];
    for (int i = 0; i < 4; ++i)
        if (const char* v = getenv(names[i])) saved[i] = v;
    for (const Case& c : cases) {
        const char* values[] = {c.machine, c.user, c.xdg, c.home};
        for (int i = 0; i < 4; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
        EXPECT_EQ(MachineSettingsPath(), c.expectedMachine);
        EXPECT_EQ(UserSettingsPath(), c.expectedUser);
    }
    for (int i = 0; i < 4; ++i) saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
}

// A write changes only the text of the value it sets: values this store cannot read (a text that is not
// UTF-8, a number past 32 bits, a fraction, an array) and the file's layout stay byte for byte.
TEST(RegistryStore, WriteKeepsEveryOtherByte) {
    const std::string before =
        "{ \"k\": {\"odd\": \"a\xff\", \"big\": 12345678901234567890, \"f\" : 1.50, \"l\": [1,2]},\n"
        "  \"e\": {} }";
    const struct {
        const char* key;
        const char* name;
        SRegValue value;
        std::string after;
    } cases[] = {
        {"K", "NEW", SRegValue::FromNumber(5),
         "{ \"k\": {\"odd\": \"a\xff\", \"big\": 12345678901234567890, \"f\" : 1.50, \"l\": [1,2],\n"
         "    \"NEW\": 5},\n  \"e\": {} }"},
        {"k", "F", SRegValue::FromString("x"),
         "{ \"k\": {\"odd\": \"a\xff\", \"big\": 12345678901234567890, \"f\" : \"x\", \"l\": [1,2]},\n"
         "  \"e\": {} }"},
        {"e", "b", SRegValue::FromBinary({0xab}),
         "{ \"k\": {\"odd\": \"a\xff\", \"big\": 12345678901234567890, \"f\" : 1.50, \"l\": [1,2]},\n"
         "  \"e\": {\n    \"b\": {\"binary\":\"ab\"}\n  } }"},
        {"n", "v", SRegValue::FromString("\xc3\xa9"),
         "{ \"k\": {\"odd\": \"a\xff\", \"big\": 12345678901234567890, \"f\" : 1.50, \"l\": [1,2]},\n"
         "  \"e\": {},\n  \"n\": {\n    \"v\": \"\\u00e9\"\n  } }"},
    };
    CTempSettingsFolder tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "\\" + c.name);
        const std::string path = tmp.Path("user.json");
        CTempSettingsFolder::Write(path, before);
        CRegistryFile file(path, true);
        ASSERT_TRUE(file.SetValue(c.key, c.name, c.value)) << file.Problem();
        EXPECT_EQ(CTempSettingsFolder::Read(path), c.after);
        EXPECT_EQ(CRegistryFile(path, false).Query(c.key, c.name), c.value);
        EXPECT_TRUE(file.CreateKey("E"));  // present already: nothing written
        EXPECT_EQ(CTempSettingsFolder::Read(path), c.after);
    }
}

// What the store could not give back unchanged is refused with a clear problem, and nothing is written.
TEST(RegistryStore, ValuesThatCannotBeHeldFaithfullyAreRefused) {
    CTempSettingsFolder tmp;
    const std::string path = tmp.Path("user.json");
    const std::string before = "{\"k\": {\"a\": 1}}";
    CTempSettingsFolder::Write(path, before);
    CRegistryFile file(path, true);
    EXPECT_FALSE(file.SetValue("k", "a", SRegValue::FromString("bad \xff text")));
    EXPECT_NE(file.Problem().find("UTF-8"), std::string::npos) << file.Problem();
    // Bytes that are not valid UTF-8 are refused in a value name, in a key and in a new key's name
    // as well.
    EXPECT_FALSE(file.SetValue("k", "\xc0\xaf", SRegValue::FromNumber(1)));
    EXPECT_FALSE(file.SetValue("k\xed\xa0\x80", "a", SRegValue::FromNumber(1)));
    EXPECT_FALSE(file.CreateKey("\xf4\x90\x80\x80"));
    EXPECT_EQ(CTempSettingsFolder::Read(path), before);
    // A valid four-byte UTF-8 sequence is accepted, so the check is on validity and not on plain
    // ASCII.
    EXPECT_TRUE(file.SetValue("k", "a", SRegValue::FromString("ok \xf0\x9f\x9a\x80")));
}

// No write makes a file that the next read would refuse as too large: 50 bytes under the limit, a value
// that passes it is refused, the file keeps every byte and value it had, and Problem() says why; a write
// that ends exactly at the limit is kept and reads back.
TEST(RegistryStore, AWritePastTheReadLimitIsRefused) {
    CTempSettingsFolder tmp;
    const std::string path = tmp.Path("user.json");
    const std::string head = "{\"k\": {\"consent\": 1, \"pad\": \"";
    const std::string tail = "\"}}";
    const std::string before =
        head + std::string(kMaxSettingsFileBytes - 50 - head.size() - tail.size(), 'x') + tail;
    CTempSettingsFolder::Write(path, before);
    CRegistryFile file(path, true);
    ASSERT_FALSE(file.IsDamaged());
    // The new member adds its name, quotes, separators and text: 51 bytes and more pass the limit.
    const std::string member = ",\n    \"a\": \"\"";
    // The member is 13 bytes long, so room is 37. A 38-character value ends one byte past the
    // limit, and a 37-character one lands on it exactly.
    const std::size_t room = 50 - member.size();
    EXPECT_FALSE(file.SetValue("k", "a", SRegValue::FromString(std::string(room + 1, 'y'))));
    EXPECT_NE(file.Problem().find(std::to_string(kMaxSettingsFileBytes)), std::string::npos)
        << file.Problem();
    // A key with a 60-character name would pass the limit on its name alone, so it is refused too.
    EXPECT_FALSE(file.CreateKey(std::string(60, 'n')));
    EXPECT_EQ(CTempSettingsFolder::Read(path), before);
    CRegistryFile reread(path, false);
    ASSERT_FALSE(reread.IsDamaged());
    EXPECT_EQ(reread.Query("k", "consent"), SRegValue::FromNumber(1));

    EXPECT_TRUE(file.SetValue("k", "a", SRegValue::FromString(std::string(room, 'y'))));
    EXPECT_EQ(std::filesystem::file_size(path), kMaxSettingsFileBytes);
    CRegistryFile full(path, false);
    ASSERT_FALSE(full.IsDamaged());
    EXPECT_EQ(full.Query("k", "a"), SRegValue::FromString(std::string(room, 'y')));
    EXPECT_EQ(full.Query("k", "consent"), SRegValue::FromNumber(1));
}

// A new settings file is as open as any new file of the user (the umask says), not private.
TEST(RegistryStore, NewFileTakesTheUmask) {
    for (const mode_t mask : {022, 077}) {
        CTempSettingsFolder tmp;
        {
            const CUmaskGuard guard(mask);
            CRegistryFile file(tmp.UserPath(), true);
            ASSERT_TRUE(file.SetValue("k", "a", SRegValue::FromNumber(1)));
        }
        // New files come out as 0644 under umask 022 and 0600 under 077.
        EXPECT_EQ(ModeOf(tmp.UserPath()), 0666u & ~mask) << mask;
    }
}

// A write keeps the file's mode and its hard links.
TEST(RegistryStore, WriteKeepsModeAndHardLinks) {
    CTempSettingsFolder tmp;
    const std::string path = tmp.Path("user.json");
    CTempSettingsFolder::Write(path, "{}");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Under umask 077 a new file would get 0600, so the 0640 checked below can only come from the
    // old file's mode.
    const mode_t savedMask = ::umask(077);
    CRegistryFile file(path, true);
    EXPECT_TRUE(file.SetValue("k", "a", SRegValue::FromNumber(1)));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    std::filesystem::create_hard_link(path, tmp.Path("other-name.json"));
    EXPECT_TRUE(file.SetValue("k", "b", SRegValue::FromNumber(2)));
    ::umask(savedMask);
    // The link count stays 2 and the other name sees "b", which holds only if the write changes
    // the existing file instead of renaming a new one over this name.
    EXPECT_EQ(std::filesystem::hard_link_count(path), 2u);
    EXPECT_EQ(CRegistryFile(tmp.Path("other-name.json"), false).Query("k", "b"), SRegValue::FromNumber(2));
    EXPECT_EQ(CRegistryFile(tmp.Path("other-name.json"), false).Query("k", "a"), SRegValue::FromNumber(1));
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The two names and nothing else: no temporary file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Folder()),
                            std::filesystem::directory_iterator()),
              2);
}

// Running copies that write at once keep each other's values.
TEST(RegistryStore, ConcurrentWritersLoseNothing) {
    CTempSettingsFolder tmp;
    const std::string path = tmp.UserPath();
    constexpr int kWriters = 4;
    constexpr int kValues = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CRegistryFile file(path, true);
            bool ok = true;
            for (int i = 0; i < kValues; ++i)
                ok = file.SetValue(kKey, "w" + std::to_string(w) + "-" + std::to_string(i),
                                   SRegValue::FromNumber(static_cast<uint32_t>(i))) &&
                     ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CRegistryFile reader(path, false);
    int kept = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i)
            kept += reader.Query(kKey, "w" + std::to_string(w) + "-" + std::to_string(i)) ==
                    SRegValue::FromNumber(static_cast<uint32_t>(i));
    // All 4 × 40 = 160 values must survive the writes that ran at the same time.
    EXPECT_EQ(kept, kWriters * kValues);
}

}  // namespace
