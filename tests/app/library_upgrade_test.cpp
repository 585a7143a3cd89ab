#include "app/libupgrade/library_upgrade.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "app/dialogs/message_box_dlg.h"
#include "app/libupgrade/library_upgrader.h"
#include "app/libupgrade/refused_packages.h"
#include "app/libupgrade/release_notes.h"
#include "app/libupgrade/zip_package.h"
#include "app/startup/tarvik_app.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/object_info.h"
#include "platform/registry/registry_store.h"
#include "settings/product_registry.h"
#include "tests/support/fault_injection.h"
#include "tests/support/temp_settings.h"
#include "tests/support/zip_bytes.h"
#include "tools/library_writer.h"
#include "tools/sample_library.h"
#include "usage/usage_manager.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) { return CTempSettingsFolder::Read(path.string()); }

// The bytes of a library of the release holding object 7 under the designation.
std::string LibraryBytes(const fs::path& work, int release, const std::string& designation) {
    const fs::path path = work / ("lib-" + std::to_string(release) + designation + ".hgr3obj");
    CQODefObjectInfo head;
    head.objectId = 7;
    head.designation = designation;
    std::vector<std::uint8_t> headBytes;
    CObjectLibraryWriter writer;
    EXPECT_TRUE(MakeHeadBytes(head, headBytes));
    EXPECT_TRUE(writer.Create(path.string()));
    EXPECT_TRUE(writer.SetHeaderValue(1, std::to_string(release)));
    EXPECT_TRUE(writer.SetHeaderValue(2, "1"));
    EXPECT_TRUE(writer.AddObjectRow("7", designation, &headBytes, nullptr));
    EXPECT_TRUE(writer.Finish()) << writer.GetErrorText();
    return ReadFile(path);
}

struct SZipEntry {
    std::string name;
    std::string content;
    mode_t unixType = S_IFREG;  // S_IFLNK makes a link entry
};

void WriteZip(const fs::path& path, const std::vector<SZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const SZipEntry& e : entries) {
        zip_source_t* source = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << e.name;
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(e.unixType | 0644) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

std::string Ini(std::uint32_t major, std::uint32_t minor) {
    return "[RequiredProgramVersion]\r\nMajor=" + std::to_string(major) +
           "\r\nMinor=" + std::to_string(minor) + "\r\n";
}

SFileVersionInfo ProgramVersion(std::uint32_t high, std::uint32_t low) {
    SFileVersionInfo info;
    info.fixedInfo = SFixedFileInfo{high, low, high, low};
    return info;
}

class CScriptedUpgrader : public CQODefLibraryUpgrader {
public:
    int PackageVersionFromName(const std::string& name) override { return ParseLibraryPackageName(name); }
    std::string GetLibraryFolder() override { return folder; }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void ReportSameOrOlder(unsigned package, unsigned current) override {
        Reporting();
        events.push_back("same " + std::to_string(package) + " " + std::to_string(current));
    }
    void ReportLibraryTooOld(int source) override {
        Reporting();
        events.push_back("library too old " + std::to_string(source));
    }
    void ReportProgramTooOld(int source, std::uint32_t major, std::uint32_t minor) override {
        Reporting();
        events.push_back(CLibraryUpgrader::ProgramTooOldText(source, major, minor));
    }
    void ReportZipFailed(const std::string&) override { events.push_back("zip"); }
    void ReportExtractFailed(const std::string& f) override {
        Reporting();
        events.push_back("extract failed " + f);
    }
    void ReportLoadFailed() override {
        Reporting();
        events.push_back("load failed");
    }
    int AskInstall(int source, bool notes, int release) override {
        if (onAsk) onAsk();
        events.push_back("ask " + std::to_string(source) + (notes ? " notes " : " ") +
                         std::to_string(release));
        const int answer = answers.empty() ? kInstallLater : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return answer;
    }
    void OpenReleaseNotes(const std::string& path) override {
        notes.push_back(ReadFile(path));
        notesPaths.push_back(path);
    }
    void ReportReleaseNotesUnreadable(int source, const std::string& path) override {
        Reporting();
        events.push_back("notes unreadable " + std::to_string(source) + " " +
                         fs::path(path).filename().string());
    }
    void ReportPackageUnreadable(int source, const std::string& path) override {
        Reporting();
        events.push_back("unreadable " + std::to_string(source) + " " + fs::path(path).filename().string());
    }
    void ReportPackageReaderUnavailable(int source, const std::string& path,
                                        const std::string& reason) override {
        Reporting();
        events.push_back(CLibraryUpgrader::PackageReaderUnavailableText(source, path, reason));
    }

    CRefusedPackages& RefusedPackages() override { return *refused; }
    void ReportSettingsNotSaved(const CRegistryFile& userSettings) override {
        Reporting();
        events.push_back("settings not saved: " + userSettings.Problem());
    }
    // A start of the program: refused packages are remembered in the settings file at the path.
    void Start(const std::string& settingsPath) {
        refused.reset();
        settings = std::make_unique<CRegistryFile>(settingsPath, true);
        refused = std::make_unique<CRefusedPackages>(settings.get());
    }

    // Called as each report is shown, while the pass waits for the user.
    void Reporting() {
        if (onReport) onReport();
    }

    std::function<void()> onReport;
    std::function<void()> onAsk;  // while the question is open
    std::string folder;
    std::vector<int> answers;
    std::vector<std::string> events;
    std::vector<int> progress;
    std::vector<std::string> notes;
    std::vector<std::string> notesPaths;  // where the notes shown were
    std::unique_ptr<CRegistryFile> settings;
    std::unique_ptr<CRefusedPackages> refused;
};

// The program's own upgrader, with its message boxes, over the test's library folder and settings; the
// release notes it would open are only counted.
class CProgramUpgrader : public CLibraryUpgrader {
public:
    CProgramUpgrader(std::string folder, CRegistryFile* settings)
        : CLibraryUpgrader(nullptr), m_folder(std::move(folder)), m_refused(settings) {}
    std::string GetLibraryFolder() override { return m_folder; }
    CRefusedPackages& RefusedPackages() override { return m_refused; }
    void OpenReleaseNotes(const std::string&) override { ++notesOpened; }

    int notesOpened = 0;

private:
    std::string m_folder;
    CRefusedPackages m_refused;
};

// Answers the program's message boxes as the user does, with clicks and keys, each box with the next
// action once it is up (the pass dispatches events while it works, so a box is waited for, not assumed).
// A box past the script is counted and answered with the answer that changes nothing.
class CBoxAnswers {
public:
    using Action = std::function<void(CMessageBoxDlg&)>;
    explicit CBoxAnswers(std::vector<Action> actions) : m_actions(std::move(actions)) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    static Action Click(int button) {
        return [button](CMessageBoxDlg& box) { QTest::mouseClick(box.Button(button), Qt::LeftButton); };
    }
    static Action Key(int key) {
        return [key](CMessageBoxDlg& box) {
            QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, static_cast<Qt::Key>(key));
        };
    }

    std::vector<std::string> texts;  // the message of every box, in order
    int unexpected = 0;

private:
    void Poll() {
        auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_last) return;
        m_last = box;
        texts.push_back(box->MessageEdit()->toPlainText().toStdString());
        if (m_actions.empty()) {
            ++unexpected;
            for (int id : {MessageBoxResult::kNo, MessageBoxResult::kCancel, MessageBoxResult::kOk}) {
                if (!box->Button(id)->isHidden()) return Click(id)(*box);
            }
            return;
        }
        const Action action = m_actions.front();
        m_actions.erase(m_actions.begin());
        action(*box);
    }

    std::vector<Action> m_actions;
    QTimer m_timer;
    QPointer<CMessageBoxDlg> m_last;
};

// Bytes of the regular files below a folder.
std::uintmax_t BytesBelow(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) bytes += e.file_size();
    }
    return bytes;
}

class LibraryUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_data = fs::path(m_root.Folder()) / "data";
        m_library = m_data / "QOD";
        m_work = fs::path(m_root.Folder()) / "work";
        fs::create_directories(m_library);
        fs::create_directories(m_work);
        m_oldLibrary = LibraryBytes(m_work, 103, "Old");
        CTempSettingsFolder::Write((m_library / kObjectLibraryFileName).string(), m_oldLibrary);
        CTempSettingsFolder::Write((m_library / kLibraryReleaseNotesFileName).string(), "old notes");
        CTempSettingsFolder::Write((m_library / "kept.txt").string(), "kept");
        m_upgrader.folder = m_library.string() + "/";
        m_upgrader.Start(m_root.UserPath());
        ASSERT_TRUE(CQODefDBReader::OpenObjectLibrary(m_library.string(), std::string()));
        FlushObjectCaches();
    }
    void TearDown() override { CQODefDBReader::CloseLibrary(); }

    fs::path Package(const std::string& name, std::vector<SZipEntry> entries) {
        const fs::path path = m_work / name;
        WriteZip(path, entries);
        return path;
    }
    // A good package of the release, with notes.
    fs::path GoodPackage(int release, const std::string& ini = Ini(0, 0)) {
        return Package("Hgr30." + std::to_string(release) + ".libupg.zip",
                       {{kObjectLibraryFileName, LibraryBytes(m_work, release, "New")},
                        {kLibraryIniFileName, ini},
                        {kLibraryReleaseNotesFileName, "new notes"}});
    }
    bool Install(const fs::path& package, int release,
                 const SFileVersionInfo& version = ProgramVersion(0x30000, 0)) {
        return InstallLibraryPackage(package.string(), version, kPackageFromSharedFolder, release,
                                     m_upgrader);
    }
    std::string Designation() {
        CQODefObjectInfo head;
        return GetObjectInfo(7, head) ? head.designation : "none";
    }
    // The old library is in place, byte for byte, and open.
    void ExpectOldLibrary() {
        EXPECT_EQ(ReadFile(m_library / kObjectLibraryFileName), m_oldLibrary);
        EXPECT_EQ(ReadFile(m_library / kLibraryReleaseNotesFileName), "old notes");
        EXPECT_EQ(CQODefDBReader::GetReleaseNumber(), 103);
        EXPECT_EQ(Designation(), "Old");
        EXPECT_EQ(LeftoversBesideLibrary(), std::vector<std::string>{});
    }
    std::vector<std::string> LeftoversBesideLibrary() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_data)) {
            if (e.path().filename() != "QOD") names.push_back(e.path().filename().string());
        }
        return names;
    }

    CTempSettingsFolder m_root;
    fs::path m_data, m_library, m_work;
    std::string m_oldLibrary;
    CScriptedUpgrader m_upgrader;
};

}  // namespace

