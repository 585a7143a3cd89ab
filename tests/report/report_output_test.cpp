#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include <json/writer.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "platform/printengine/print_document.h"
#include "platform/registry/registry_store.h"
#include "report/kr_file_dialog.h"
#include "report/report_output.h"
#include "settings/product_registry.h"
#include "tests/support/fault_injection.h"
#include "tests/support/qt_app.h"
#include "tests/support/run_command.h"
#include "tests/support/sample_report.h"
#include "tests/support/temp_settings.h"

namespace {

std::string ReadAll(const std::string& path) { return CTempSettingsFolder::Read(path); }

// A host with the dialog answered by the test, the message box and the desktop recorded.
struct STestHost : IReportHost {
    // The document stays the caller's.
    STestHost(CPrintDocument* doc, CRegistry& registry)
        : document(std::shared_ptr<CPrintDocument>(), doc), registry(registry), settings(registry) {}
    std::shared_ptr<CPrintDocument> GetReportDocument() override { return document; }
    bool IsCompareMode() const override { return compare; }
    std::string GetCurrentObjectName() const override { return name; }
    QWidget* GetDialogParent() override { return nullptr; }
    void OnPrinterSetupChanged() override { ++setupChanges; }
    CRegistryFile& GetUserSettings() override { return registry.User(); }
    CProductSettings& GetProductSettings() override { return settings; }
    bool ChoosePdfPath(const std::string& proposedName, std::string& path) override {
        proposed = proposedName;
        path = chosen;
        return !chosen.empty();
    }
    void ShowError(const std::string& message) override {
        errors.push_back(message);
        if (showBox) IReportHost::ShowError(message);
    }
    void OpenFile(const std::string& path) override { opened.push_back(path); }

    std::shared_ptr<CPrintDocument> document;
    CRegistry& registry;
    CProductSettings settings;
    bool compare = false;
    bool showBox = false;  // the interface's own message box as well
    std::string name = "SA-300";
    std::string chosen;
    std::string proposed;
    int setupChanges = 0;
    std::vector<std::string> errors;
    std::vector<std::string> opened;
};

struct ReportOutputFixture : ::testing::Test {
    CTempSettingsFolder folder;
    std::unique_ptr<CRegistry> registry;

    void SetUp() override {
        TestApplication();
        registry = std::make_unique<CRegistry>(folder.MachinePath(), folder.UserPath());
    }
    void WriteMachinePassword(const std::string& password) {
        Json::Value root;
        root[GetProductRegistryKey()]["PdfOwnerPassword"] = password;
        CTempSettingsFolder::Write(folder.MachinePath(),
                                   Json::writeString(Json::StreamWriterBuilder(), root));
        registry = std::make_unique<CRegistry>(folder.MachinePath(), folder.UserPath());
    }
};

TEST_F(ReportOutputFixture, ExportedPdfIsEncryptedForPrintingOnly) {
    WriteMachinePassword("site-owner-password-0123456789");
    CPrintDocument doc;
    BuildSampleReport(doc);
    STestHost host(&doc, *registry);
    ApplyReportPdfOptions(doc, host.GetProductSettings());
    host.chosen = folder.Path("SA-300.pdf");
    ASSERT_TRUE(ExportPdf(host));
    EXPECT_EQ(host.proposed, "SA-300.pdf");
    EXPECT_EQ(host.opened, std::vector<std::string>{host.chosen});
    EXPECT_TRUE(host.errors.empty());

    // Opens without a password; revision 3, print and high-quality print only.
    QPDF pdf;
    pdf.processFile(host.chosen.c_str());
    int revision = 0, permissions = 0;
    ASSERT_TRUE(pdf.isEncrypted(revision, permissions));
    EXPECT_EQ(revision, 3);
    EXPECT_EQ(permissions & 0xF3C, 2052);
    EXPECT_TRUE(pdf.allowPrintHighRes());
    EXPECT_FALSE(pdf.allowExtractAll());
    EXPECT_FALSE(pdf.allowModifyAll());
    EXPECT_EQ(pdf.getPDFVersion(), "1.4");
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "Hangrel 3");
    EXPECT_EQ(info.getKey("/Creator").getUTF8Value(), "Hangrel 3");
    EXPECT_EQ(pdf.getAllPages().size(), 5u);

