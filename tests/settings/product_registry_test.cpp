#include "settings/product_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_settings.h"

namespace {

const CPrivateSettingsEnvironment g_privateSettings;

const char kProductKeyJson[] = "Software\\\\Quilbrek Solutions\\\\Hangrel\\\\3.0\\\\CAD";

// A machine settings file holding the given members under the product key.
std::string MachineFile(const std::string& members) {
    return std::string("{ \"") + kProductKeyJson + "\": { " + members + " } }";
}

TEST(ProductRegistry, ProductKeyIsStable) {
    const std::string key = "Software\\Quilbrek Solutions\\Hangrel\\3.0\\CAD";
    EXPECT_EQ(GetProductRegistryKey(), key);
    // Every caller gets a copy of the key: one that changes or empties its text leaves the key the next
    // caller gets (and the settings files are read under) as it was.
    GetProductRegistryKey() += "\\Other";
    GetProductRegistryKey().clear();
    EXPECT_EQ(GetProductRegistryKey(), key);
}

TEST(ProductRegistry, FoldersFromMachineValues) {
    const std::string longPath = "/" + std::string(197, 'd');  // 198 characters and the zero: fits
    struct Case {
        const char* label;
        std::string machine;  // file content; empty: no file
        int dataResult, sharedResult;
        std::string data, library, help, upgrade;
    };
    const Case cases[] = {
        {"both", MachineFile("\"DataPath\": \"/srv/hangrel\", \"SharedPath\": \"/mnt/shared\""), 0, 0,
         "/srv/hangrel", "/srv/hangrel/QOD/", "/srv/hangrel/Help", "/mnt/shared/Library Upgrades/"},
        {"trailing slashes", MachineFile("\"DataPath\": \"/srv/h//\", \"SharedPath\": \"/s/\""), 0, 0,
         "/srv/h", "/srv/h/QOD/", "/srv/h/Help", "/s/Library Upgrades/"},
        {"root", MachineFile("\"DataPath\": \"/\""), 0, -2, "/", "/QOD/", "/Help", ""},
        {"no DataPath", MachineFile("\"SharedPath\": \"/s\""), -2, 0, "", "", "", "/s/Library Upgrades/"},
        {"empty DataPath", MachineFile("\"DataPath\": \"\""), 0, -2, "", "", "", ""},
        {"numbers", MachineFile("\"DataPath\": 3, \"SharedPath\": 4"), -1, -1, "", "", "", ""},
        {"binary", MachineFile("\"DataPath\": {\"binary\": \"2f\"}"), -1, -2, "", "", "", ""},
        {"longest path", MachineFile("\"DataPath\": \"" + longPath + "\""), 0, -2, longPath,
         longPath + "/QOD/", longPath + "/Help", ""},
        {"too long", MachineFile("\"DataPath\": \"" + longPath + "x\""), -2, -2, "", "", "", ""},
        {"other key only", "{\"Software\\\\Other\": {\"DataPath\": \"/x\"}}", -2, -2, "", "", "", ""},
        {"no file", "", -2, -2, "", "", "", ""},
        {"damaged", "{\"DataPath\": ", -2, -2, "", "", "", ""},
    };
    for (const Case& c : cases) {
        CTempSettingsFolder tmp;
        if (!c.machine.empty()) CTempSettingsFolder::Write(tmp.MachinePath(), c.machine);
        CRegistry registry(tmp.MachinePath(), tmp.UserPath());
        CProductSettings settings(registry);
        std::string folder = "unchanged";
        EXPECT_EQ(settings.GetFolderSetting(kDataPathSetting, folder), c.dataResult) << c.label;
        EXPECT_EQ(settings.GetFolderSetting(kSharedPathSetting, folder), c.sharedResult) << c.label;
        EXPECT_EQ(settings.GetDataFolder(), c.data) << c.label;
        EXPECT_EQ(settings.GetLibraryFolder(), c.library) << c.label;
        EXPECT_EQ(settings.GetHelpFolder(), c.help) << c.label;
        EXPECT_EQ(settings.GetLibraryUpgradeFolder(), c.upgrade) << c.label;
        if (!c.machine.empty()) {
            EXPECT_EQ(CTempSettingsFolder::Read(tmp.MachinePath()), c.machine) << c.label;
        }
    }
}

TEST(ProductRegistry, FolderIsKeptOnceRead) {
    CTempSettingsFolder tmp;
    CTempSettingsFolder::Write(tmp.MachinePath(), MachineFile("\"DataPath\": \"/first\""));
    CRegistry registry(tmp.MachinePath(), tmp.UserPath());
    CProductSettings settings(registry);
    EXPECT_EQ(settings.GetDataFolder(), "/first");
    CTempSettingsFolder::Write(tmp.MachinePath(), MachineFile("\"DataPath\": \"/second\""));
    EXPECT_EQ(settings.GetDataFolder(), "/first");
}

TEST(ProductRegistry, OpeningCreatesTheUserKeyOnlyAfterTheMachineKey) {
    CTempSettingsFolder tmp;
    CTempSettingsFolder::Write(tmp.MachinePath(), MachineFile(""));
    CRegistry registry(tmp.MachinePath(), tmp.UserPath());
    CProductSettings settings(registry);
    EXPECT_EQ(settings.OpenProductKeys(), 0);
    EXPECT_TRUE(CRegistryFile(tmp.UserPath(), false).HasKey(GetProductRegistryKey()));
    EXPECT_EQ(settings.OpenProductKeys(), 0);

    // Without a machine key the answer comes before the user key is touched: it is not created.
    CTempSettingsFolder other;
    CRegistry noMachine(other.MachinePath(), other.UserPath());
    CProductSettings noMachineSettings(noMachine);
    EXPECT_EQ(noMachineSettings.OpenProductKeys(), -1);
    EXPECT_FALSE(CRegistryFile(other.UserPath(), false).HasKey(GetProductRegistryKey()));
}

TEST(ProductRegistry, MachineValuesStayReadableWhenTheUserScopeIsNot) {
    struct Case {
        const char* label;
        std::string userPath;
        const char* userContent;  // written there first unless null
    };
    CTempSettingsFolder tmp;
    CTempSettingsFolder::Write(tmp.Path("a-file"), "x");
    const Case cases[] = {
        {"folder is a file", tmp.Path("a-file/settings.json"), nullptr},
        {"damaged user file", tmp.Path("damaged.json"), "{ not json"},
        {"same as machine", tmp.MachinePath(), nullptr},
        {"no location", "", nullptr},
    };
    const std::string machine = MachineFile("\"DataPath\": \"/srv/hangrel\"");
    CTempSettingsFolder::Write(tmp.MachinePath(), machine);
    for (const Case& c : cases) {
        if (c.userContent) CTempSettingsFolder::Write(c.userPath, c.userContent);
        CRegistry registry(tmp.MachinePath(), c.userPath);
        CProductSettings settings(registry);
        EXPECT_EQ(settings.OpenProductKeys(), -1) << c.label;
        EXPECT_EQ(settings.GetLibraryFolder(), "/srv/hangrel/QOD/") << c.label;
        SRegValue value;
        EXPECT_EQ(settings.ReadRegistryValue(kDataPathSetting, value), 0) << c.label;
        EXPECT_EQ(value, SRegValue::FromString("/srv/hangrel")) << c.label;
        if (c.userContent) {
            EXPECT_EQ(CTempSettingsFolder::Read(c.userPath), c.userContent) << c.label;
        }
        EXPECT_EQ(CTempSettingsFolder::Read(tmp.MachinePath()), machine) << c.label;
    }
}

TEST(ProductRegistry, UnnamedSettingIndexesReadNothing) {
    CTempSettingsFolder tmp;
    CTempSettingsFolder::Write(tmp.MachinePath(), MachineFile("\"DataPath\": \"/d\""));
    CRegistry registry(tmp.MachinePath(), tmp.UserPath());
    CProductSettings settings(registry);
    SRegValue value = SRegValue::FromNumber(9);
    for (int index : {-1, 0, 5, 1000, 1001}) {
        EXPECT_EQ(settings.ReadRegistryValue(index, value), -1) << index;
        EXPECT_EQ(value, SRegValue::FromNumber(9)) << index;
    }
}

TEST(ProductRegistry, LibraryKeyFromMachineOrDefault) {
    const std::string builtIn = "pQw7#Lm2^Zr9Tx4!Vb6Nc8Hd3";
    struct Case {
        std::string machine;
        std::string expected;
    };
    const Case cases[] = {
        {MachineFile("\"LibraryKey\": \"site key\""), "site key"},
        {MachineFile("\"LibraryKey\": \"\""), ""},
        {MachineFile(""), builtIn},
        {MachineFile("\"LibraryKey\": 12"), builtIn},
        {"", builtIn},
        {"{ damaged", builtIn},
    };
    for (const Case& c : cases) {
        CTempSettingsFolder tmp;
        if (!c.machine.empty()) CTempSettingsFolder::Write(tmp.MachinePath(), c.machine);
        CRegistry registry(tmp.MachinePath(), tmp.UserPath());
        EXPECT_EQ(CProductSettings(registry).GetLibraryKey(), c.expected) << c.machine;
    }
}

TEST(ProductRegistry, ProgramSettingsFollowTheEnvironment) {
    CTempSettingsFolder::Write(g_privateSettings.Folder().MachinePath(),
                               MachineFile("\"DataPath\": \"/opt/data\", \"LibraryKey\": \"k\""));
    EXPECT_EQ(GetDataFolder(), "/opt/data");
    EXPECT_EQ(GetLibraryFolder(), "/opt/data/QOD/");
    EXPECT_EQ(GetHelpFolder(), "/opt/data/Help");
    EXPECT_EQ(GetLibraryUpgradeFolder(), "");
    EXPECT_EQ(GetLibraryKey(), "k");
    EXPECT_EQ(OpenProductKeys(), 0);
    EXPECT_TRUE(CRegistryFile(g_privateSettings.Folder().UserPath(), false).HasKey(GetProductRegistryKey()));
}

}  // namespace