TEST(LibraryPackageNameTest, ReleaseComesFromTheName) {
    const std::pair<const char*, int> cases[] = {
        {"Hgr30.105.libupg.zip", 105},
        {"hgr30.7.libupg.zip", 7},
        {"HGRab.12.anything", 12},
        {"C:\\Upgrades\\Hgr30.105.hgrlib.zip", 105},
        {"/shared/Hgr30.106.hgrlib.zip", 106},
        // A backslash wins over a later slash: the name starts after the last backslash.
        {"\\Hg\\Hgr30.52/x", 52},
        {"\\Hgr30.52/Other.1.zip", 52},
        {"Hgr30.x.libupg.zip", 0},
        {"Library.105.libupg.zip", 0},
        {"Hgr30", 0},
        {"Hgr30105.zip", 0},
        {"Hgr30.99999999999.zip", 0},
    };
    for (const auto& [name, release] : cases) EXPECT_EQ(ParseLibraryPackageName(name), release) << name;
}

TEST(LibraryPackageNameTest, ProductVersionsCompareHighHalfFirst) {
    EXPECT_EQ(CompareProductVersion(ProgramVersion(0x30001, 0), 196609, 0), 0);
    EXPECT_EQ(CompareProductVersion(ProgramVersion(0x30000, 0xFFFFFFFF), 196609, 0), -1);
    EXPECT_EQ(CompareProductVersion(ProgramVersion(0x30001, 1), 196609, 0), 1);
    EXPECT_EQ(CompareProductVersion(SFileVersionInfo(std::string("/no/such/file")), 1, 0), -1);
    EXPECT_EQ(CLibraryUpgrader::ProgramTooOldText(1, 196609, 0),
              "The library found on the shared network folder is not compatible with this Hangrel version.\n"
              "It requires Hangrel version 3.1.0.0 or later.");
    EXPECT_EQ(CLibraryUpgrader::AskInstallText(1, 105),
              "Library version 3.105 was found on the shared network folder");
    EXPECT_EQ(CLibraryUpgrader::SameOrOlderText(7, 103),
              "The library upgrade version (3.007) is the same or older as the currently installed (3.103)\n"
              "It will not be installed.");
    EXPECT_EQ(CLibraryUpgrader::LibraryTooOldText(0, 1),
              "The library found in the clip board is not compatible with this Hangrel version.\n"
              "This program requires Library version 3.001 or later.");
    EXPECT_EQ(
        CLibraryUpgrader::PackageUnreadableText(0, "/home/u/Hgr30.105.libupg.zip"),
        "The library package \"/home/u/Hgr30.105.libupg.zip\" found in the clip board cannot be read: it "
        "is damaged or holds no library.\nIt will not be installed.");
}

TEST_F(LibraryUpgradeTest, InstallNowReplacesTheLibraryAndFlushesTheCaches) {
    EXPECT_EQ(Designation(), "Old");
    m_upgrader.answers = {kInstallNow};
    EXPECT_FALSE(Install(GoodPackage(105), 105));
    EXPECT_EQ(m_upgrader.events, std::vector<std::string>{"ask 1 notes 105"});
    EXPECT_EQ(CQODefDBReader::GetReleaseNumber(), 105);
    EXPECT_EQ(CQODefDBReader::GetLibraryPath(), (m_library / kObjectLibraryFileName).string());
    EXPECT_EQ(Designation(), "New");
    EXPECT_EQ(ReadFile(m_library / kLibraryReleaseNotesFileName), "new notes");
    EXPECT_EQ(ReadFile(m_library / "kept.txt"), "kept");
    EXPECT_EQ(LeftoversBesideLibrary(), std::vector<std::string>{});
    ASSERT_FALSE(m_upgrader.progress.empty());
    EXPECT_EQ(m_upgrader.progress.back(), 100);
    // The package just installed is not newer any more.
    EXPECT_TRUE(Install(GoodPackage(105), 105));
}

TEST_F(LibraryUpgradeTest, LaterAndReleaseNotesLeaveTheLibrary) {
    m_upgrader.answers = {kShowReleaseNotes, kShowReleaseNotes, kInstallLater};
    EXPECT_FALSE(Install(GoodPackage(105), 105));
    EXPECT_EQ(m_upgrader.events.size(), 3u);
    EXPECT_EQ(m_upgrader.notes, (std::vector<std::string>{"new notes", "new notes"}));
    ExpectOldLibrary();
}

// The names of the files the notes page uses, however the page writes them; only names of the notes'
// pattern count.
TEST(ReleaseNotesTest, ThePageNamesTheFilesItUses) {
    const std::pair<std::string, std::set<std::string>> cases[] = {
        {"<img src=\"LibraryRelA.png\">", {"LibraryRelA.png"}},
        {"<img src='./LibraryRelB.png' alt=x>", {"LibraryRelB.png"}},
        {"<IMG SRC=LibraryRelC.png>", {"LibraryRelC.png"}},
        {"<style>body{background:url(LibraryRelD.jpg)}</style>", {"LibraryRelD.jpg"}},
        {"<a href=\"LibraryRel%20E.html?v=2#top\">", {"LibraryRel E.html"}},
        {"<a href=\"LibraryRelG.png\">LibraryRelG.png</a> <a href=LibraryRelH.css>",
         {"LibraryRelG.png", "LibraryRelH.css"}},
        {"<a href=\"images/LibraryRelF.png\">LibraryRelNoDot</a>", {}},
        {"<a href=\"LibraryRel%2F..%2Fx.html\">", {"LibraryRel/../x.html"}},
        {"<a href=\"LibraryRel%zz.html%4\">", {"LibraryRel%zz.html%4"}},
        {"", {}},
    };
    for (const auto& [page, names] : cases) EXPECT_EQ(ReleaseNotesReferences(page), names) << page;
}

