#include "htmlui/htm_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "htmlui/htm_button_ctrl.h"
#include "platform/html/html_view.h"
#include "tests/support/qt_app.h"

namespace {

// Pages of the tests, compiled in from tests/htmlui/pages (":/res/HTML/#900" and on).
constexpr unsigned kSamplePage = 900;
constexpr unsigned kPlainPage = 901;

class CSampleDialog : public CHTMDialog {
public:
    CHTMButtonCtrl ok{"ok", WindowField()};
    CHTMButtonCtrl cancel{"cancel", WindowField()};
    CHTMCheckBoxCtrl again{"again", WindowField()};
    bool allowClicks = true;
    int closeAsks = 0;
    std::vector<std::pair<std::string, int>> commands;
    std::vector<std::function<void(CSampleDialog&)>> onReady;
    std::vector<std::string> clicked;  // ids of the elements pressed, in order
    std::function<void(CSampleDialog&, const std::string&)> onClick;

    explicit CSampleDialog(unsigned id = kSamplePage) : CHTMDialog(id) {
        AddCtrl(&ok);
        AddCtrl(&cancel);
        AddCtrl(&again);
        ok.SetTooltipText("Accept <b>now</b> -> go");
        again.SetTooltipText("Keeps the answer");
    }
    std::string GetTagValue(const std::string& name) override {
        if (name == "NAME") return "World";
        if (name == "SELF") return "[<[SELF]>]";
        if (name == "ONE") return "1";
        if (name == "TWO") return "2";
        return {};
    }
    bool OnElementClick(const SHTMElementClick& click) override {
        if (click.code == 8) ++closeAsks;
        if (click.code == 0) {
            const std::string id = click.element.GetAttribute("id");
            clicked.push_back(id);
            if (onClick) onClick(*this, id);
        }
        return allowClicks;
    }
    bool OnReady() override {
        auto steps = std::move(onReady);
        for (auto& s : steps) s(*this);
        return true;
    }
    bool GetContextMenuItems(const std::string& owner, const SHTMCtrlValue& value,
                             std::vector<SHTMContextMenuItem>& items) override {
        if (owner != "again") return false;
        items = {{"&Copy", 11, false, false}, {"-", 0}, {"Paste", 12, value.number == 0, true}};
        return true;
    }
    bool OnContextMenuCommand(const std::string& owner, const SHTMContextMenuCommand& command) override {
        commands.emplace_back(owner, command.commandId);
        return true;
    }
    CHtmlDocument& Doc() { return static_cast<CHTMDialogWindow*>(Window())->View()->Document(); }
    CHtmlElement Find(const char* selector) { return Doc().Root().SelectFirst(selector); }
    CHtmlView* View() { return static_cast<CHTMDialogWindow*>(Window())->View(); }
    // Tab, as the user presses it, until the element with the id has the focus.
    bool TabTo(const std::string& id) {
        for (int press = 0; press < 10; ++press) {
            if (CHtmlElement focus = Doc().Focus(); focus && focus.Attribute("id") == id) return true;
            QTest::keyClick(View(), Qt::Key_Tab);
        }
        return false;
    }
    void Click(const char* selector, int button = 0) {
        CHtmlElement e = Find(selector);
        Doc().MouseDown(e, 5, 5, button);
        Doc().MouseUp(e, 5, 5, button);
    }
};

// Runs a modal dialog with the given steps once it is ready; answers its result (-99 when the steps
// left it open).
int RunModal(CSampleDialog& dialog, QWidget* owner, std::function<void(CSampleDialog&)> step) {
    dialog.onReady.push_back(std::move(step));
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&dialog] { dialog.EndDialog(-99); });
    watchdog.start(5000);
    return dialog.DoModal(owner);
}

