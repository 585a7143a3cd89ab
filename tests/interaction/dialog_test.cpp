// The program's dialogs as a user has them: each one, opened as the user opens it, takes the keyboard and
// closes with Escape; the HTML dialogs show where the keyboard's focus is as Tab moves it. The File tab's
// commands keep their report while a later copy hands an object over behind their dialog. The papers of
// the page set-up, large and small, as the File tab and the view modes show them. A search that ends
// behind the File tab or a dialog.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <qpdf/QPDF.hh>

#include "app/document/tarvik_doc.h"
#include "app/frame/left_form.h"
#include "app/frame/main_frame.h"
#include "app/frame/tarvik_view.h"
#include "app/frame/top_bar.h"
#include "app/frame/tt_combo_box.h"
#include "app/startup/single_instance.h"
#include "platform/html/html_view.h"
#include "platform/printengine/print_document.h"
#include "platform/printengine/print_preview.h"
#include "tests/interaction/program.h"
#include "tests/support/later_copy.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_folder.h"
#include "usage/usage_manager.h"

namespace {

// The window the input opened besides the frame.
QWidget* OpenedWindow() {
    const QWidget* frame = &CProgramUnderTest::Get().Frame();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window != frame && window->windowType() != Qt::ToolTip &&
            window->windowType() != Qt::Popup)
            return window;
    }
    return nullptr;
}

// Runs `open`, which shows a window and returns once it has gone (as a modal run does); the window, once
// it is up, is handed to `inWindow`. Meanwhile the watchdog leaves it alone; it closes what `inWindow`
// left open, so that a failing test still ends.
void InOpenedWindow(const std::function<void()>& open, const std::function<void(QWidget&)>& inWindow) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    program.TakeClosed();
    program.SetCloseWindows(false);
    bool handled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* window = handled ? nullptr : OpenedWindow();
        if (!window) return;
        handled = true;
        poll.stop();
        inWindow(*window);
        program.SetCloseWindows(true);
    });
    poll.start(25);
    open();
    program.SetCloseWindows(true);
    EXPECT_TRUE(handled) << "no window opened";
}

// A key as the keyboard gives it: to the focus widget of the active window, or that window.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "no window takes the keyboard";
    QTest::keyClick(target, key, modifiers);
}

// Tab, as the user presses it, until the element with the id has the focus in the dialog's page.
bool TabTo(CHtmlView& view, const std::string& id) {
    for (int press = 0; press < 10; ++press) {
        if (const CHtmlElement focus = view.Document().Focus(); focus && focus.Attribute("id") == id)
            return true;
        PressKey(Qt::Key_Tab);
    }
    return false;
}

void ClickCommand(int command) {
    QPushButton* button = CProgramUnderTest::Get().Left().CommandButton(command);
    ASSERT_TRUE(button && button->isVisible()) << command;
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST(Dialog, EscapeClosesEveryDialog) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    struct SCase {
        std::string name;
        int tab;
        std::function<void()> open;
    };
    int consentAnswer = -1;
    const SCase cases[] = {
        {"About", Tab::kFile, [] { ClickCommand(LeftFormCommand::kAbout); }},
        {"settings", Tab::kFile, [] { ClickCommand(LeftFormCommand::kSettings); }},
        {"message box", Tab::kFile, [] { ClickCommand(LeftFormCommand::kHelp); }},
        {"PDF file", Tab::kFile, [] { ClickCommand(LeftFormCommand::kCreatePdf); }},
        {"print", Tab::kFile, [] { ClickCommand(LeftFormCommand::kPrint); }},
        {"print setup", Tab::kFile, [] { ClickCommand(LeftFormCommand::kPrintSetup); }},
        {"history", Tab::kOverview,
         [&] {
             QToolButton& history = program.Bar().HistoryButton();
             ASSERT_TRUE(history.isVisible());
             QTest::mouseClick(&history, Qt::LeftButton);
         }},
        {"usage consent", Tab::kOverview,
         [&] { consentAnswer = CQssUsageReportManager::GetInstance().ShowConsentDialog(); }},
    };
    for (const SCase& c : cases) {
        program.Bring(c.tab, kSampleAirplanes[0]);
        bool closed = false;
        InOpenedWindow(c.open, [&](QWidget& opened) {
            QPointer<QWidget> window = &opened;
            // The dialog takes the keyboard as it shows, without a window manager too. (Qt counts a
            // dialog active while its parent is, so the test asks for the dialog itself.)
            EXPECT_TRUE(ProcessEventsUntil([&] { return window && QApplication::activeWindow() == window; },
                                           kPatienceMs))
                << c.name << " does not take the keyboard";
            PressKey(Qt::Key_Escape);
            closed = ProcessEventsUntil([&] { return !window || !window->isVisible(); }, kPatienceMs);
        });
        EXPECT_TRUE(closed) << c.name << " stays open after Escape";
        EXPECT_TRUE(program.TakeClosed().empty()) << c.name;
    }
    // Escape is no consent: the question comes again at the next start.
    EXPECT_EQ(consentAnswer, kUsageRemindLater);
}