// The release notes are their page, read within its bound, and the files of the package it names, within
// theirs: entries of the notes' pattern that the page does not name (a padding of many megabytes that packs
// small) are never written. Asked for twice, the notes are written once. Notes that cannot be shown within
// their bounds are told, and nothing of them is left.
TEST_F(LibraryUpgradeTest, ReleaseNotesAreThePageAndWhatItUsesWithinTheirBounds) {
    const fs::path temporary = m_work / "tmp";
    fs::create_directories(temporary);
    const CEnvironmentGuard tmpGuard("TMPDIR", temporary.string());
    ProgramReleaseNotesFolder().Remove();  // made anew in this temporary folder
    const SZipEntry library{kObjectLibraryFileName, LibraryBytes(m_work, 105, "New")};
    const SZipEntry ini{kLibraryIniFileName, Ini(0, 0)};
    const SZipEntry padding{"LibraryRelPadding.bin", std::string(16 << 20, '\0')};
    const std::string page = "<img src=\"LibraryRelLogo.png\"><a href='./LibraryRelMore.html#new'>more</a>";
    std::vector<SZipEntry> tooMany = {library, ini};
    std::string tooManyPage;
    for (std::size_t i = 0; i <= kMaxReleaseNotesFiles; ++i) {
        const std::string name = "LibraryRel" + std::to_string(i) + ".png";
        tooMany.push_back({name, "x"});
        tooManyPage += "<img src=" + name + ">";
    }
    tooMany.push_back({kLibraryReleaseNotesFileName, tooManyPage});
    const struct {
        const char* what;
        std::vector<SZipEntry> entries;
        std::uint32_t pageAnnounces;       // 0: its true size
        std::vector<std::string> written;  // sorted; empty: the notes cannot be shown
    } cases[] = {
        {"uses",
         {library,
          ini,
          {kLibraryReleaseNotesFileName, page},
          {"LibraryRelLogo.png", "logo"},
          {"LibraryRelMore.html", "more"},
          padding,
          {"LibraryRelUnused.txt", "unused"}},
         0,
         {"LibraryRelLogo.png", "LibraryRelMore.html", kLibraryReleaseNotesFileName}},
        {"uses the padding",
         {library, ini, {kLibraryReleaseNotesFileName, page + "<img src=LibraryRelPadding.bin>"}, padding},
         0,
         {}},
        {"page past its bound",
         {library, ini, {kLibraryReleaseNotesFileName, std::string(kMaxReleaseNotesPageBytes + 1, ' ')}},
         0,
         {}},
        {"page inflates",
         {library, ini, {kLibraryReleaseNotesFileName, page + std::string(4 << 20, ' ')}},
         100,
         {}},
        {"uses too many", tooMany, 0, {}},
        {"uses a climber",
         {library,
          ini,
          {kLibraryReleaseNotesFileName, "<a href=\"LibraryRel/../../x.html\">"},
          {"LibraryRel/../../x.html", "x"}},
         0,
         {}},
        {"uses a link",
         {library,
          ini,
          {kLibraryReleaseNotesFileName, "<img src=\"LibraryRelLink.png\">"},
          {"LibraryRelLink.png", "/etc/passwd", S_IFLNK}},
         0,
         {}},
        {"no page", {library, ini, {"LibraryRelNotes.txt", "notes"}}, 0, {}},
    };
    const auto filesBelow = [](const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            if (!e.is_directory()) names.push_back(e.path().lexically_relative(folder).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const auto& c : cases) {
        const fs::path path = m_work / (std::string("Hgr30.105.") + c.what + ".zip");
        WriteZip(path, c.entries);
        if (c.pageAnnounces != 0) {
            CTempSettingsFolder::Write(
                path.string(),
                WithAnnouncedSize(ReadFile(path), kLibraryReleaseNotesFileName, c.pageAnnounces));
        }
        m_upgrader.events.clear();
        m_upgrader.notesPaths.clear();
        m_upgrader.answers = {kShowReleaseNotes, kShowReleaseNotes, kInstallLater};
        EXPECT_FALSE(Install(path, 105)) << c.what;
        const std::string asked = "ask 1 notes 105";
        if (c.written.empty()) {
            const std::string unreadable = "notes unreadable 1 " + path.filename().string();
            EXPECT_EQ(m_upgrader.events,
                      (std::vector<std::string>{asked, unreadable, asked, unreadable, asked}))
                << c.what;
            EXPECT_TRUE(m_upgrader.notesPaths.empty()) << c.what;
        } else {
            EXPECT_EQ(m_upgrader.events, (std::vector<std::string>{asked, asked, asked})) << c.what;
            ASSERT_EQ(m_upgrader.notesPaths.size(), 2u) << c.what;
            EXPECT_EQ(m_upgrader.notesPaths[0], m_upgrader.notesPaths[1]) << c.what;
            EXPECT_EQ(filesBelow(fs::path(m_upgrader.notesPaths[0]).parent_path()), c.written) << c.what;
            EXPECT_EQ(ReadFile(m_upgrader.notesPaths[0]), page) << c.what;
        }
        // Nothing but the notes shown is in the temporary folder.
        EXPECT_EQ(filesBelow(temporary).size(), c.written.size()) << c.what;
        EXPECT_LE(BytesBelow(temporary), kMaxReleaseNotesBytes) << c.what;
        ExpectOldLibrary();
        ProgramReleaseNotesFolder().Remove();
        EXPECT_TRUE(fs::is_empty(temporary)) << c.what;
    }
}

// A program killed while its release notes are shown leaves them in the temporary folder: the next start
// removes them, but never the notes of a program still running, nor what merely bears such a name.
TEST_F(LibraryUpgradeTest, ReleaseNotesAKilledProgramLeftGoAtTheNextStart) {
    const fs::path temporary = m_work / "tmp";
    CTempSettingsFolder::Write((temporary / "hangrel-notes-file").string(), "the user's");
    fs::create_directories(m_work / "kept");
    CTempSettingsFolder::Write((m_work / "kept" / "note.txt").string(), "the user's");
    fs::create_directory_symlink(m_work / "kept", temporary / "hangrel-notes-link");
    const CEnvironmentGuard tmpGuard("TMPDIR", temporary.string());
    ProgramReleaseNotesFolder().Remove();
    const fs::path package = GoodPackage(105);
    const auto showNotes = [&] {
        m_upgrader.answers = {kShowReleaseNotes, kInstallLater};
        m_upgrader.notesPaths.clear();
        Install(package, 105);
        return m_upgrader.notesPaths.size() == 1;
    };
    const EChildEnd end = RunChildKilledAfter(
        [&] {
            if (showNotes()) ::raise(SIGKILL);
            return false;
        },
        std::chrono::minutes(2));
    ASSERT_EQ(end, EChildEnd::Killed);
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(temporary)) {
        if (e.path().filename().string().compare(0, 14, "hangrel-notes-") == 0 && !e.is_symlink() &&
            e.is_directory())
            left.push_back(e.path());
    }
    ASSERT_EQ(left.size(), 1u);
    ASSERT_FALSE(fs::is_empty(left.front()));
    // This program shows the notes too, and a start runs its recovery now.
    ASSERT_TRUE(showNotes());
    const std::string shown = m_upgrader.notesPaths.front();
    RemoveLeftReleaseNotes();
    EXPECT_FALSE(fs::exists(left.front()));
    EXPECT_EQ(ReadFile(shown), "new notes");
    EXPECT_EQ(ReadFile(temporary / "hangrel-notes-file"), "the user's");
    EXPECT_EQ(ReadFile(temporary / "hangrel-notes-link" / "note.txt"), "the user's");
    // A cleaner of the temporary folder took this program's folder: the next showing makes another.
    fs::remove_all(ProgramReleaseNotesFolder().Path());
    ASSERT_TRUE(showNotes());
    EXPECT_EQ(ReadFile(m_upgrader.notesPaths.front()), "new notes");
    ProgramReleaseNotesFolder().Remove();
    EXPECT_EQ(std::distance(fs::directory_iterator(temporary), fs::directory_iterator()), 2);
}

TEST_F(LibraryUpgradeTest, PackagesThatAreNotOffered) {
    const fs::path noIni = Package("Hgr30.105.libupg.zip", {{kObjectLibraryFileName, "x"}});
    const fs::path noNotes =
        Package("Hgr30.106.libupg.zip", {{kObjectLibraryFileName, "x"}, {kLibraryIniFileName, ""}});
    EXPECT_TRUE(Install(GoodPackage(103), 103));  // same release: the caller reports it
    EXPECT_FALSE(Install(GoodPackage(103), 0));
    EXPECT_FALSE(Install(noIni, 105));
    EXPECT_FALSE(Install(GoodPackage(105, Ini(196609, 0)), 105, ProgramVersion(0x30000, 0x50000)));
    EXPECT_FALSE(Install(noNotes, 106, ProgramVersion(0x30001, 0)));
    EXPECT_FALSE(Install(m_work / "missing.libupg.zip", 107));
    EXPECT_EQ(
        m_upgrader.events,
        (std::vector<std::string>{
            "unreadable 1 Hgr30.105.libupg.zip",
            "The library found on the shared network folder is not compatible with this Hangrel version.\n"
            "It requires Hangrel version 3.1.0.0 or later.",
            "ask 1 106", "unreadable 1 missing.libupg.zip"}));
    ExpectOldLibrary();
}

TEST_F(LibraryUpgradeTest, HostilePackagesAreRefusedWithNothingWritten) {
    const std::string newLibrary = LibraryBytes(m_work, 105, "New");
    const std::vector<SZipEntry> good = {{kObjectLibraryFileName, newLibrary},
                                         {kLibraryIniFileName, Ini(0, 0)}};
    const struct {
        const char* what;
        SZipEntry entry;
    } cases[] = {
        {"parent", {"../escaped.txt", "x"}},
        {"absolute", {"/tmp/escaped.txt", "x"}},
        {"parent inside", {"a/../../escaped.txt", "x"}},
        {"backslash", {"..\\escaped.txt", "x"}},
        {"drive", {"C:escaped.txt", "x"}},
        {"link", {"link", "/etc/passwd", S_IFLNK}},
        {"pipe", {"pipe", "", S_IFIFO}},
    };
    for (const auto& c : cases) {
        std::vector<SZipEntry> entries = good;
        entries.push_back(c.entry);
        m_upgrader.events.clear();
        m_upgrader.answers = {kInstallNow};
        EXPECT_FALSE(Install(Package(std::string("Hgr30.105.") + c.what + ".zip", entries), 105)) << c.what;
        EXPECT_EQ(m_upgrader.events,
                  (std::vector<std::string>{"ask 1 105", "extract failed " + m_upgrader.folder}))
            << c.what;
        EXPECT_FALSE(fs::exists(m_data / "escaped.txt")) << c.what;
        EXPECT_FALSE(fs::exists(fs::path(m_root.Folder()) / "escaped.txt")) << c.what;
        ExpectOldLibrary();
    }
}

