// The shell's own parts: the "selobj=" argument, one running copy with the hand-over of an object id and a
// crashed copy's lock taken over, and the left form's command buttons and "Add"/"Remove" button, the
// hand-over beside compare mode, and the airplane kept on leaving Compare.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/document/tarvik_doc.h"
#include "app/frame/left_form.h"
#include "app/startup/single_instance.h"
#include "app/startup/tarvik_app.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/class_factories.h"
#include "platform/registry/registry_store.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_settings.h"
#include "tests/support/test_files.h"
#include "tools/sample_library.h"

namespace {

TEST(SelectObjectArgument, TakesTheNumberAfterTheKeyInAnyCase) {
    struct SCase {
        const char* line;
        std::optional<unsigned> id;
    };
    const SCase cases[] = {{"selobj=42", 42u},
                           {"SELOBJ=  42", 42u},
                           {"--x selObj=1001 --y", 1001u},
                           {"selobj=", 0u},
                           {"selobj=abc", 0u},
                           {"selobj=-5", 0u},
                           {"selobj=99999999999999999999", 0u},
                           {"nothing here", std::nullopt},
                           {"", std::nullopt}};
    for (const SCase& c : cases) EXPECT_EQ(ParseSelectObjectArgument(c.line), c.id) << c.line;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        HandOverWord() = 0;
        m_folder = m_settings.Path("runtime");
    }
    CTempSettingsFolder m_settings;
    std::string m_folder;
};

TEST_F(SingleInstanceTest, ASecondCopyHandsItsObjectToTheFirst) {
    CSingleInstance first("hangrel-test", m_folder);
    int activations = 0;
    first.SetActivation([&] { ++activations; });
    ASSERT_TRUE(first.Claim(17));
    EXPECT_EQ(HandOverWord().exchange(0), 17u);  // the first copy selects its own object too
    EXPECT_EQ(std::filesystem::status(m_folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    CSingleInstance second("hangrel-test", m_folder);
    EXPECT_FALSE(second.Claim(1234));
    QElapsedTimer clock;
    clock.start();
    while (activations == 0 && clock.elapsed() < 5000) QCoreApplication::processEvents();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(HandOverWord().exchange(0), 1234u);
}

TEST_F(SingleInstanceTest, ALockLeftByACrashedCopyIsTakenOver) {
    std::filesystem::create_directories(m_folder);
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    // A process id that no running process has.
    std::ofstream(m_folder + "/hangrel-test.lock") << "2147483646\nhangrel\n" << host << "\n";
    std::ofstream(m_folder + "/hangrel-test.socket") << "left behind";
    CSingleInstance instance("hangrel-test", m_folder);
    EXPECT_TRUE(instance.Claim(0));
}

// Six airplanes of the sample's first kind and the sample helicopter, for the form's compare buttons.
const std::string& FormLibrary() {
    static const std::string path = [] {
        RegisterObjectModelFactories();
        InstallObjectCachesAsSource();
        const std::string library = TestFile("form.hgr3obj");
        std::string error;
        EXPECT_TRUE(WriteLibraryFromDescription(HANGREL_SAMPLE_DESCRIPTION, library, error)) << error;
        return library;
    }();
    return path;
}

class LeftFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        ASSERT_TRUE(CQODefDBReader::OpenLibrary(FormLibrary(), std::string()));
        m_file = std::make_unique<CRegistryFile>(m_settings.UserPath(), true);
        m_doc = std::make_unique<CTarvikDoc>(*m_file);
        SLeftFormCommands commands;
        commands.hasReport = [] { return true; };
        commands.print = [this] { ++m_prints; };
        m_form = std::make_unique<CLeftForm>(*m_doc, commands);
        m_form->resize(300, 600);
        m_form->show();
        m_form->OnInitialUpdate();
    }
    void TearDown() override {
        m_form.reset();
        m_doc.reset();
    }

    CTempSettingsFolder m_settings;
    std::unique_ptr<CRegistryFile> m_file;
    std::unique_ptr<CTarvikDoc> m_doc;
    std::unique_ptr<CLeftForm> m_form;
    int m_prints = 0;
};