TEST(HtmDialog, ModalFromResourceWithPlaceholdersLayoutAndResult) {
    TestApplication();
    QWidget owner;
    owner.setGeometry(100, 80, 600, 400);
    owner.show();
    CSampleDialog dialog;
    bool ownerDisabled = false;
    QRect rect;
    std::string text;
    int result = RunModal(dialog, &owner, [&](CSampleDialog& d) {
        ownerDisabled = !owner.isEnabled();
        rect = d.Rect();
        text = d.Find("#text").Text();
        EXPECT_EQ(d.Window()->property("KrHTMDialog").toInt(), 1);
        int answer = 0;
        QMetaObject::invokeMethod(d.Window(), "QueryPrivate", Q_RETURN_ARG(int, answer), Q_ARG(int, 0x7101));
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(d.Window()->windowTitle(), "Sample World");
        d.Click("#ok");
    });
    EXPECT_EQ(result, CHTMDialog::IdOk);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(text, "Hello World [<[SELF]>] 12 UNKNOWN TAG USED (MISSING) <[open");
    EXPECT_EQ(rect.size(), QSize(360, 220));
    const QRect o = owner.frameGeometry();
    EXPECT_EQ(rect.topLeft(), QPoint(o.x() + (o.width() - 360) / 2, o.y() + (o.height() - 220) / 2));
    EXPECT_EQ(dialog.closeAsks, 1);  // the close after the button was asked too

    // Run again: a fresh result, and the close box gives the default code.
    dialog.SetResult(CHTMDialog::IdYes);
    result = RunModal(dialog, &owner, [](CSampleDialog& d) { d.Window()->close(); });
    EXPECT_EQ(result, CHTMDialog::IdCancel);
}