// The ini is read within its bound before anything is asked: an ini that announces or gives more is
// refused with nothing written, and no report waits for the user while a scratch file of the package is
// on disk (a program ended at the message would leave it).
TEST_F(LibraryUpgradeTest, TheIniIsReadWithinItsBoundAndReportedWithNothingOnDisk) {
    const fs::path temporary = m_work / "tmp";
    fs::create_directories(temporary);
    const CEnvironmentGuard tmpGuard("TMPDIR", temporary.string());
    std::uintmax_t bytesAtReport = 0;
    m_upgrader.onReport = [&] { bytesAtReport = std::max(bytesAtReport, BytesBelow(temporary)); };
    const SZipEntry library{kObjectLibraryFileName, LibraryBytes(m_work, 105, "New")};
    const std::string atBound = Ini(0, 0) + std::string(64 * 1024 - Ini(0, 0).size(), ' ');
    const std::string tooNew =
        "The library found on the shared network folder is not compatible with this Hangrel "
        "version.\nIt requires Hangrel version 3.1.0.0 or later.";
    const struct {
        const char* what;
        std::vector<SZipEntry> entries;
        std::uint32_t announced;  // 0: the true size
        std::string event;
    } cases[] = {
        {"bomb", {library, {kLibraryIniFileName, Ini(0, 0) + std::string(16 << 20, ' ')}}, 0, "unreadable"},
        {"one past", {library, {kLibraryIniFileName, atBound + " "}}, 0, "unreadable"},
        {"announces little",
         {library, {kLibraryIniFileName, Ini(0, 0) + std::string(1 << 20, ' ')}},
         100,
         "unreadable"},
        {"announces much", {library, {kLibraryIniFileName, Ini(0, 0)}}, 1000, "unreadable"},
        {"twice",
         {library, {kLibraryIniFileName, Ini(0, 0)}, {"OBJECTLIBRARY.INI", Ini(0, 0)}},
         0,
         "unreadable"},
        {"too new", {library, {kLibraryIniFileName, Ini(196609, 0)}}, 0, tooNew},
        {"at the bound", {library, {kLibraryIniFileName, atBound}}, 0, "ask 1 105"},
    };
    for (const auto& c : cases) {
        const fs::path path = m_work / (std::string("Hgr30.105.") + c.what + ".zip");
        WriteZip(path, c.entries);
        if (c.announced != 0) {
            CTempSettingsFolder::Write(path.string(),
                                       WithAnnouncedSize(ReadFile(path), kLibraryIniFileName, c.announced));
        }
        m_upgrader.events.clear();
        bytesAtReport = 0;
        EXPECT_FALSE(Install(path, 105)) << c.what;
        const std::string expected =
            c.event == "unreadable" ? "unreadable 1 " + path.filename().string() : c.event;
        EXPECT_EQ(m_upgrader.events, std::vector<std::string>{expected}) << c.what;
        EXPECT_EQ(bytesAtReport, 0u) << c.what;
        EXPECT_TRUE(fs::is_empty(temporary)) << c.what;
        ExpectOldLibrary();
    }
}

// A package's name is only a claim: it must hold a library, and that library must be the release the name
// gives. Otherwise nothing of it is installed, and the user learns that the package is not what it says.
TEST_F(LibraryUpgradeTest, APackageMustHoldTheLibraryItsNameGives) {
    const SZipEntry ini{kLibraryIniFileName, Ini(0, 0)};
    const SZipEntry notes{kLibraryReleaseNotesFileName, "new notes"};
    const struct {
        const char* what;
        std::vector<SZipEntry> entries;
        bool asked;
    } cases[] = {
        {"older inside", {{kObjectLibraryFileName, LibraryBytes(m_work, 101, "New")}, ini, notes}, true},
        {"newer inside", {{kObjectLibraryFileName, LibraryBytes(m_work, 106, "New")}, ini, notes}, true},
        {"no library", {ini, notes}, false},
        {"library in a folder",
         {{std::string("sub/") + kObjectLibraryFileName, LibraryBytes(m_work, 105, "New")}, ini, notes},
         false},
        {"library in another case",
         {{"objectlibrary.HGR3OBJ", LibraryBytes(m_work, 105, "New")}, ini, notes},
         false},
    };
    for (const auto& c : cases) {
        const fs::path package = Package(std::string("Hgr30.105.") + c.what + ".zip", c.entries);
        m_upgrader.events.clear();
        m_upgrader.answers = {kInstallNow};
        EXPECT_FALSE(Install(package, 105)) << c.what;
        std::vector<std::string> expected = {"unreadable 1 " + package.filename().string()};
        if (c.asked) expected.insert(expected.begin(), "ask 1 notes 105");
        EXPECT_EQ(m_upgrader.events, expected) << c.what;
        EXPECT_FALSE(fs::exists(m_library / kLibraryIniFileName)) << c.what;
        ExpectOldLibrary();
    }
}

// A package refused for what it holds is neither offered nor read again while its file is unchanged: not
// in the second pass of the same start, nor at a later start (the user's settings remember it), and the
// best of the other packages of the shared folder is offered in its place. Changed, it is looked at again;
// copied to the clipboard, it is told again without being read.
TEST_F(LibraryUpgradeTest, ARefusedPackageIsNotOfferedAgainWhileItsFileIsUnchanged) {
    const fs::path shared = m_work / "shared";
    const SZipEntry ini{kLibraryIniFileName, Ini(0, 0)};
    const SZipEntry notes{kLibraryReleaseNotesFileName, "new notes"};
    const std::string name = "Hgr30.109.libupg.zip";
    const std::string unreadable = "unreadable 1 " + name;
    const struct {
        const char* what;
        std::vector<SZipEntry> entries;  // none: not a zip archive
        std::vector<std::string> told;   // when it is offered, with the answer "Install now"
    } cases[] = {
        {"holds another release",
         {{kObjectLibraryFileName, LibraryBytes(m_work, 104, "Other")}, ini, notes},
         {"ask 1 notes 109", unreadable}},
        {"holds no library", {ini, notes}, {unreadable}},
        {"damaged", {}, {unreadable}},
        {"holds a climber",
         {{kObjectLibraryFileName, LibraryBytes(m_work, 109, "New")}, ini, {"../escaped.txt", "x"}},
         {"ask 1 109", "extract failed " + m_upgrader.folder}},
        {"holds no database",
         {{kObjectLibraryFileName, "not a database"}, ini},
         {"ask 1 109", "load failed"}},
    };
    const fs::path good = GoodPackage(105);
    int round = 0;
    for (const auto& c : cases) {
        fs::remove_all(shared);
        fs::create_directories(shared);
        const fs::path refused = shared / name;
        const auto write = [&] {
            if (c.entries.empty()) {
                CTempSettingsFolder::Write(refused.string(), "PK not a zip archive");
            } else {
                WriteZip(refused, c.entries);
            }
        };
        write();
        fs::copy_file(good, shared / "Hgr30.105.libupg.zip");
        m_upgrader.Start(m_root.Path("user-" + std::to_string(++round) + ".json"));
        const auto pass = [&](int answer) {
            m_upgrader.events.clear();
            m_upgrader.answers = {answer};
            ScanSharedUpgradeFolder(shared.string(), m_upgrader, ProgramVersion(0x30000, 0));
            return m_upgrader.events;
        };
        EXPECT_EQ(pass(kInstallNow), c.told) << c.what;
        ExpectOldLibrary();
        // The second pass of the same start, then the first pass of the next.
        EXPECT_EQ(pass(kInstallLater), std::vector<std::string>{"ask 1 notes 105"}) << c.what;
        m_upgrader.Start(m_root.Path("user-" + std::to_string(round) + ".json"));
        CQODefDBReader::CloseLibrary();
        EXPECT_EQ(pass(kInstallLater), std::vector<std::string>{"ask 1 notes 105"}) << c.what;
        ASSERT_TRUE(CQODefDBReader::OpenObjectLibrary(m_library.string(), std::string()));
        FlushObjectCaches();

        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(refused.string()))});
        QGuiApplication::clipboard()->setMimeData(data);
        m_upgrader.events.clear();
        CheckClipboardPackage(m_upgrader, ProgramVersion(0x30000, 0));
        EXPECT_EQ(m_upgrader.events, std::vector<std::string>{"unreadable 0 " + name}) << c.what;

        // Written anew, the file is another package (its time set past the clock's step, which may be
        // coarse).
        const auto written = fs::last_write_time(refused);
        write();
        fs::last_write_time(refused, written + std::chrono::seconds(1));
        EXPECT_EQ(pass(kInstallNow), c.told) << c.what;
        ExpectOldLibrary();
    }
}

