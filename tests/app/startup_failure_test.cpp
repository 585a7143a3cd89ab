// What the user meets when start-up or exit fails: a library that cannot be opened, a running copy that
// does not take the hand-over, a settings file that cannot be read, settings that cannot be written. Each is
// told in the program's message box, and the files stay as they were. And the exit code of a start that
// ends early. The settings of this test program (a data folder of its own) are made in
// splash_about_test.cpp before any test runs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "app/dialogs/message_box_dlg.h"
#include "app/document/tarvik_doc.h"
#include "app/startup/instance_lock.h"
#include "app/startup/single_instance.h"
#include "app/startup/tarvik_app.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/class_factories.h"
#include "platform/registry/registry_store.h"
#include "settings/product_registry.h"
#include "tests/support/fault_injection.h"
#include "tests/support/page_encrypter.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_settings.h"
#include "tests/support/test_files.h"
#include "tools/sample_library.h"
#include "usage/usage_manager.h"

namespace fs = std::filesystem;

namespace {

// Answers every message box that comes up while it lives with OK and keeps its text.
class CMessageBoxAnswerer {
public:
    CMessageBoxAnswerer() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget());
            if (!box) return;
            texts.push_back(box->MessageEdit()->toPlainText().toStdString());
            box->done(MessageBoxResult::kOk);
        });
        m_poll.start(10);
    }
    std::vector<std::string> texts;

private:
    QTimer m_poll;
};

std::string LibraryPath() { return GetLibraryFolder() + kObjectLibraryFileName; }

bool WriteSampleLibrary(const std::string& path, std::string& error) {
    fs::create_directories(fs::path(path).parent_path());
    return WriteLibraryFromDescription(HANGREL_SAMPLE_DESCRIPTION, path, error);
}

class StartupFailure : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        RegisterObjectModelFactories();
        InstallObjectCachesAsSource();
        CQODefDBReader::CloseLibrary();
        ASSERT_FALSE(GetLibraryFolder().empty()) << "the test program's settings name no data folder";
        // An earlier start's answer to the usage question, so that start-up asks nothing.
        ASSERT_TRUE(CQssUsageReportManager::GetInstance().WriteConsent(true));
    }
    void TearDown() override {
        CQODefDBReader::CloseLibrary();
        FlushObjectCaches();
        std::error_code ec;
        fs::remove(LibraryPath(), ec);
    }
};

TEST_F(StartupFailure, ALibraryThatCannotBeOpenedIsToldAndLeftAsItIs) {
    std::string error;
    const std::string plain = TestFile("startup-plain.hgr3obj");
    ASSERT_TRUE(WriteSampleLibrary(plain, error)) << error;
    const std::string otherKey = TestFile("startup-other-key.hgr3obj");
    ASSERT_TRUE(
        EncryptDatabaseFile(plain, otherKey, GetLibraryKey() + " but another", EPageCipherScheme::Current));
    const struct {
        const char* what;
        std::string source;  // copied into the library folder; empty: no library there
        std::string reason;
    } cases[] = {
        {"missing", "", "does not exist"},
        {"wrong key", otherKey, "is encrypted with another key, or is damaged"},
        {"no library", TestFile("startup-damaged.hgr3obj"),
         "is not an object library database (or is one that is damaged or encrypted with another key)"},
    };
    CTempSettingsFolder::Write(TestFile("startup-damaged.hgr3obj"), std::string(8192, 'x'));
    for (const auto& c : cases) {
        std::error_code ec;
        fs::remove(LibraryPath(), ec);
        std::string before;
        if (!c.source.empty()) {
            fs::create_directories(GetLibraryFolder());
            fs::copy_file(c.source, LibraryPath(), fs::copy_options::overwrite_existing);
            before = CTempSettingsFolder::Read(LibraryPath());
        }
        CMessageBoxAnswerer answerer;
        {
            CTarvikApp app("hangrel-test-startup-failure");
            EXPECT_FALSE(app.InitInstance(std::string())) << c.what;
            EXPECT_EQ(app.Frame(), nullptr) << c.what;
        }
        ASSERT_EQ(answerer.texts.size(), 1u) << c.what;
        EXPECT_EQ(answerer.texts[0],
                  "Could not load library!\nThe object library \"" + LibraryPath() + "\" " + c.reason + ".")
            << c.what;
        EXPECT_EQ(fs::exists(LibraryPath()), !c.source.empty()) << c.what;
        if (!c.source.empty()) {
            EXPECT_EQ(CTempSettingsFolder::Read(LibraryPath()), before) << c.what;
        }
    }
}