// The pages of a PDF file; -1 when it cannot be read.
int PdfPageCount(const std::string& path) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(path.c_str());
        return static_cast<int>(pdf.getAllPages().size());
    } catch (const std::exception&) {
        return -1;
    }
}

// Replaces the text of a line edit as the user does: a click into it, Ctrl+A, the new text.
void TypeInto(QLineEdit& edit, const QString& text) {
    QTest::mouseClick(&edit, Qt::LeftButton);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, text);
}

// A click on a radio button's mark (the button takes clicks on its mark and its text only).
void ClickRadio(QRadioButton& button) {
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(button.height() / 2, button.height() / 2));
}

// The page set-up's orientation chosen by its radio button and the dialog ended with Enter.
void ChooseOrientation(const char* radio) {
    InOpenedWindow([] { ClickCommand(LeftFormCommand::kPrintSetup); },
                   [&](QWidget& window) {
                       auto* button = window.findChild<QRadioButton*>(radio);
                       ASSERT_NE(button, nullptr) << radio;
                       ClickRadio(*button);
                       ASSERT_TRUE(button->isChecked()) << radio;
                       QTest::keyClick(&window, Qt::Key_Return);
                   });
}

// While the dialog of a File tab command is open, a later copy of the program hands another object over,
// and the report (with the File tab's pictures and buttons) is built anew behind the dialog. The command
// then goes on with the report it was chosen for: the PDF and the printed file hold the pages of the
// airplane shown when it was chosen, and the new page set-up is stored and shapes the report shown now.
TEST(Dialog, AnObjectHandedOverBehindAReportDialogLeavesTheCommandItsReport) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    constexpr unsigned kB767 = 1003;
    constexpr unsigned kHelicopter = 2001;
    const CTempFolder folder("hangrel-handed-over");
    struct SCase {
        const char* name;
        int command;
        // Completes the dialog; answers the file it wrote ("" for none).
        std::function<std::string(QWidget&)> complete;
    };
    const SCase cases[] = {
        {"Create PDF", LeftFormCommand::kCreatePdf,
         [&](QWidget& window) {
             auto* name = window.findChild<QLineEdit*>("fileNameEdit");
             EXPECT_NE(name, nullptr);
             if (!name) return std::string();
             // The folder the user went to; the name typed there (a whole path would have the dialog
             // pick the folders it passes as they are typed).
             static_cast<QFileDialog&>(window).setDirectory(QString::fromStdString(folder.Folder()));
             TypeInto(*name, "exported.pdf");
             // The keys go to the list of completions the typing opened, which Escape closes.
             if (QWidget* completions = QApplication::activePopupWidget())
                 QTest::keyClick(completions, Qt::Key_Escape);
             QTest::keyClick(name, Qt::Key_Return);
             return folder.Path("exported.pdf");
         }},
        {"Print", LeftFormCommand::kPrint,
         [&](QWidget& window) {
             // Printed to a file: the test program reaches no printing system.
             auto* file = window.findChild<QLineEdit*>("filename");
             EXPECT_TRUE(file && file->isVisible());
             if (!file) return std::string();
             const std::string path = folder.Path("printed.pdf");
             TypeInto(*file, QString::fromStdString(path));
             for (QPushButton* button : window.findChildren<QPushButton*>())
                 if (button->text() == "&Print") QTest::mouseClick(button, Qt::LeftButton);
             return path;
         }},
        {"Print setup", LeftFormCommand::kPrintSetup,
         [&](QWidget& window) {
             auto* landscape = window.findChild<QRadioButton*>("landscape");
             EXPECT_NE(landscape, nullptr);
             if (!landscape) return std::string();
             ClickRadio(*landscape);
             QTest::keyClick(&window, Qt::Key_Return);
             return std::string();
         }},
    };
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().isEmpty()) << "a printer is reachable";
    for (const SCase& c : cases) {
        program.Bring(Tab::kFile, kB767);
        CTarvikDoc& doc = program.Doc();
        const int pages = program.View().GetReportDocument()->GetPageCount();
        ASSERT_GT(pages, 1);
        std::string written;
        InOpenedWindow(
            [&] { ClickCommand(c.command); },
            [&](QWidget& window) {
                ASSERT_TRUE(
                    ProcessEventsUntil([&] { return QApplication::activeWindow() == &window; }, kPatienceMs))
                    << c.name;
                EXPECT_EQ(ClaimBeside(kProgramInstanceName, std::string(), kHelicopter), EClaim::kHandedOver);
                // Behind the dialog: the helicopter's report of one page, and its picture.
                ASSERT_TRUE(ProcessEventsUntil(
                    [&] {
                        return doc.GetShownObjectId(0) == kHelicopter &&
                               program.View().GetReportDocument()->GetPageCount() == 1;
                    },
                    kPatienceMs))
                    << c.name;
                written = c.complete(window);
            });
        EXPECT_TRUE(program.TakeClosed().empty()) << c.name;
        if (!written.empty()) {
            EXPECT_EQ(PdfPageCount(written), pages) << c.name;
        }
        program.ExpectConsistent(c.name);
    }
    // The set-up chosen behind the helicopter's report is stored and shapes it: landscape.
    const std::shared_ptr<const CPrintDocument> report = program.View().GetReportDocument();
    ASSERT_TRUE(report && report->GetPageCount() > 0);
    EXPECT_GT(report->Pages()[0].width, report->Pages()[0].height);
    ChooseOrientation("portrait");
    EXPECT_LT(program.View().GetReportDocument()->Pages()[0].width,
              program.View().GetReportDocument()->Pages()[0].height);
}