// The user's settings keep the refusal of every package still there unchanged (with 17 refused packages
// and only 16 kept, one was read, told and refused again at every pass), drop those of packages gone or
// changed, and stay within their bound: past it the oldest go, and are still known for the rest of the run.
TEST_F(LibraryUpgradeTest, TheSettingsKeepTheRefusalsOfPackagesStillThere) {
    const auto refuse = [&](const fs::path& package) {
        struct stat opened {};
        ASSERT_EQ(::stat(package.c_str(), &opened), 0);
        EXPECT_TRUE(m_upgrader.RefusedPackages().Remember(package.string(), opened));
    };
    const auto stored = [&] {
        CRegistryFile settings(m_root.UserPath(), false);
        const std::optional<SRegValue> value =
            settings.Query(GetProductRegistryKey() + "\\CurrentUser", "RefusedLibraryPackages");
        return value ? value->text : std::string();
    };
    std::vector<fs::path> packages;
    for (int i = 0; i < 24; ++i) {
        packages.push_back(m_work / ("Hgr30." + std::to_string(200 + i) + ".libupg.zip"));
        CTempSettingsFolder::Write(packages.back().string(), "not a zip archive");
        refuse(packages.back());
    }
    m_upgrader.Start(m_root.UserPath());  // the next start
    for (const fs::path& package : packages)
        EXPECT_TRUE(m_upgrader.RefusedPackages().IsRefused(package)) << package;

    // Four go, one is written anew: the next refusal drops their lines.
    for (int i = 0; i < 4; ++i) fs::remove(packages[i]);
    const auto written = fs::last_write_time(packages[4]);
    CTempSettingsFolder::Write(packages[4].string(), "another package");
    fs::last_write_time(packages[4], written + std::chrono::seconds(1));
    const fs::path next = m_work / "Hgr30.300.libupg.zip";
    CTempSettingsFolder::Write(next.string(), "not a zip archive");
    refuse(next);
    const std::string lines = stored();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 24 - 5 + 1);
    m_upgrader.Start(m_root.UserPath());
    EXPECT_FALSE(m_upgrader.RefusedPackages().IsRefused(packages[4]));
    EXPECT_TRUE(m_upgrader.RefusedPackages().IsRefused(next));

    // Long names past the bound: the newest are kept within it.
    std::vector<fs::path> longNames;
    for (std::size_t bytes = 0; bytes < kMaxRefusedPackagesBytes; bytes += longNames.back().string().size()) {
        const std::string number = std::to_string(400 + longNames.size());
        longNames.push_back(m_work / ("Hgr30." + number + "." + std::string(200, 'x') + ".libupg.zip"));
        CTempSettingsFolder::Write(longNames.back().string(), "not a zip archive");
        refuse(longNames.back());
    }
    const std::string kept = stored();
    EXPECT_LE(kept.size(), kMaxRefusedPackagesBytes);
    EXPECT_NE(kept.find(longNames.back().string() + "\n"), std::string::npos);
    EXPECT_EQ(kept.find(packages[5].string() + "\n"), std::string::npos);  // the oldest went
    EXPECT_TRUE(m_upgrader.RefusedPackages().IsRefused(packages[5]));      // but not in this run
    m_upgrader.Start(m_root.UserPath());
    EXPECT_FALSE(m_upgrader.RefusedPackages().IsRefused(packages[5]));
    EXPECT_TRUE(m_upgrader.RefusedPackages().IsRefused(longNames.back()));
}

// Start-up runs the pass twice. Every package is told at most once per start: one refused for what it
// holds once for good while it stays unchanged in the folder, however many refused packages the folder
// holds; one that needs a newer program once per start, and again at the next, which may be of a newer
// program.
TEST_F(LibraryUpgradeTest, EachPackageIsToldAtMostOncePerStart) {
    const fs::path shared = m_work / "shared";
    fs::create_directories(shared);
    for (int release = 110; release < 127; ++release) {
        CTempSettingsFolder::Write((shared / ("Hgr30." + std::to_string(release) + ".libupg.zip")).string(),
                                   "not a zip archive");
    }
    const auto start = [&] {
        m_upgrader.Start(m_root.UserPath());
        m_upgrader.events.clear();
        for (int pass = 0; pass < 2; ++pass)
            ScanSharedUpgradeFolder(shared.string(), m_upgrader, ProgramVersion(0x30000, 0));
        return m_upgrader.events;
    };
    std::vector<std::string> told;
    for (int round = 0; round < 12; ++round) {
        const std::vector<std::string> events = start();
        EXPECT_EQ(std::set<std::string>(events.begin(), events.end()).size(), events.size()) << round;
        told.insert(told.end(), events.begin(), events.end());
    }
    EXPECT_EQ(told.size(), 17u);
    EXPECT_EQ(std::set<std::string>(told.begin(), told.end()).size(), 17u);

    fs::copy_file(GoodPackage(130, Ini(196609, 0)), shared / "Hgr30.130.libupg.zip");
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(start(), std::vector<std::string>{CLibraryUpgrader::ProgramTooOldText(1, 196609, 0)})
            << round;
    ExpectOldLibrary();
}

// A refusal is remembered in the user's settings only when the settings file stays within what is read
// back: 50 bytes under the bound, the write is refused, the file keeps every byte (and so the user's
// consent and every other value at the next start), and the user is told after the package.
TEST_F(LibraryUpgradeTest, ARefusalThatWouldOverfillTheSettingsIsToldNotWritten) {
    const std::string path = m_root.Path("full.json");
    const std::string key = GetProductRegistryKey() + "\\CurrentUser";
    CRegistryFile settings(path, true);
    ASSERT_TRUE(settings.SetValue(key, "UsageConsent", SRegValue::FromNumber(1)));
    ASSERT_TRUE(settings.SetValue(key, "Pad", SRegValue::FromString("")));
    const std::size_t pad = kMaxSettingsFileBytes - 50 - fs::file_size(path);
    ASSERT_TRUE(settings.SetValue(key, "Pad", SRegValue::FromString(std::string(pad, 'x'))));
    ASSERT_EQ(fs::file_size(path), kMaxSettingsFileBytes - 50);
    const std::string before = ReadFile(path);
    CProgramUpgrader upgrader(m_upgrader.folder, &settings);
    const fs::path package = Package("Hgr30.109.libupg.zip", {{kLibraryIniFileName, Ini(0, 0)}});
    CBoxAnswers boxes({CBoxAnswers::Click(MessageBoxResult::kOk), CBoxAnswers::Click(MessageBoxResult::kOk)});
    EXPECT_FALSE(InstallLibraryPackage(package.string(), ProgramVersion(0x30000, 0), kPackageFromSharedFolder,
                                       109, upgrader));
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], CLibraryUpgrader::PackageUnreadableText(1, package.string()));
    EXPECT_EQ(boxes.texts[1], CTarvikApp::SettingsNotSavedText(settings));
    EXPECT_NE(boxes.texts[1].find(std::to_string(kMaxSettingsFileBytes)), std::string::npos)
        << boxes.texts[1];
    EXPECT_EQ(boxes.unexpected, 0);
    EXPECT_TRUE(ReadFile(path) == before);
    CRegistryFile next(path, false);
    EXPECT_FALSE(next.IsDamaged());
    EXPECT_EQ(next.Query(key, "UsageConsent"), SRegValue::FromNumber(1));
    EXPECT_TRUE(upgrader.RefusedPackages().IsRefused(package.string()));  // for the rest of the run
    ExpectOldLibrary();
}

// While "New Object Library" is open, another user renames a good package of the same name and size over
// the one asked about, which holds another release. "Install now" refuses what was opened and read, and
// remembers that file: the good one is offered at the next pass and installs.
TEST_F(LibraryUpgradeTest, AGoodPackageRenamedOverTheAskedOneIsOfferedNext) {
    const fs::path shared = m_work / "shared";
    fs::create_directories(shared);
    const fs::path asked = shared / "Hgr30.109.libupg.zip";
    WriteZip(asked, {{kObjectLibraryFileName, LibraryBytes(m_work, 104, "Other")},
                     {kLibraryIniFileName, Ini(0, 0)},
                     {kLibraryReleaseNotesFileName, "new notes"}});
    const fs::path good = GoodPackage(109);
    // Of one size: the smaller archive takes a comment of the difference.
    const std::uintmax_t askedSize = fs::file_size(asked), goodSize = fs::file_size(good);
    const fs::path& smaller = askedSize < goodSize ? asked : good;
    const std::string comment(std::max(askedSize, goodSize) - std::min(askedSize, goodSize), 'c');
    int error = 0;
    zip_t* archive = zip_open(smaller.c_str(), 0, &error);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(zip_set_archive_comment(archive, comment.data(), static_cast<zip_uint16_t>(comment.size())), 0);
    ASSERT_EQ(zip_close(archive), 0);
    ASSERT_EQ(fs::file_size(asked), fs::file_size(good));
    // The other user's copy has times of its own.
    fs::last_write_time(good, fs::last_write_time(asked) + std::chrono::seconds(10));

    CRegistryFile settings(m_root.UserPath(), true);
    CProgramUpgrader upgrader(m_upgrader.folder, &settings);
    const std::string question = CLibraryUpgrader::AskInstallText(1, 109);
    CBoxAnswers boxes({[&](CMessageBoxDlg& box) {
                           fs::rename(good, asked);
                           CBoxAnswers::Click(MessageBoxResult::kYes)(box);
                       },
                       CBoxAnswers::Click(MessageBoxResult::kOk),
                       CBoxAnswers::Click(MessageBoxResult::kYes)});
    ScanSharedUpgradeFolder(shared.string(), upgrader, ProgramVersion(0x30000, 0));
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{
                               question, CLibraryUpgrader::PackageUnreadableText(1, asked.string())}));
    ExpectOldLibrary();
    ScanSharedUpgradeFolder(shared.string(), upgrader, ProgramVersion(0x30000, 0));
    EXPECT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.unexpected, 0);
    EXPECT_EQ(CQODefDBReader::GetReleaseNumber(), 109);
    EXPECT_EQ(Designation(), "New");
}