TEST_F(LeftFormTest, TheFileTabShowsCommandButtonsThatNeedSomethingShown) {
    m_doc->OnTabChanged(0);
    ASSERT_NE(m_form->CommandButton(LeftFormCommand::kPrint), nullptr);
    EXPECT_FALSE(m_form->CommandButton(LeftFormCommand::kPrint)->isEnabled());
    EXPECT_FALSE(m_form->CommandButton(LeftFormCommand::kCreatePdf)->isEnabled());
    EXPECT_TRUE(m_form->CommandButton(LeftFormCommand::kSettings)->isEnabled());
    EXPECT_EQ(m_form->CommandButton(LeftFormCommand::kExit)->text(), "Exit");
    EXPECT_FALSE(m_form->Tree().isVisible());

    m_doc->OnTabChanged(1);
    m_doc->SelectObject(1001, false);
    m_doc->OnTabChanged(0);
    ASSERT_TRUE(m_form->CommandButton(LeftFormCommand::kPrint)->isEnabled());
    m_form->CommandButton(LeftFormCommand::kPrint)->click();
    EXPECT_EQ(m_prints, 1);
    m_doc->OnTabChanged(1);
    EXPECT_EQ(m_form->CommandButton(LeftFormCommand::kPrint), nullptr);
    EXPECT_TRUE(m_form->Tree().isVisible());
}

TEST_F(LeftFormTest, TheCompareButtonAddsAndRemoves) {
    m_doc->OnTabChanged(2);
    QPushButton& add = m_form->AddButton();
    ASSERT_TRUE(add.isVisible());
    // 5 pixels from the bottom-right corner.
    EXPECT_EQ(add.geometry().right() + 1, m_form->width() - 5);
    EXPECT_EQ(add.geometry().bottom() + 1, m_form->height() - 5);
    ASSERT_TRUE(m_form->Tree().SelectObjectInTree(1002));
    m_form->UpdateAddButton();
    EXPECT_EQ(add.text(), "Add");
    EXPECT_TRUE(add.isEnabled());
    add.click();
    EXPECT_TRUE(m_doc->IsObjectShown(1002));
    m_form->UpdateAddButton();
    EXPECT_EQ(add.text(), "Remove");
    add.click();
    EXPECT_FALSE(m_doc->IsObjectShown(1002));
}

TEST_F(LeftFormTest, AHandedOverIdIsSelectedOutsideCompareModeOnly) {
    HandOverWord() = 1003;
    m_form->PollHandOver();
    EXPECT_EQ(HandOverWord().load(), 0u);
    EXPECT_EQ(m_form->Tree().GetSelectedObjectId(), 1003u);
    m_doc->OnTabChanged(2);
    HandOverWord() = 1004;
    m_form->PollHandOver();
    EXPECT_EQ(HandOverWord().load(), 0u);  // cleared and dropped
    EXPECT_NE(m_form->Tree().GetSelectedObjectId(), 1004u);
    HandOverWord() = 1000001;
    m_form->PollHandOver();
    EXPECT_EQ(HandOverWord().load(), 0u);
}

// The "Add >>" button, not compare mode, drops a handed-over id: on the File tab it is hidden, and the id
// is selected in the tree.
TEST_F(LeftFormTest, AHandedOverIdIsSelectedOnTheFileTabInCompareMode) {
    m_doc->OnTabChanged(2);
    m_doc->OnTabChanged(0);
    ASSERT_TRUE(m_doc->IsCompareMode());
    HandOverWord() = 1004;
    m_form->PollHandOver();
    EXPECT_EQ(HandOverWord().load(), 0u);
    EXPECT_EQ(m_form->Tree().GetSelectedObjectId(), 1004u);
}

// Five airplanes added with the button, then back to the Overview: the first stays, also once the tree
// has had the time to report its selection (it had the airplane added last selected).
TEST_F(LeftFormTest, LeavingCompareKeepsTheFirstAirplane) {
    m_doc->OnTabChanged(2);
    const unsigned order[] = {1004, 1001, 1002, 1003, 1005};
    for (unsigned id : order) {
        ASSERT_TRUE(m_form->Tree().SelectObjectInTree(id));
        m_form->UpdateAddButton();
        QTest::mouseClick(&m_form->AddButton(), Qt::LeftButton);
    }
    ASSERT_EQ(m_doc->GetShownCount(), 5);
    m_doc->OnTabChanged(1);
    ProcessEventsFor(3 * CSelectObjectTreeCtrl::kSelectionDelayMs);
    ASSERT_EQ(m_doc->GetShownCount(), 1);
    EXPECT_EQ(m_doc->GetShownObjectId(0), order[0]);
    EXPECT_EQ(m_form->Tree().GetSelectedObjectId(), order[0]);
}

TEST(LibraryFailure, SaysWhyWhenTheReaderKnows) {
    EXPECT_EQ(CTarvikApp::LibraryFailureText(""), "Could not load library!");
    EXPECT_EQ(CTarvikApp::LibraryFailureText("The file is missing."),
              "Could not load library!\nThe file is missing.");
    EXPECT_EQ(CTarvikApp::LibraryFailureReason(""),
              "No data folder is set for this installation (the setting \"DataPath\").");
}

}  // namespace