    // The owner password is the machine's, not the built-in default; the user password is empty.
    EXPECT_TRUE(pdf.userPasswordMatched());
    EXPECT_FALSE(pdf.ownerPasswordMatched());
    QPDF owner;
    owner.processFile(host.chosen.c_str(), "site-owner-password-0123456789");
    EXPECT_TRUE(owner.ownerPasswordMatched());
    QPDF builtIn;
    EXPECT_ANY_THROW(builtIn.processFile(host.chosen.c_str(), kDefaultPdfOwnerPassword));

    // The texts are extractable with the owner password. (Copying without it is refused by the
    // permissions above; this extractor does not enforce them.)
    const std::string text =
        RunCommand("pdftotext -opw site-owner-password-0123456789 '" + host.chosen + "' - 2>&1");
    EXPECT_NE(text.find("Sample Airliner - SA-300"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 5 of 5"), std::string::npos) << text;
    EXPECT_NE(text.find("Max take-off weight"), std::string::npos) << text;
}

TEST_F(ReportOutputFixture, OwnerPasswordDefaultsWhenTheMachineNamesNone) {
    EXPECT_EQ(std::string(kDefaultPdfOwnerPassword).size(), 30u);
    CPrintDocument doc;
    STestHost host(&doc, *registry);
    ApplyReportPdfOptions(doc, host.GetProductSettings());
    EXPECT_EQ(doc.GetPdfOptions().ownerPassword, kDefaultPdfOwnerPassword);
    EXPECT_EQ(doc.GetPdfOptions().version, 1400);
    EXPECT_EQ(doc.GetPdfOptions().permissions, 2052u);
    EXPECT_TRUE(doc.GetPdfOptions().encrypt);
}

// Makes a folder unwritable, for root too (immutable); false when the system allows neither.
bool MakeUnwritable(const std::string& path, bool on) {
    chmod(path.c_str(), on ? 0555 : 0755);
    if (geteuid() == 0) {
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        if (!ok) return false;
    }
    if (!on) return true;
    const std::string probe = path + "/probe";
    std::ofstream test(probe);
    if (test) {
        std::filesystem::remove(probe);
        return false;
    }
    return true;
}

TEST_F(ReportOutputFixture, FailedWriteKeepsTheOldFileAndTellsTheUser) {
    const std::string locked = folder.Path("locked");
    std::filesystem::create_directories(locked);
    const std::string target = locked + "/SA-300.pdf";
    CTempSettingsFolder::Write(target, "the old file");
    if (!MakeUnwritable(locked, true)) GTEST_SKIP() << "no way to make a folder unwritable here";

    CPrintDocument doc;
    BuildSampleReport(doc, 1);
    STestHost host(&doc, *registry);
    ApplyReportPdfOptions(doc, host.GetProductSettings());
    host.chosen = target;
    const bool written = ExportPdf(host);
    MakeUnwritable(locked, false);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(target), "the old file");
    EXPECT_EQ(host.errors.size(), 1u);
    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(std::filesystem::directory_iterator(locked)->path().filename(), "SA-300.pdf");
}

TEST_F(ReportOutputFixture, CancelWritesNothing) {
    CPrintDocument doc;
    BuildSampleReport(doc, 1);
    STestHost host(&doc, *registry);
    EXPECT_FALSE(ExportPdf(host));
    EXPECT_TRUE(host.opened.empty());
    EXPECT_TRUE(host.errors.empty());
    STestHost noDocument(nullptr, *registry);
    noDocument.chosen = folder.Path("x.pdf");
    EXPECT_FALSE(ExportPdf(noDocument));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("x.pdf")));
}