// An entry of a list chosen as the user does: a click opens the list, Home and Down go to the entry,
// Return takes it.
void ChooseInList(QComboBox& list, const QString& entry) {
    const int index = list.findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    QTest::mouseClick(&list, Qt::LeftButton);
    QWidget* open = QApplication::activePopupWidget();
    ASSERT_NE(open, nullptr);
    QWidget* keys = open->focusWidget() ? open->focusWidget() : open;
    QTest::keyClick(keys, Qt::Key_Home);
    for (int press = 0; press < list.count() && list.view()->currentIndex().row() < index; ++press)
        QTest::keyClick(keys, Qt::Key_Down);
    QTest::keyClick(keys, Qt::Key_Return);
    EXPECT_EQ(list.currentText(), entry);
}

// A number typed over what a spin box holds.
void TypeNumber(QDoubleSpinBox& box, const QString& number) {
    QTest::mouseClick(&box, Qt::LeftButton);
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&box, number);
}

// The paper chosen in the page set-up: a size of its list, or "Custom" and its width and height in mm.
void ChoosePaper(const QString& size, const QString& width = QString(), const QString& height = QString()) {
    InOpenedWindow([] { ClickCommand(LeftFormCommand::kPrintSetup); },
                   [&](QWidget& window) {
                       ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::activeWindow() == &window; },
                                                      kPatienceMs));
                       auto* list = window.findChild<QComboBox*>("pageSizeCombo");
                       ASSERT_NE(list, nullptr);
                       ChooseInList(*list, size);
                       if (!width.isEmpty()) {
                           auto* across = window.findChild<QDoubleSpinBox*>("pageWidth");
                           auto* down = window.findChild<QDoubleSpinBox*>("pageHeight");
                           ASSERT_TRUE(across && down && across->isEnabled());
                           TypeNumber(*across, width);
                           TypeNumber(*down, height);
                       }
                       QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key_Return);
                   });
}