TEST(HtmDialog, ButtonNamesAndRefusedClicks) {
    TestApplication();
    struct {
        const char* name;
        int result;
    } cases[] = {{"ok", 1},  {"Cancel", 2}, {"ABORT ", 3}, {"retry ", 4}, {"IGNORE", 5},
                 {"yes", 6}, {"NO", 7},     {"close", 8},  {"HELP", 9}};
    for (const auto& c : cases) {
        CSampleDialog dialog;
        int result = RunModal(dialog, nullptr, [&](CSampleDialog& d) {
            d.Find("#named").SetAttribute("name", c.name);
            d.Click("#named");
        });
        EXPECT_EQ(result, c.result) << c.name;
    }
    // "ABORT" without its blank is no known name: the dialog stays open.
    CSampleDialog dialog;
    bool stillOpen = false;
    int result = RunModal(dialog, nullptr, [&](CSampleDialog& d) {
        d.Find("#named").SetAttribute("name", "ABORT");
        d.Click("#named");
        QTimer::singleShot(30, [&] {
            stillOpen = d.IsOpen();
            d.allowClicks = false;  // a refused click on OK keeps it open with its result
            d.Click("#ok");
            QTimer::singleShot(30, [&] {
                stillOpen = stillOpen && d.IsOpen() && d.Result() == CHTMDialog::IdCancel;
                d.allowClicks = true;
                d.EndDialog(42);
            });
        });
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 42);
}

TEST(HtmDialog, NoMonitoringClosesWithoutAsking) {
    TestApplication();
    CSampleDialog dialog(kPlainPage);  // carries "qsdontmonitor"
    dialog.allowClicks = false;
    int result = RunModal(dialog, nullptr, [](CSampleDialog& d) { d.Click("#ok"); });
    EXPECT_EQ(result, CHTMDialog::IdOk);
    EXPECT_EQ(dialog.closeAsks, 0);
}

void PressKey(CHTMDialog& dialog, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(static_cast<CHTMDialogWindow*>(dialog.Window())->View(), &press);
}

TEST(HtmDialog, EnterAndEscapeClickTheRoleButtons) {
    TestApplication();
    for (auto [key, expected] : {std::pair{Qt::Key_Return, 1}, std::pair{Qt::Key_Escape, 2}}) {
        CSampleDialog dialog;
        int result = RunModal(dialog, nullptr, [key](CSampleDialog& d) { PressKey(d, key); });
        EXPECT_EQ(result, expected);
    }
    // A page without the role buttons, with the focus on no button: Enter does nothing.
    CSampleDialog plain;
    bool stayed = false;
    int result = RunModal(plain, nullptr, [&stayed](CSampleDialog& d) {
        CHtmlElement ok = d.Find("#ok");
        ok.SetAttribute("role", std::nullopt);
        ok.SetState(0, HtmlStateFocus);
        PressKey(d, Qt::Key_Return);
        QApplication::processEvents();
        stayed = d.IsOpen() && d.clicked.empty();
        d.EndDialog(77);
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, 77);
}

// Return and keypad Enter press the focused button, as Space does; with the focus on anything else (a check
// box, a link) they press the default button, and leave the check box and the link alone.
TEST(HtmDialog, ReturnAndEnterPressTheFocusedButton) {
    TestApplication();
    std::vector<QUrl> opened;
    CHTMDialog::SetUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    struct {
        const char* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int result;
        const char* pressed;
    } cases[] = {
        {"ok", Qt::Key_Return, Qt::NoModifier, CHTMDialog::IdOk, "ok"},
        {"ok", Qt::Key_Enter, Qt::KeypadModifier, CHTMDialog::IdOk, "ok"},
        {"cancel", Qt::Key_Return, Qt::NoModifier, CHTMDialog::IdCancel, "cancel"},
        {"cancel", Qt::Key_Enter, Qt::KeypadModifier, CHTMDialog::IdCancel, "cancel"},
        {"named", Qt::Key_Return, Qt::NoModifier, CHTMDialog::IdYes, "named"},
        {"named", Qt::Key_Enter, Qt::KeypadModifier, CHTMDialog::IdYes, "named"},
        {"named", Qt::Key_Space, Qt::NoModifier, CHTMDialog::IdYes, "named"},
        {"againBox", Qt::Key_Return, Qt::NoModifier, CHTMDialog::IdOk, "ok"},
        {"link", Qt::Key_Enter, Qt::KeypadModifier, CHTMDialog::IdOk, "ok"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.focus) + " key " + std::to_string(c.key);
        CSampleDialog dialog;
        bool checked = true;
        int result = RunModal(dialog, nullptr, [&](CSampleDialog& d) {
            d.Find("#named").SetAttribute("name", "YES");
            ASSERT_TRUE(d.TabTo(c.focus)) << what;
            QTest::keyClick(d.View(), c.key, c.modifiers);
            checked = d.Find("#againBox").State() & HtmlStateChecked;
        });
        EXPECT_EQ(result, c.result) << what;
        EXPECT_EQ(dialog.clicked, std::vector<std::string>{c.pressed}) << what;
        EXPECT_FALSE(checked) << what;
    }
    EXPECT_TRUE(opened.empty());
    CHTMDialog::SetUrlOpener(nullptr);
}

// A held key presses the focused button once: its repeats press nothing, with Return as with Space.
TEST(HtmDialog, AHeldKeyPressesOnce) {
    TestApplication();
    for (auto [key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers(Qt::NoModifier)},
                                  std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)},
                                  std::pair{Qt::Key_Space, Qt::KeyboardModifiers(Qt::NoModifier)}}) {
        CSampleDialog dialog;
        int result = RunModal(dialog, nullptr, [&](CSampleDialog& d) {
            ASSERT_TRUE(d.TabTo("named"));  // a button without a known name: the dialog stays
            QTest::simulateEvent(d.View(), true, key, modifiers, QString(), false);
            for (int repeat = 0; repeat < 3; ++repeat)
                QTest::simulateEvent(d.View(), true, key, modifiers, QString(), true);
            QTest::simulateEvent(d.View(), false, key, modifiers, QString(), false);
            QApplication::processEvents();
            d.EndDialog(77);
        });
        EXPECT_EQ(result, 77) << key;
        EXPECT_EQ(dialog.clicked, std::vector<std::string>{"named"}) << key;
    }
}