TEST(DefaultPdfFileName, CompareModeAndNamesThatAreNoFileNames) {
    struct Case {
        bool compare;
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {true, "SA-300", "Aircraft comparison.pdf"},
        {false, "SA-300 Freighter", "SA-300 Freighter.pdf"},
        {false, "A/B", ""},
        {false, "C:D", ""},
        {false, "Q?", ""},
        {false, std::string(251, 'x'), std::string(251, 'x') + ".pdf"},
        {false, std::string(252, 'x'), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultPdfFileName(c.compare, c.name), c.expected) << c.name;
}

TEST_F(ReportOutputFixture, PrinterSetupSurvivesSaveAndLoad) {
    CPrintDocument doc(std::make_shared<CFixedFontMetrics>());
    SPrinterSetup setup;
    setup.landscape = true;
    setup.copies = 2;
    doc.SetPrinterSetup(setup);
    ASSERT_TRUE(SavePrinterSetup(doc, registry->User()));

    // A later start: a new registry over the same files, a new report.
    CRegistry later(folder.MachinePath(), folder.UserPath());
    CPrintDocument rebuilt(std::make_shared<CFixedFontMetrics>());
    ASSERT_TRUE(LoadPrinterSetup(rebuilt, later.User()));
    EXPECT_EQ(rebuilt.GetPrinterSetup(), setup);
    rebuilt.StartPage();
    EXPECT_EQ(rebuilt.GetPageWidth(), 2970);
    EXPECT_EQ(rebuilt.GetPageHeight(), 2100);

    // A stored value that is no set-up leaves the default printer's.
    const std::string key = GetProductRegistryKey() + "\\CurrentUser";
    for (const SRegValue& bad : {SRegValue::FromString("x"), SRegValue::FromBinary({1, 2, 3})}) {
        ASSERT_TRUE(later.User().SetValue(key, "PrinterSetup", bad));
        CPrintDocument other(std::make_shared<CFixedFontMetrics>());
        EXPECT_FALSE(LoadPrinterSetup(other, later.User()));
        EXPECT_EQ(other.GetPrinterSetup(), SPrinterSetup{});
    }
    CTempSettingsFolder empty;
    CRegistry none(empty.MachinePath(), empty.UserPath());
    EXPECT_FALSE(LoadPrinterSetup(doc, none.User()));
}

// Runs `answer` on the modal dialog of type T once it is up.
template <class T>
void WhenModal(std::function<void(T&)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

// A print that does not reach its printer (here a file in a folder that does not exist) is told.
TEST_F(ReportOutputFixture, FailedPrintIsTold) {
    CPrintDocument doc;
    BuildSampleReport(doc, 1);
    STestHost host(&doc, *registry);
    const std::string unreachable = folder.Path("no such folder/report.pdf");
    WhenModal<QPrintDialog>([&](QPrintDialog& dialog) {
        dialog.printer()->setOutputFileName(QString::fromStdString(unreachable));
        dialog.done(QDialog::Accepted);
    });
    PrintReport(host);
    EXPECT_EQ(host.errors, std::vector<std::string>{kPrintFailedText});
    EXPECT_FALSE(std::filesystem::exists(unreachable));

    // A print the user cancels is no failure.
    WhenModal<QPrintDialog>([](QPrintDialog& dialog) { dialog.reject(); });
    PrintReport(host);
    EXPECT_EQ(host.errors.size(), 1u);
}

// The message of a failed export quotes the path as written: markup in a folder's name is shown as
// characters in one line, not drawn as a heading and a picture.
TEST_F(ReportOutputFixture, AFailureMessageShowsMarkupInAPathAsText) {
    CTempSettingsFolder::Write(folder.Path("a-file"), "x");  // a folder that is a file: the write fails
    CPrintDocument doc;
    BuildSampleReport(doc, 1);
    STestHost host(&doc, *registry);
    host.showBox = true;
    host.chosen =
        folder.Path("a-file") + "/<h1>Big</h1><img src=\"/no/such.png\" width=\"400\" height=\"300\">.pdf";
    QSize shown;
    int lineHeight = 0;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        const QLabel* text = box.findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->text().indexOf("<h1>Big</h1>"), -1);
        shown = text->sizeHint();
        lineHeight = text->fontMetrics().height();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    EXPECT_FALSE(ExportPdf(host));
    ASSERT_EQ(host.errors.size(), 1u);
    // A few lines of text, and no heading or 300-pixel picture among them.
    EXPECT_LT(shown.height(), 300);
    EXPECT_GT(shown.height(), lineHeight);
}

// A set-up that cannot be stored (a full disk) is told, and the stored one stays.
TEST_F(ReportOutputFixture, PrinterSetupThatCannotBeStoredIsTold) {
    CPrintDocument doc(std::make_shared<CFixedFontMetrics>());
    ASSERT_TRUE(SavePrinterSetup(doc, registry->User()));
    const std::string before = ReadAll(folder.UserPath());
    STestHost host(&doc, *registry);
    SPrinterSetup changed;
    changed.landscape = true;
    doc.SetPrinterSetup(changed);  // the dialog starts from it and keeps it
    WhenModal<QDialog>([](QDialog& dialog) { dialog.done(QDialog::Accepted); });
    {
        const CDiskFullGuard full(16);
        PrinterSetup(host);
    }
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].rfind("The printer set-up could not be saved: the settings file \"" +
                                       folder.UserPath() + "\" cannot be written: ",
                                   0),
              0u)
        << host.errors[0];
    EXPECT_NE(host.errors[0].find("\nThe report keeps the set-up it had."), std::string::npos);
    EXPECT_EQ(host.setupChanges, 1);
    EXPECT_EQ(ReadAll(folder.UserPath()), before);
    CPrintDocument rebuilt(std::make_shared<CFixedFontMetrics>());
    ASSERT_TRUE(LoadPrinterSetup(rebuilt, registry->User()));
    EXPECT_EQ(rebuilt.GetPrinterSetup(), SPrinterSetup{});
}