// Esc on the question answers "Install later", which changes nothing: with release notes it was Cancel,
// "Show release notes", which opened the notes and asked again at each Esc.
TEST_F(LibraryUpgradeTest, EscapeOnTheQuestionInstallsLater) {
    CRegistryFile settings(m_root.UserPath(), true);
    CProgramUpgrader upgrader(m_upgrader.folder, &settings);
    const fs::path withNotes = GoodPackage(105);
    const fs::path withoutNotes =
        Package("Hgr30.106.libupg.zip", {{kObjectLibraryFileName, LibraryBytes(m_work, 106, "New")},
                                         {kLibraryIniFileName, Ini(0, 0)}});
    for (const auto& [package, release] : {std::pair{withNotes, 105}, std::pair{withoutNotes, 106}}) {
        CBoxAnswers boxes({CBoxAnswers::Key(Qt::Key_Escape)});
        EXPECT_FALSE(InstallLibraryPackage(package.string(), ProgramVersion(0x30000, 0),
                                           kPackageFromSharedFolder, release, upgrader));
        EXPECT_EQ(boxes.texts, std::vector<std::string>{CLibraryUpgrader::AskInstallText(1, release)})
            << release;
        EXPECT_EQ(boxes.unexpected, 0) << release;
        EXPECT_EQ(upgrader.notesOpened, 0) << release;
        ExpectOldLibrary();
    }
}

// The installed library file is read again before the exchange: one installed while the question was
// open (by another copy at its start, or by hand) is not replaced by an older package, in the first pass
// (no library open) and in the second, where the library opened at the start is older than both.
TEST_F(LibraryUpgradeTest, ALibraryInstalledWhileAskingIsNotReplacedByAnOlderOne) {
    const std::string newer = LibraryBytes(m_work, 107, "Newer");
    for (const bool libraryOpen : {false, true}) {
        CQODefDBReader::CloseLibrary();
        CTempSettingsFolder::Write((m_library / kObjectLibraryFileName).string(), m_oldLibrary);
        if (libraryOpen) {
            ASSERT_TRUE(CQODefDBReader::OpenObjectLibrary(m_library.string(), std::string()));
        }
        FlushObjectCaches();
        m_upgrader.onAsk = [&] {
            CTempSettingsFolder::Write((m_library / kObjectLibraryFileName).string(), newer);
        };
        m_upgrader.answers = {kInstallNow};
        m_upgrader.events.clear();
        EXPECT_FALSE(Install(GoodPackage(105), 105)) << libraryOpen;
        EXPECT_EQ(m_upgrader.events, (std::vector<std::string>{"ask 1 notes 105", "same 105 107"}))
            << libraryOpen;
        EXPECT_TRUE(ReadFile(m_library / kObjectLibraryFileName) == newer) << libraryOpen;
        EXPECT_EQ(ReadFile(m_library / kLibraryReleaseNotesFileName), "old notes") << libraryOpen;
        EXPECT_EQ(LeftoversBesideLibrary(), std::vector<std::string>{}) << libraryOpen;
        if (libraryOpen) {
            // The library is open again, on the newer files.
            EXPECT_EQ(CQODefDBReader::GetReleaseNumber(), 107);
            EXPECT_EQ(Designation(), "Newer");
        }
    }
}

// The new library folder has the old one's access, whatever the installing process's umask and mkdtemp
// gave: its mode (files without execute bits), and its owner and group where the process may; the old
// folder's other files keep their own. Only root can give files to another user: there the owners are
// proved too, elsewhere the modes alone.
TEST_F(LibraryUpgradeTest, TheNewFolderKeepsTheAccessOfTheOldOne) {
    const bool root = geteuid() == 0;
    // A new file takes the folder's mode without execute bits; the library the package replaces keeps
    // its own, so a folder that others may only pass through (0711) still gives them the library.
    const struct {
        mode_t folder, library, file;
    } cases[] = {{0755, 0644, 0644}, {02770, 0660, 0660}, {0711, 0644, 0600}};
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(m_library.c_str(), c.folder), 0);
        ASSERT_EQ(::chmod((m_library / "kept.txt").c_str(), 0604), 0);
        ASSERT_EQ(::chmod((m_library / kObjectLibraryFileName).c_str(), c.library), 0);
        if (root) {
            ASSERT_EQ(::chown(m_library.c_str(), 4321, 4322), 0);
            ASSERT_EQ(::chown((m_library / "kept.txt").c_str(), 4323, 4324), 0);
            ASSERT_EQ(::chown((m_library / kObjectLibraryFileName).c_str(), 4325, 4326), 0);
        }
        const fs::path package =
            Package("Hgr30.105.libupg.zip", {{kObjectLibraryFileName, LibraryBytes(m_work, 105, "New")},
                                             {kLibraryIniFileName, Ini(0, 0)},
                                             {"sub/", "", S_IFDIR},
                                             {"sub/more.txt", "x"}});
        m_upgrader.answers = {kInstallNow};
        m_upgrader.events.clear();
        const mode_t mask = ::umask(077);
        Install(package, 105);
        ::umask(mask);
        ASSERT_EQ(m_upgrader.events, std::vector<std::string>{"ask 1 105"});
        const auto expect = [&](const fs::path& path, mode_t mode, uid_t owner, gid_t group) {
            struct stat info {};
            ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
            EXPECT_EQ(info.st_mode & 07777, mode) << path;
            if (root) {
                EXPECT_EQ(info.st_uid, owner) << path;
                EXPECT_EQ(info.st_gid, group) << path;
            }
        };
        expect(m_library, c.folder, 4321, 4322);
        expect(m_library / "sub", c.folder, 4321, 4322);
        expect(m_library / kObjectLibraryFileName, c.library, 4325, 4326);
        expect(m_library / "sub/more.txt", c.file, 4321, 4322);
        expect(m_library / "kept.txt", 0604, 4323, 4324);
        EXPECT_EQ(Designation(), "New");
        // The next round installs over the old library again.
        CQODefDBReader::CloseLibrary();
        fs::remove_all(m_library / "sub");
        CTempSettingsFolder::Write((m_library / kObjectLibraryFileName).string(), m_oldLibrary);
        ASSERT_TRUE(CQODefDBReader::OpenObjectLibrary(m_library.string(), std::string()));
        FlushObjectCaches();
    }
}

// A file of the package that replaces one of the library folder keeps that file's mode without the
// set-user-id, set-group-id and sticky bits: a root-owned set-user-id helper replaced by the package's
// ran the package's content as root.
TEST_F(LibraryUpgradeTest, AReplacedFileLosesItsSetIdBits) {
    const std::pair<mode_t, mode_t> cases[] = {
        {04755, 0755}, {02755, 0755}, {06775, 0775}, {01644, 0644}, {0750, 0750}};
    for (const auto& [old, expected] : cases) {
        CTempSettingsFolder::Write((m_library / "helper.sh").string(), "#!/bin/sh\necho old\n");
        ASSERT_EQ(::chmod((m_library / "helper.sh").c_str(), old), 0);
        const fs::path package =
            Package("Hgr30.105.libupg.zip", {{kObjectLibraryFileName, LibraryBytes(m_work, 105, "New")},
                                             {kLibraryIniFileName, Ini(0, 0)},
                                             {"helper.sh", "#!/bin/sh\necho package\n"}});
        m_upgrader.answers = {kInstallNow};
        m_upgrader.events.clear();
        Install(package, 105);
        ASSERT_EQ(m_upgrader.events, std::vector<std::string>{"ask 1 105"}) << old;
        struct stat info {};
        ASSERT_EQ(::lstat((m_library / "helper.sh").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, expected) << std::oct << old;
        EXPECT_EQ(ReadFile(m_library / "helper.sh"), "#!/bin/sh\necho package\n");
        // The next round installs over the old library again.
        CQODefDBReader::CloseLibrary();
        CTempSettingsFolder::Write((m_library / kObjectLibraryFileName).string(), m_oldLibrary);
        ASSERT_TRUE(CQODefDBReader::OpenObjectLibrary(m_library.string(), std::string()));
        FlushObjectCaches();
    }
}

// A file of the old folder that the package does not bring is copied into the new one; where the installer
// cannot give the copy its owner, the copy loses the set-user-id and set-group-id bits, as a copy that keeps
// what it can does: another user's 4755 tool would otherwise run with the installer's rights. An installer
// that is not root is played by a child that drops to the unprivileged user "nobody" (65534).
TEST_F(LibraryUpgradeTest, AnOldFileCopiedWithoutItsOwnerLosesItsSetIdBits) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make another user's file and to drop to another user";
    constexpr uid_t kNobody = 65534;
    const fs::path tool = m_library / "tool";
    CTempSettingsFolder::Write(tool.string(), "#!/bin/sh\necho tool\n");
    const fs::path package =
        Package("Hgr30.105.libupg.zip", {{kObjectLibraryFileName, LibraryBytes(m_work, 105, "New")},
                                         {kLibraryIniFileName, Ini(0, 0)}});
    // Everything of the test is the installer's but the tool, which stays root's.
    for (const auto& entry : fs::recursive_directory_iterator(m_root.Folder()))
        ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    ASSERT_EQ(::chown(m_root.Folder().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(tool.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(tool.c_str(), 06755), 0);
    m_upgrader.answers = {kInstallNow};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        if (!dropped) _exit(1);
        (void)Install(package, 105);  // true only for a package found not newer
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(CQODefDBReader::ReadFileRelease((m_library / kObjectLibraryFileName).string(), std::string()),
              105);
    struct stat info {};
    ASSERT_EQ(::lstat(tool.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_mode & 07777, 0755u) << std::oct << (info.st_mode & 07777);
    EXPECT_EQ(ReadFile(tool), "#!/bin/sh\necho tool\n");
}

// A library folder that is a link is replaced where it really lies: the link stays, and so do the linked
// folder's other files; a crash there is mended there.
TEST_F(LibraryUpgradeTest, ALinkedLibraryFolderIsReplacedWhereItLies) {
    CQODefDBReader::CloseLibrary();
    const fs::path real = m_work / "elsewhere" / "QOD-real";
    fs::create_directories(real.parent_path());
    fs::rename(m_library, real);
    fs::create_directory_symlink("../work/elsewhere/QOD-real", m_library);
    CTempSettingsFolder::Write((real / "user-note.txt").string(), "note");
    ASSERT_TRUE(CQODefDBReader::OpenObjectLibrary(m_library.string(), std::string()));
    FlushObjectCaches();

    m_upgrader.answers = {kInstallNow};
    EXPECT_FALSE(Install(GoodPackage(105), 105));
    EXPECT_EQ(m_upgrader.events, std::vector<std::string>{"ask 1 notes 105"});
    EXPECT_EQ(Designation(), "New");
    ASSERT_TRUE(fs::is_symlink(m_library));
    EXPECT_EQ(fs::read_symlink(m_library), "../work/elsewhere/QOD-real");
    EXPECT_EQ(ReadFile(real / kLibraryReleaseNotesFileName), "new notes");
    EXPECT_EQ(ReadFile(real / "user-note.txt"), "note");
    EXPECT_EQ(ReadFile(real / "kept.txt"), "kept");
    EXPECT_EQ(LeftoversBesideLibrary(), std::vector<std::string>{});
    EXPECT_EQ(std::distance(fs::directory_iterator(real.parent_path()), fs::directory_iterator()), 1);

    // A crash between the two renames beside the real folder: the next start puts the old one back there.
    CQODefDBReader::CloseLibrary();
    fs::rename(real, real.parent_path() / ".QOD-real.retired-x1y2z3");
    RecoverLibraryInstallation(m_upgrader.folder);
    EXPECT_TRUE(fs::is_symlink(m_library));
    EXPECT_EQ(ReadFile(real / "user-note.txt"), "note");
}

// What is neither a regular file nor a folder in the library folder (a pipe, a link) is not copied into
// the new one, and standard error says why; a pipe made every installation fail.
TEST_F(LibraryUpgradeTest, WhatIsNeitherFileNorFolderStaysOutOfTheNewLibrary) {
    ASSERT_EQ(::mkfifo((m_library / "pipe").c_str(), 0644), 0);
    fs::create_symlink("kept.txt", m_library / "link");
    m_upgrader.answers = {kInstallNow};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Install(GoodPackage(105), 105));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_upgrader.events, std::vector<std::string>{"ask 1 notes 105"});
    EXPECT_EQ(Designation(), "New");
    EXPECT_EQ(ReadFile(m_library / "kept.txt"), "kept");
    for (const char* name : {"pipe", "link"}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(m_library / name))) << name;
        EXPECT_NE(said.find("\"" + (m_library / name).string() +
                            "\" in the library folder is not a regular file or folder"),
                  std::string::npos)
            << said;
    }
    EXPECT_EQ(LeftoversBesideLibrary(), std::vector<std::string>{});
}