// A Return that presses a button which opens a second modal dialog presses nothing in the new one: its
// repeats reach the new dialog, whose default button has the focus.
TEST(HtmDialog, AReturnThatOpensADialogDoesNotPressInIt) {
    TestApplication();
    CSampleDialog first, second;
    int inner = 0;
    std::vector<std::string> pressedInside;
    first.onClick = [&](CSampleDialog&, const std::string& id) {
        if (id != "named") return;
        inner = RunModal(second, first.Window(), [&](CSampleDialog& b) {
            QTest::simulateEvent(b.View(), true, Qt::Key_Return, Qt::NoModifier, QString(), true);
            QTest::simulateEvent(b.View(), false, Qt::Key_Return, Qt::NoModifier, QString(), false);
            QApplication::processEvents();
            pressedInside = b.clicked;
            b.EndDialog(77);
        });
    };
    bool stayed = false;
    int outer = RunModal(first, nullptr, [&](CSampleDialog& a) {
        ASSERT_TRUE(a.TabTo("named"));
        QTest::keyClick(a.View(), Qt::Key_Return);
        QApplication::processEvents();
        stayed = a.IsOpen();
        a.EndDialog(55);
    });
    EXPECT_EQ(inner, 77);
    EXPECT_TRUE(pressedInside.empty());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(outer, 55);
    EXPECT_EQ(first.clicked, std::vector<std::string>{"named"});
}

// Without a cancel button Escape acts as the close box: the dialog is asked and ends with the result it
// holds, or stays when it refuses. A child page is part of its host's window and stays.
TEST(HtmDialog, EscapeWithoutACancelButtonClosesAsTheCloseBox) {
    TestApplication();
    for (bool allow : {true, false}) {
        CSampleDialog dialog;
        int result = RunModal(dialog, nullptr, [allow](CSampleDialog& d) {
            d.Find("#cancel").SetAttribute("role", std::nullopt);
            d.allowClicks = allow;
            PressKey(d, Qt::Key_Escape);
            QTimer::singleShot(30, d.Window(), [&d] { d.EndDialog(77); });  // gone with a closed window
        });
        EXPECT_EQ(result, allow ? CHTMDialog::IdCancel : 77) << allow;
        EXPECT_EQ(dialog.closeAsks, 1) << allow;
    }

    QWidget host;
    host.resize(240, 120);
    host.show();
    CHTMDialog child;
    child.SetMarkup("<html><body><button id=b>Go</button></body></html>");
    ASSERT_TRUE(child.CreateChild(&host));
    PressKey(child, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(child.IsOpen());
}

TEST(HtmDialog, LinksOpenOnlyForWebMailAndOwnFiles) {
    TestApplication();
    std::vector<QUrl> opened;
    CHTMDialog::SetUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    CHTMDialog::AllowOpeningFile("/tmp/hangrel-notes/ReleaseNotes.html");
    struct {
        const char* href;
        bool opens;
    } cases[] = {
        {"http://example.com/a", true},
        {"https://example.com/b?x=1", true},
        {"mailto:support@example.com", true},
        {"/tmp/hangrel-notes/ReleaseNotes.html", true},
        {"file:///tmp/hangrel-notes/ReleaseNotes.html", true},
        {"/tmp/hangrel-notes/../hangrel-notes/ReleaseNotes.html", true},
        {"/etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ReleaseNotes.html", false},
        {"http:///nohost", false},
        {"smb://server/share", false},
        {"calc.exe", false},
        {"", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_EQ(CHTMDialog::OpenLink(c.href), c.opens) << c.href;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.href;
    }
    // Through a page: the click on the link is handed to the opener.
    opened.clear();
    CSampleDialog dialog;
    RunModal(dialog, nullptr, [](CSampleDialog& d) {
        d.Click("#link");
        d.EndDialog(1);
    });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "http://example.com/more");
    CHTMDialog::SetUrlOpener(nullptr);
}

TEST(HtmDialog, TooltipAppearsForAControl) {
    TestApplication();
    CSampleDialog dialog;
    std::string tip;
    bool shown = false;
    RunModal(dialog, nullptr, [&](CSampleDialog& d) {
        CHtmlElement ok = d.Find("#ok");
        auto box = static_cast<CHTMDialogWindow*>(d.Window())->View()->Renderer().ElementBox(ok);
        ASSERT_TRUE(box);
        d.Doc().MouseMove(ok, box->center().x(), box->center().y());
        d.Doc().MouseIdle();
        CHtmlElement popup = d.Doc().Tooltip();
        shown = popup && popup.Attribute("id") == "Tooltip#KorvathDialog";
        tip = popup ? popup.InnerHtml() : "";
        d.EndDialog(1);
    });
    EXPECT_TRUE(shown);
    // Markup in the text stays markup, arrows stay text, blanks become non-breaking.
    EXPECT_EQ(tip, "Accept&nbsp;<b>now</b>&nbsp;-&gt;&nbsp;go<div class=\"details\"></div>");
}

TEST(HtmDialog, ContextMenuItemReportsItsCommand) {
    TestApplication();
    CSampleDialog dialog;
    std::string itemsHtml;
    RunModal(dialog, nullptr, [&](CSampleDialog& d) {
        d.Click("#againLabel", 1);  // right click
        CHtmlElement menu = d.Find("[id='MenuCHTMLDialog']");
        EXPECT_TRUE(menu.IsPopupShown());
        itemsHtml = menu.Text();
        EXPECT_EQ(menu.SelectAll("li:disabled").size(), 1u);
        CHtmlElement first = menu.SelectFirst("li");
        d.Doc().MouseDown(first, 1, 1, 0);
        d.Doc().MouseUp(first, 1, 1, 0);
        d.EndDialog(1);
    });
    EXPECT_EQ(itemsHtml, "CopyPaste");
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<std::string, int>>{{"again", 11}}));
}