TEST(KrFileDialog, SavesPdfWithTheProgramsCaptions) {
    TestApplication();
    CKrFileDialog dialog("SA-300.pdf", nullptr);
    const QString systemTitle = dialog.windowTitle();
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.defaultSuffix(), "pdf");
    EXPECT_EQ(dialog.nameFilters(), QStringList{"PDF File (*.pdf)"});
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "&Save");
    EXPECT_EQ(dialog.labelText(QFileDialog::FileName), "File &name");
    EXPECT_EQ(dialog.labelText(QFileDialog::Reject), "Cancel");
    ASSERT_FALSE(dialog.selectedFiles().isEmpty());
    EXPECT_TRUE(dialog.selectedFiles().front().endsWith("SA-300.pdf"));
    dialog.SetTitle("");
    EXPECT_EQ(dialog.windowTitle(), systemTitle);
    dialog.SetTitle("Save As PDF File");
    EXPECT_EQ(dialog.windowTitle(), "Save As PDF File");
}

// Every caption with an "&" has a control for its letter, so the "&" is not shown ("Look &in" and
// "Files of &type" showed it); Alt and the letter go to that control.
TEST(KrFileDialog, CaptionLettersAreMnemonicsNotAmpersands) {
    TestApplication();
    CKrFileDialog dialog("SA-300.pdf", nullptr);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    int captions = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->text().contains('&')) continue;
        ++captions;
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    EXPECT_EQ(captions, 3);  // look in, file name, files of type
    struct SCase {
        Qt::Key letter;
        const char* control;
    };
    for (const SCase& c : {SCase{Qt::Key_I, "lookInCombo"}, SCase{Qt::Key_T, "fileTypeCombo"},
                           SCase{Qt::Key_N, "fileNameEdit"}}) {
        QWidget* control = dialog.findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        QTest::keyClick(QApplication::focusWidget(), c.letter, Qt::AltModifier);
        EXPECT_TRUE(control->hasFocus()) << c.control;
    }
}

}  // namespace