TEST_F(LibraryUpgradeTest, ALibraryThatDoesNotOpenIsNotInstalled) {
    m_upgrader.answers = {kInstallNow};
    const fs::path package = Package("Hgr30.105.libupg.zip",
                                     {{kObjectLibraryFileName, "not a database"}, {kLibraryIniFileName, ""}});
    EXPECT_FALSE(Install(package, 105));
    EXPECT_EQ(m_upgrader.events, (std::vector<std::string>{"ask 1 105", "load failed"}));
    ExpectOldLibrary();
}

TEST_F(LibraryUpgradeTest, DamagedArchivesAreNotInstalled) {
    const std::string good = ReadFile(GoodPackage(105));
    // The central directory announces the database far larger than the bytes it holds.
    std::string lying = good;
    const std::size_t central = lying.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    lying[central + 24 + 2] = '\x40';  // uncompressed size: a few megabytes more
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"corrupt", std::string(good.size(), 'x')},
        {"lying size", lying},
    };
    for (const auto& [what, bytes] : cases) {
        m_upgrader.events.clear();
        m_upgrader.answers = {kInstallNow};
        const fs::path path = m_work / (std::string("Hgr30.105.") + what + ".zip");
        CTempSettingsFolder::Write(path.string(), bytes);
        EXPECT_FALSE(Install(path, 105)) << what;
        // Told either way: unreadable at once, or refused while it is extracted.
        ASSERT_FALSE(m_upgrader.events.empty()) << what;
        EXPECT_TRUE(m_upgrader.events.back() == "unreadable 1 " + path.filename().string() ||
                    m_upgrader.events.back() == "extract failed " + m_upgrader.folder)
            << what << ": " << m_upgrader.events.back();
        ExpectOldLibrary();
    }
}

TEST_F(LibraryUpgradeTest, NextStartRecoversFromAnInterruptedInstallation) {
    // A crash after extraction: the staged folder is left beside the library and goes.
    fs::create_directories(m_data / ".QOD.install-abc123" / "sub");
    CTempSettingsFolder::Write((m_data / ".QOD.install-abc123" / kObjectLibraryFileName).string(), "half");
    RecoverLibraryInstallation(m_upgrader.folder);
    ExpectOldLibrary();

    // A crash between retiring the old folder and moving the new one in: the old one comes back.
    CQODefDBReader::CloseLibrary();
    fs::rename(m_library, m_data / ".QOD.retired-x1y2z3");
    fs::create_directories(m_data / ".QOD.install-abc123");
    RecoverLibraryInstallation(m_upgrader.folder);
    ASSERT_TRUE(CQODefDBReader::OpenObjectLibrary(m_library.string(), std::string()));
    ExpectOldLibrary();
}

TEST_F(LibraryUpgradeTest, FullDiskLeavesTheOldLibraryOpen) {
    const fs::path package = GoodPackage(105);
    m_upgrader.answers = {kInstallNow};
    bool sameOrOlder = true;
    {
        const CDiskFullGuard full(4096);  // the ini fits, the new library does not
        sameOrOlder = Install(package, 105);
    }
    EXPECT_FALSE(sameOrOlder);
    EXPECT_EQ(m_upgrader.events,
              (std::vector<std::string>{"ask 1 notes 105", "extract failed " + m_upgrader.folder}));
    ExpectOldLibrary();
    // A full disk is no fault of the package: it is offered again.
    m_upgrader.events.clear();
    EXPECT_FALSE(Install(package, 105));
    EXPECT_EQ(m_upgrader.events, std::vector<std::string>{"ask 1 notes 105"});
}

// An installation killed at any point leaves, after the next start's recovery, the old library or the new
// one, whole and with its own release notes, and nothing beside it.
TEST_F(LibraryUpgradeTest, InstallationKilledAnywhereLeavesAWholeLibrary) {
    const fs::path package = GoodPackage(105);
    CQODefDBReader::CloseLibrary();
    // The library moves to the scratch folder, and what a killed run leaves in the temporary folder stays
    // there too.
    std::optional<CEnvironmentGuard> toScratch(std::in_place, "TMPDIR", ScratchRoot());
    const CTempSettingsFolder scratch;
    toScratch.reset();
    const CEnvironmentGuard tmpGuard("TMPDIR", scratch.Folder());
    m_data = fs::path(scratch.Folder()) / "data";
    m_library = m_data / "QOD";
    m_upgrader.folder = m_library.string() + "/";
    fs::create_directories(m_library);
    CTempSettingsFolder::Write((m_library / "kept.txt").string(), "kept");
    const auto install = [&] {
        m_upgrader.answers = {kInstallNow};
        m_upgrader.events.clear();
        Install(package, 105);
        return m_upgrader.events == std::vector<std::string>{"ask 1 notes 105"};
    };
    const auto restoreOld = [&] {
        RecoverLibraryInstallation(m_upgrader.folder);
        CTempSettingsFolder::Write((m_library / kObjectLibraryFileName).string(), m_oldLibrary);
        CTempSettingsFolder::Write((m_library / kLibraryReleaseNotesFileName).string(), "old notes");
    };
    restoreOld();
    const auto duration = TimeChildRun(install);
    restoreOld();
    std::mt19937 random(44);
    std::uniform_int_distribution<long> delay(0, duration.count() * 3 / 2);
    int killed = 0, installed = 0;
    const int runs = KilledProcessRuns();
    for (int run = 0; run < runs; ++run) {
        const EChildEnd end = RunChildKilledAfter(install, std::chrono::microseconds(delay(random)));
        ASSERT_NE(end, EChildEnd::Failed) << run;
        killed += end == EChildEnd::Killed ? 1 : 0;
        RecoverLibraryInstallation(m_upgrader.folder);
        ASSERT_TRUE(CQODefDBReader::OpenObjectLibrary(m_library.string(), std::string())) << run;
        const int release = CQODefDBReader::GetReleaseNumber();
        ASSERT_TRUE(release == 103 || release == 105) << run << ": " << release;
        EXPECT_EQ(Designation(), release == 103 ? "Old" : "New") << run;
        EXPECT_EQ(ReadFile(m_library / kLibraryReleaseNotesFileName),
                  release == 103 ? "old notes" : "new notes")
            << run;
        EXPECT_EQ(ReadFile(m_library / "kept.txt"), "kept") << run;
        if (release == 103) {
            EXPECT_EQ(ReadFile(m_library / kObjectLibraryFileName), m_oldLibrary) << run;
        }
        ASSERT_EQ(LeftoversBesideLibrary(), std::vector<std::string>{}) << run;
        CQODefDBReader::CloseLibrary();
        FlushObjectCaches();
        if (release == 105) {
            ++installed;
            restoreOld();
        }
    }
    RecordProperty("runs", runs);
    RecordProperty("killed", killed);
    RecordProperty("installed", installed);
}