TEST(HtmDialog, SecondModalDialogIsKeptAbove) {
    TestApplication();
    CSampleDialog first, second;
    bool firstDisabled = false, firstWasAbove = false, secondRaised = false;
    int inner = 0;
    int outer = RunModal(first, nullptr, [&](CSampleDialog& a) {
        inner = RunModal(second, a.Window(), [&](CSampleDialog& b) {
            firstDisabled = !a.IsEnabled();
            a.Window()->raise();  // the user brings the first one forward
            firstWasAbove = a.StackOrder() > b.StackOrder();
            CHTMDialog::SharedTimer(a.Window(), 0xFFFFFFFFu);
            secondRaised = b.StackOrder() > a.StackOrder();
            b.EndDialog(CHTMDialog::IdNo);
        });
        a.EndDialog(CHTMDialog::IdYes);
    });
    EXPECT_TRUE(firstDisabled);
    EXPECT_TRUE(firstWasAbove);
    EXPECT_TRUE(secondRaised);
    EXPECT_EQ(inner, CHTMDialog::IdNo);
    EXPECT_EQ(outer, CHTMDialog::IdYes);
}

TEST(HtmDialog, QuitWhileModalEndsTheProgramLoop) {
    TestApplication();
    CSampleDialog dialog;
    int result = -1;
    QTimer::singleShot(0, [&] {
        result = RunModal(dialog, nullptr,
                          [](CSampleDialog&) { QTimer::singleShot(10, [] { QCoreApplication::quit(); }); });
    });
    QTimer fallback;  // a swallowed quit would end the loop here instead
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    fallback.start(5000);
    int code = QApplication::exec();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(result, CHTMDialog::IdCancel);
    EXPECT_FALSE(dialog.IsOpen());
}

TEST(HtmDialog, ResourcesByNameAndType) {
    TestApplication();
    CSampleDialog dialog;
    RunModal(dialog, nullptr, [](CSampleDialog& d) {
        CHtmlDocument& doc = d.Doc();
        auto css = doc.LoadResource("HTM_CTRL_COMMON", EHtmlResourceKind::StyleSheet);
        ASSERT_TRUE(css);
        EXPECT_NE(css->find(".MButton"), std::string::npos);
        auto icon = doc.LoadResource("ABOUT.CMDICONS", EHtmlResourceKind::Image);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->substr(1, 3), "PNG");
        EXPECT_TRUE(doc.LoadResource("file://HTM_CTRL_COMMON.html", EHtmlResourceKind::StyleSheet));
        EXPECT_FALSE(doc.LoadResource("NO_SUCH_RESOURCE", EHtmlResourceKind::StyleSheet));
        EXPECT_FALSE(doc.LoadResource("../HTML/HTM_CTRL_COMMON", EHtmlResourceKind::StyleSheet));
        EXPECT_FALSE(doc.LoadResource("file:", EHtmlResourceKind::StyleSheet));
        d.EndDialog(1);
    });
}