// Another copy holds the lock but does not answer: a later copy started from the desktop, where no one
// reads standard error, tells it in the program's message box and ends. It used to start beside it.
TEST_F(StartupFailure, AHandOverThatIsNotAnsweredIsToldAndTheCopyEnds) {
    const CTempSettingsFolder runtime;
    const std::string folder = runtime.Path("runtime");
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    const CEnvironmentGuard guard("XDG_RUNTIME_DIR", folder);
    CInstanceLock running(folder + "/hangrel-test-no-answer.lock");
    ASSERT_EQ(running.Take(), ELock::kTaken);
    CMessageBoxAnswerer answerer;
    testing::internal::CaptureStderr();
    {
        CTarvikApp app("hangrel-test-no-answer");
        app.SetHandOverWindow(300);
        EXPECT_FALSE(app.InitInstance("selobj=1001"));
        EXPECT_EQ(app.Frame(), nullptr);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(
        answerer.texts[0].rfind("Hangrel is already running but did not answer, so the object could not "
                                "be shown in it.\nThis copy of Hangrel ends.",
                                0),
        0u)
        << answerer.texts[0];
    EXPECT_NE(said.find("did not answer"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(folder + "/hangrel-test-no-answer.socket"));
}

// The program started as a process of its own beside a copy that runs: handing its object over, it ends
// with success and shows nothing; beside a copy that holds the lock and never answers it tells so and ends
// in failure. It used to end with success either way, so that a caller could not tell the two apart.
TEST(StartupExit, AHandOverEndsInSuccessAndACopyThatGaveUpInFailure) {
    TestApplication();
    HandOverWord() = 0;
    const CTempSettingsFolder runtime;
    const std::string folder = runtime.Path("runtime");
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder));
    environment.insert("QT_QPA_PLATFORM", QGuiApplication::platformName());
    const auto start = [&] {
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(environment);
        program->start(HANGREL_ANSWERED_PROGRAM, {"selobj=1001"});
        // The running copy of the first case answers from this event loop.
        while (program->state() != QProcess::NotRunning) {
            program->waitForFinished(10);
            QCoreApplication::processEvents();
        }
        return program;
    };
    {
        CSingleInstance running("hangrel", folder);
        ASSERT_EQ(running.Claim(0), EClaim::kFirst);
        const auto program = start();
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
        EXPECT_EQ(program->readAllStandardOutput().toStdString(), "");  // no message
        EXPECT_EQ(HandOverWord().exchange(0), 1001u);
    }
    CInstanceLock silent(folder + "/hangrel.lock");
    ASSERT_EQ(silent.Take(), ELock::kTaken);
    const auto program = start();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), kStartFailed) << program->readAllStandardError().toStdString();
    EXPECT_EQ(program->readAllStandardOutput().toStdString().rfind(
                  "Hangrel is already running but did not answer", 0),
              0u);
}

// A settings file that cannot be read is told once at start; the program runs on its defaults and never
// writes over the file.
TEST(DamagedSettings, AreToldAndNeverWrittenOver) {
    TestApplication();
    const CTempSettingsFolder folder;
    const std::string damaged = "{\"Software\": ";
    CTempSettingsFolder::Write(folder.UserPath(), damaged);
    CRegistry registry(folder.MachinePath(), folder.UserPath());
    const std::string text = CTarvikApp::DamagedSettingsText(registry);
    EXPECT_EQ(text.rfind("The settings file \"" + folder.UserPath() + "\" is not valid JSON", 0), 0u) << text;
    EXPECT_NE(text.find("Hangrel starts with its default settings and leaves the file as it is; settings "
                        "changed now are not saved."),
              std::string::npos)
        << text;
    {
        CTarvikDoc doc(registry.User());
        doc.SetUnits(2, 12, 1);
        EXPECT_TRUE(doc.WriteSettings());  // nothing to tell again at exit
    }
    EXPECT_EQ(CTempSettingsFolder::Read(folder.UserPath()), damaged);

    CTempSettingsFolder::Write(folder.UserPath(), "{}");
    CRegistry repaired(folder.MachinePath(), folder.UserPath());
    EXPECT_EQ(CTarvikApp::DamagedSettingsText(repaired), "");
}

// Settings that cannot be written at exit (a full disk) are told, and the file keeps what it held.
TEST_F(StartupFailure, SettingsThatCannotBeWrittenAtExitAreTold) {
    std::string error;
    ASSERT_TRUE(WriteSampleLibrary(LibraryPath(), error)) << error;
    CRegistryFile& user = CRegistry::Instance().User();
    CMessageBoxAnswerer answerer;
    CTarvikApp app("hangrel-test-exit-failure");
    ASSERT_TRUE(app.InitInstance(std::string()));
    ASSERT_TRUE(answerer.texts.empty());
    CTarvikDoc& doc = *app.Document();
    ASSERT_TRUE(doc.WriteSettings());
    const std::string before = CTempSettingsFolder::Read(user.Path());
    doc.SetUnits(doc.GetDistanceUnit() == 2 ? 4 : 2, 12, 1);
    {
        const CDiskFullGuard full(16);
        app.ExitInstance();
    }
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(answerer.texts[0].rfind("Your settings could not be saved.\nThe settings file \"" +
                                          user.Path() + "\" cannot be written: ",
                                      0),
              0u)
        << answerer.texts[0];
    EXPECT_NE(answerer.texts[0].find("; it keeps the settings it had."), std::string::npos)
        << answerer.texts[0];
    EXPECT_EQ(CTempSettingsFolder::Read(user.Path()), before);
}

}  // namespace