TEST_F(LibraryUpgradeTest, FirstPassComparesWithTheInstalledFile) {
    CQODefDBReader::CloseLibrary();
    EXPECT_EQ(CurrentLibraryRelease(m_upgrader.folder), 103);
    fs::path shared = m_work / "shared";
    fs::create_directories(shared);
    for (const char* name : {"Hgr30.101.libupg.zip", "Hgr30.103.libupg.zip", "Hgr30.105.hgrlib.zip"}) {
        fs::copy_file(GoodPackage(101), shared / name);
    }
    ScanSharedUpgradeFolder(shared.string(), m_upgrader, ProgramVersion(0x30000, 0));
    EXPECT_TRUE(m_upgrader.events.empty());  // nothing newer than the installed 103

    fs::copy_file(GoodPackage(104), shared / "HGR30.104.LIBUPG.ZIP");
    ScanSharedUpgradeFolder(shared.string(), m_upgrader, ProgramVersion(0x30000, 0));
    EXPECT_EQ(m_upgrader.events, std::vector<std::string>{"ask 1 notes 104"});

    fs::remove(m_library / kObjectLibraryFileName);
    EXPECT_EQ(CurrentLibraryRelease(m_upgrader.folder), 0);  // no library file: every package is newer
}

TEST_F(LibraryUpgradeTest, ClipboardPackageIsTakenOffTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto holdsFiles = [&] { return clipboard->mimeData() && clipboard->mimeData()->hasUrls(); };
    const auto copyFile = [&](const fs::path& path) {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string())), QUrl("file:///other")});
        clipboard->setMimeData(data);
    };
    copyFile(GoodPackage(103));
    CheckClipboardPackage(m_upgrader, ProgramVersion(0x30000, 0));
    EXPECT_EQ(m_upgrader.events, std::vector<std::string>{"same 103 103"});
    EXPECT_FALSE(holdsFiles());

    m_upgrader.events.clear();
    clipboard->setText("the user's text");
    CheckClipboardPackage(m_upgrader, ProgramVersion(0x30000, 0));
    copyFile(m_work / "notes.txt");
    CheckClipboardPackage(m_upgrader, ProgramVersion(0x30000, 0));
    EXPECT_TRUE(m_upgrader.events.empty());
    EXPECT_TRUE(holdsFiles());  // not a package: the clipboard stays the user's
    clipboard->setText("the user's text");
    CheckClipboardPackage(m_upgrader, ProgramVersion(0x30000, 0));
    EXPECT_EQ(clipboard->text(), "the user's text");

    // A package copied in the file manager is one even with the shared folder's other suffix.
    fs::copy_file(GoodPackage(105), m_work / "Hgr30.105.hgrlib.zip");
    copyFile(m_work / "Hgr30.105.hgrlib.zip");
    CheckClipboardPackage(m_upgrader, ProgramVersion(0x30000, 0));
    EXPECT_EQ(m_upgrader.events, std::vector<std::string>{"ask 0 notes 105"});
    EXPECT_FALSE(holdsFiles());

    // No data folder set: nowhere to install, and nothing is offered (never into the working folder).
    m_upgrader.events.clear();
    m_upgrader.folder.clear();
    copyFile(m_work / "Hgr30.105.hgrlib.zip");
    m_upgrader.answers = {kInstallNow};
    CheckClipboardPackage(m_upgrader, ProgramVersion(0x30000, 0));
    EXPECT_TRUE(m_upgrader.events.empty());
}

// Without its zip reader (libzip missing, or without a function the program binds) this computer reads no
// package. A whole package was told as damaged, the reason nowhere: now the message and standard error
// name the system library in the loader's words, once per start, and the package is not remembered as
// refused, so that it is read once the reader is there. The program runs as a process of its own with a
// stand-in under libzip's soname in its library path: in the test program, which links libzip, the loader
// would hand the real one back.
TEST(LibraryPackageReader, AMissingReaderIsToldInTheLoadersWordsAndThePackageIsNotRefused) {
    const CTempSettingsFolder home;
    const fs::path data = home.Path("data");
    const fs::path library = data / "QOD" / kObjectLibraryFileName;
    const fs::path shared = home.Path("shared");
    const fs::path work = home.Path("work");
    fs::create_directories(work);
    fs::create_directories(library.parent_path());
    fs::create_directories(shared / "Library Upgrades");
    std::string error;
    ASSERT_TRUE(WriteLibraryFromDescription(HANGREL_SAMPLE_DESCRIPTION, library.string(), error)) << error;
    Json::Value machine;
    machine[GetProductRegistryKey()]["DataPath"] = data.string();
    machine[GetProductRegistryKey()]["SharedPath"] = shared.string();
    CTempSettingsFolder::Write(home.MachinePath(), Json::writeString(Json::StreamWriterBuilder(), machine));
    // An earlier start's answer to the usage question, so that the start asks nothing.
    CRegistry registry(home.MachinePath(), home.UserPath());
    ASSERT_TRUE(CQssUsageReportManager(registry).WriteConsent(true));
    // A whole package of the next release.
    const int release = CQODefDBReader::ReadFileRelease(library.string(), GetLibraryKey()) + 1;
    ASSERT_GT(release, 1);
    const fs::path package =
        shared / "Library Upgrades" / ("Hgr30." + std::to_string(release) + ".libupg.zip");
    WriteZip(package, {{kObjectLibraryFileName, LibraryBytes(work, release, "New")},
                       {kLibraryIniFileName, Ini(0, 0)}});
    const std::string runtime = home.Path("runtime");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HANGREL_MACHINE_SETTINGS", QString::fromStdString(home.MachinePath()));
    environment.insert("HANGREL_USER_SETTINGS", QString::fromStdString(home.UserPath()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    environment.insert("QT_QPA_PLATFORM", QGuiApplication::platformName());
    environment.insert("HANGREL_QUIT_AFTER_FIRST_PAINT", "1");
    environment.insert("LD_LIBRARY_PATH", HANGREL_ZIP_STAND_IN_FOLDER);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(HANGREL_ANSWERED_PROGRAM, {"selobj=1001"});
    // It ends on its own: once its first page is painted, or failing a while later.
    ASSERT_TRUE(program.waitForFinished(-1));
    const std::string said = program.readAllStandardOutput().toStdString();
    const std::string logged = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << logged;
    EXPECT_EQ(program.exitCode(), 0) << logged;

    // The loader's words name the stand-in it found, and a function it lacks.
    const std::string loaderWords =
        std::string(HANGREL_ZIP_STAND_IN_FOLDER) + "/" + HANGREL_ZIP_LIBRARY + ": undefined symbol: zip_";
    const std::string told = "The library package \"" + package.string() +
                             "\" found on the shared network folder cannot be read on this computer.\n"
                             "The system library " HANGREL_ZIP_LIBRARY " has no function zip_";
    EXPECT_EQ(said.find(told), 0u) << said;
    EXPECT_EQ(said.find(told, 1), std::string::npos) << "told twice: " << said;
    EXPECT_NE(said.find(loaderWords), std::string::npos) << said;
    EXPECT_NE(said.find("The package itself may be whole."), std::string::npos) << said;
    EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
    const std::string line = "hangrel: the library package \"" + package.string() +
                             "\" cannot be read on this computer: The system library " HANGREL_ZIP_LIBRARY
                             " has no function zip_";
    EXPECT_NE(logged.find(line), std::string::npos) << logged;
    EXPECT_NE(logged.find(loaderWords), std::string::npos) << logged;

    CRegistryFile user(home.UserPath(), false);
    CRefusedPackages refused(&user);
    EXPECT_FALSE(refused.IsRefused(package.string()));
    EXPECT_EQ(CQODefDBReader::ReadFileRelease(library.string(), GetLibraryKey()), release - 1);
}

TEST(ZipPackageTest, WildcardsMatchWithoutCase) {
    EXPECT_TRUE(MatchesWildcard("LibraryRel*.*", "LibraryReleaseNotes.html"));
    EXPECT_TRUE(MatchesWildcard("LibraryRel*.*", "libraryrel.x"));
    EXPECT_FALSE(MatchesWildcard("LibraryRel*.*", "LibraryRelNotes"));
    EXPECT_TRUE(MatchesWildcard("ObjectLibrary.ini", "OBJECTLIBRARY.INI"));
    EXPECT_FALSE(MatchesWildcard("ObjectLibrary.ini", "sub/ObjectLibrary.ini"));
    EXPECT_TRUE(MatchesWildcard("a?c*", "abcdef"));
}