TEST(HtmDialog, PlaceholderEdgeCases) {
    CSampleDialog dialog;
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<[ONE]><[TWO]>", "12"},
        {"a<[SELF]>b", "a[<[SELF]>]b"},
        {"<[NOPE]>", "UNKNOWN TAG USED (NOPE)"},
        {"x <[ONE y", "x <[ONE y"},
        {"<[ONE <[TWO]>", "UNKNOWN TAG USED (ONE <[TWO)"},
        {"<[ONE]> <[ONE]>", "1 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(dialog.ExpandPlaceholders(c.in), c.out) << c.in;
}

TEST(HtmDialog, ResizableDialogIsShrunkIntoTheWorkArea) {
    TestApplication();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    CHTMDialog dialog;
    dialog.SetMarkup("<html><head><popup id=KrDialogLayout width=" + std::to_string(work.width() + 80) +
                     " height=100 x=" + std::to_string(work.x() - 50) + " y=" +
                     std::to_string(work.y() + 10) + "></popup>krresizeable</head><body>x</body></html>");
    ASSERT_TRUE(dialog.ShowModeless(nullptr, true));
    EXPECT_EQ(dialog.Rect(), QRect(work.x() + 1, work.y() + 10, work.width(), 100));
    dialog.EndDialog(1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.IsOpen(); }));

    CHTMDialog fixed;
    fixed.SetMarkup("<html><head><popup id=KrDialogLayout width=" + std::to_string(work.width() + 80) +
                    " height=100 x=-1 y=40></popup></head><body>x</body></html>");
    ASSERT_TRUE(fixed.ShowModeless(nullptr, true));
    EXPECT_EQ(fixed.Rect().width(), work.width() + 80);  // only moved
    fixed.EndDialog(1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !fixed.IsOpen(); }));
}

TEST(HtmButtonCtrl, ClicksFlipStateAndTheMarkFollowsFocus) {
    TestApplication();
    CSampleDialog dialog(kPlainPage);
    int clicks = 0;
    struct CCount {
        int* n;
        void On(CHTMCtrl*, SHTMCtrlEventArgs&) { ++*n; }
    } count{&clicks};
    dialog.cancel.AddListener(&count, &CCount::On, HtmEventClick);
    RunModal(dialog, nullptr, [&](CSampleDialog& d) {
        EXPECT_EQ(d.Find("#ok").Attribute("extstate"), "activebutton");  // the default button took it
        EXPECT_FALSE(d.cancel.IsPushed());
        d.Click("#cancel");
        EXPECT_TRUE(d.cancel.IsPushed());
        d.Click("#cancel");
        EXPECT_FALSE(d.cancel.IsPushed());
        EXPECT_EQ(d.Doc().Root().SelectAll("[extstate='activebutton']").size(), 1u);
        EXPECT_EQ(d.Find("#cancel").Attribute("extstate"), "activebutton");
        d.Doc().KeyDown(9);  // Tab
        EXPECT_EQ(d.Doc().Root().SelectAll("[extstate='activebutton']").size(), 1u);
        EXPECT_NE(d.Find("#cancel").Attribute("extstate"), "activebutton");

        SHTMCtrlValue value;
        EXPECT_TRUE(d.again.GetValue(value));
        EXPECT_EQ(value.number, 0);
        EXPECT_TRUE(d.again.Input().Equals(d.again.Element()));  // markup without input and label
        d.EndDialog(1);
    });
    EXPECT_EQ(clicks, 2);
}

TEST(HtmCheckBoxCtrl, FollowsTheCheckedStateAndReportsChanges) {
    TestApplication();
    CSampleDialog dialog;
    int changes = 0;
    struct CCount {
        int* n;
        void On(CHTMCtrl*, SHTMCtrlEventArgs&) { ++*n; }
    } count{&changes};
    dialog.again.AddListener(&count, &CCount::On, HtmEventClick);
    SHTMCtrlValue after;
    RunModal(dialog, nullptr, [&](CSampleDialog& d) {
        EXPECT_EQ(d.again.Input().GetTagName(), "input");
        EXPECT_EQ(d.again.Label().GetTagName(), "label");
        d.Click("#againBox");
        d.again.GetValue(after);
        d.EndDialog(1);
    });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(after.number, 1);
    EXPECT_TRUE(dialog.again.IsChecked());
}

}  // namespace