// The File tab shows every page as a small picture for any paper the page set-up takes: a paper of 1 by
// 1.4 m, and the largest of almost 10 m a side. Each picture has its paper's proportions and no side
// longer than the bound, and the tab shows them (a picture as large as the paper at 72 dpi took 1.5 GB
// for a paper of 7 m, for each page at every rebuild, and was not made at all for 10 m).
TEST(Dialog, TheFileTabPicturesThePagesOfAnyPaperSmall) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    CTarvikView& view = program.View();
    const struct {
        const char* width;
        const char* height;
        int paperWidth;  // page units
        int paperHeight;
    } papers[] = {{"1000", "1400", 10000, 14000}, {"9999.99", "9999.99", 99999, 99999}};
    // Qt keeps a paper in its own units: a tenth of a millimetre may go.
    program.Bring(Tab::kFile, kSampleAirplanes[2]);
    for (const auto& paper : papers) {
        ChoosePaper("Custom", paper.width, paper.height);
        EXPECT_TRUE(program.TakeClosed().empty()) << paper.width;
        const std::shared_ptr<const CPrintDocument> report = view.GetReportDocument();
        ASSERT_TRUE(report && report->GetPageCount() > 1);
        ASSERT_NEAR(report->Pages()[0].width, paper.paperWidth, 10) << "the set-up was not taken";
        ASSERT_NEAR(report->Pages()[0].height, paper.paperHeight, 10);
        ASSERT_EQ(static_cast<int>(view.PagePictures().size()), report->GetPageCount()) << paper.width;
        for (const QImage& picture : view.PagePictures()) {
            ASSERT_FALSE(picture.isNull()) << paper.width;
            EXPECT_LE(std::max(picture.width(), picture.height()), CTarvikView::kPictureMaxSide)
                << paper.width;
            EXPECT_NEAR(static_cast<double>(picture.width()) / picture.height(),
                        static_cast<double>(paper.paperWidth) / paper.paperHeight, 0.01)
                << paper.width;
        }
        EXPECT_EQ(view.PagePictureRects().size(), view.PagePictures().size()) << "pictures not shown";
        program.ExpectConsistent(paper.width);
    }
    ChoosePaper("A4");
    EXPECT_EQ(view.GetReportDocument()->Pages()[0].width, 2100);
}

// On a paper so small that a page of the report runs on over two, each view mode chosen in the top bar
// shows the page of its own heading, also those after the page that ran on.
TEST(Dialog, OnASmallPaperEachViewModeShowsItsOwnPage) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    program.Bring(Tab::kFile, kSampleAirplanes[2]);
    ChoosePaper("A7");
    program.Activate();
    QTabBar& tabs = program.Bar().Tabs();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(Tab::kOverview).center());
    ASSERT_FALSE(program.Doc().IsFileTab());
    const std::shared_ptr<const CPrintDocument> report = program.View().GetReportDocument();
    ASSERT_TRUE(report);
    ASSERT_GT(report->GetPageCount(), static_cast<int>(program.Doc().GetPageList().size()))
        << "no page runs on over two";
    QComboBox& modes = program.Bar().ViewModes();
    const CPrintPreview& preview = *program.View().GetPreview();
    for (int i = modes.count() - 1; i >= 0; --i) {
        const std::string mode = modes.itemText(i).toStdString();
        ChooseInList(modes, modes.itemText(i));
        // The page list names the page in full ("Jet blast impact length"), the list short.
        std::string heading;
        for (const SReportPageEntry& entry : program.Doc().GetPageList())
            if (entry.key == program.Doc().GetCurrentPageKey()) heading = "Hangrel 3 - " + entry.name;
        ASSERT_FALSE(heading.empty()) << mode;
        const int page = preview.GetCurrentPage();
        ASSERT_GE(page, 1) << mode;
        // The heading, wrapped on a narrow paper.
        bool headed = false;
        for (const SPageItem& item : report->Pages()[static_cast<size_t>(page) - 1].items) {
            std::string text;
            for (const STextLine& line : item.lines) text += (text.empty() ? "" : " ") + line.text;
            headed = headed || (item.kind == EPageItemKind::Text && text == heading);
        }
        EXPECT_TRUE(headed) << mode << " shows page " << page;
    }
    program.ExpectConsistent("A7");
    program.Bring(Tab::kFile, kSampleAirplanes[2]);
    ChoosePaper("A4");
}

// A search typed just before the user goes on ends after its half second: its list drops down only where
// the box still shows and no dialog holds the input. Over the File tab, which hides the box, or over the
// help's message opened by F1, the list took every click and key until it closed.
TEST(Dialog, ASearchEndingBehindTheFileTabOrADialogDropsNoList) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    struct SCase {
        const char* after;
        std::function<void()> goOn;
    };
    const SCase cases[] = {
        {"the File tab",
         [&] {
             QTabBar& tabs = program.Bar().Tabs();
             QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(Tab::kFile).center());
             ASSERT_TRUE(program.Doc().IsFileTab());
             ProcessEventsFor(2 * CTarvikDoc::kSearchDelayMs);
         }},
        {"F1",
         [&] {
             InOpenedWindow([&] { QTest::keyClick(program.Bar().SearchBox().lineEdit(), Qt::Key_F1); },
                            [&](QWidget& window) {
                                ProcessEventsFor(2 * CTarvikDoc::kSearchDelayMs);
                                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                                QTest::keyClick(&window, Qt::Key_Escape);
                            });
         }},
    };
    for (const SCase& c : cases) {
        program.Bring(Tab::kOverview, kSampleAirplanes[0]);
        // A list that drops down stays for the test to see.
        program.SetClosePopups(false);
        QLineEdit& edit = *program.Bar().SearchBox().lineEdit();
        QTest::mouseClick(&edit, Qt::LeftButton);
        QTest::keyClicks(&edit, "737");
        ASSERT_TRUE(program.Doc().IsSearchPending());
        c.goOn();
        QWidget* list = QApplication::activePopupWidget();
        EXPECT_EQ(list, nullptr) << "after " << c.after << ": "
                                 << (list ? list->metaObject()->className() : "");
        program.SetClosePopups(true);
        program.CloseOpened();
        program.TakeClosed();
    }
}

// Tab goes from control to control of the consent page, and the control that has the focus shows it: the
// page around it looks different from the page with the focus on the next control.
TEST(Dialog, TheConsentPageShowsWhereTheFocusIs) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    program.Bring(Tab::kOverview, 0);
    struct SStop {
        std::string name;
        QRect around;
        QImage picture;
    };
    std::vector<SStop> stops;
    InOpenedWindow(
        [] { CQssUsageReportManager::GetInstance().ShowConsentDialog(); },
        [&](QWidget& window) {
            ASSERT_TRUE(
                ProcessEventsUntil([&] { return QApplication::activeWindow() == &window; }, kPatienceMs));
            CHtmlView* view = CHtmlView::Find(&window);
            ASSERT_NE(view, nullptr);
            // The pointer rests beside the page's controls: a hover is no focus mark.
            PointAt(view, QPoint(2, 2));
            for (int press = 0; press < 10; ++press) {
                PressKey(Qt::Key_Tab);
                const CHtmlElement focus = view->Document().Focus();
                const std::string name =
                    focus ? focus.TagName() + "#" + focus.Attribute("id").value_or("") : "none";
                if (!stops.empty() && name == stops.front().name) break;  // round the page
                const auto box = focus ? view->Renderer().ElementBox(focus) : std::nullopt;
                ASSERT_TRUE(box) << name;
                stops.push_back({name, box->adjusted(-4, -4, 4, 4), view->grab().toImage()});
            }
            // Closed before the watchdog may take it, which would hand it to the next test.
            QPointer<QWidget> open = &window;
            PressKey(Qt::Key_Escape);
            EXPECT_TRUE(ProcessEventsUntil([&] { return !open || !open->isVisible(); }, kPatienceMs));
        });
    EXPECT_TRUE(program.TakeClosed().empty());
    // Both answers, both buttons and the maker's link.
    ASSERT_EQ(stops.size(), 5u);
    for (size_t i = 0; i < stops.size(); ++i) {
        const SStop& stop = stops[i];
        const SStop& next = stops[(i + 1) % stops.size()];
        EXPECT_NE(stop.picture.copy(stop.around), next.picture.copy(stop.around))
            << stop.name << " shows no mark of the focus";
    }
}

// The consent page's focused button presses with Return and with keypad Enter, as with Space: OK reached
// by Tab gives the answer chosen (one chosen with Space too), "Remind Me Later" asks again next time.
TEST(Dialog, ReturnAndEnterPressTheConsentPagesFocusedButton) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    program.Bring(Tab::kOverview, 0);
    struct SCase {
        const char* name;
        const char* answer;  // the radio button chosen with Space first, or none
        const char* button;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int result;
    };
    const SCase cases[] = {
        {"OK, Return", nullptr, "btnOk", Qt::Key_Return, Qt::NoModifier, kUsageConsentYes},
        {"OK, keypad Enter", nullptr, "btnOk", Qt::Key_Enter, Qt::KeypadModifier, kUsageConsentYes},
        {"No, OK, Return", "NO", "btnOk", Qt::Key_Return, Qt::NoModifier, kUsageConsentNo},
        {"later, Return", nullptr, "btnLater", Qt::Key_Return, Qt::NoModifier, kUsageRemindLater},
        {"later, keypad Enter", nullptr, "btnLater", Qt::Key_Enter, Qt::KeypadModifier, kUsageRemindLater},
    };
    for (const SCase& c : cases) {
        int answer = -1;
        bool closed = false;
        InOpenedWindow([&] { answer = CQssUsageReportManager::GetInstance().ShowConsentDialog(); },
                       [&](QWidget& window) {
                           QPointer<QWidget> open = &window;
                           ASSERT_TRUE(ProcessEventsUntil(
                               [&] { return QApplication::activeWindow() == &window; }, kPatienceMs));
                           CHtmlView* view = CHtmlView::Find(&window);
                           ASSERT_NE(view, nullptr);
                           if (c.answer) {
                               ASSERT_TRUE(TabTo(*view, c.answer)) << c.name;
                               PressKey(Qt::Key_Space);
                           }
                           ASSERT_TRUE(TabTo(*view, c.button)) << c.name;
                           PressKey(c.key, c.modifiers);
                           closed =
                               ProcessEventsUntil([&] { return !open || !open->isVisible(); }, kPatienceMs);
                           // Left open, it is closed here rather than by the watchdog of the next test.
                           if (open) PressKey(Qt::Key_Escape);
                       });
        EXPECT_TRUE(closed) << c.name << ": the key left the dialog open";
        EXPECT_EQ(answer, c.result) << c.name;
        EXPECT_TRUE(program.TakeClosed().empty()) << c.name;
    }
}

}  // namespace
