#include "app/dialogs/message_box_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

void PressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Runs the action on the modal box once it is up (the free functions block in exec).
void WhenModal(std::function<void(CMessageBoxDlg*)> action) {
    QTimer::singleShot(0, [action] {
        auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        action(box);
    });
}

struct SOpenBox {
    explicit SOpenBox(unsigned style, const std::string& message = "Message") {
        box.SetMessage(message);
        box.SetStyle(style);
        box.open();
    }
    CMessageBoxDlg box;
};

}  // namespace

TEST(MessageBoxTest, KeysEndTheBoxOnlyThroughShownButtons) {
    using namespace MessageBoxStyle;
    const struct {
        unsigned style;
        int key;
        int result;  // 0: still open
    } cases[] = {
        {kOk, Qt::Key_Escape, MessageBoxResult::kOk},  // its only answer
        {kOk, Qt::Key_Return, MessageBoxResult::kOk},
        {kYesNo, Qt::Key_Escape, 0},
        {kYesNo, Qt::Key_Return, MessageBoxResult::kYes},
        {kYesNo | kDefaultSecond, Qt::Key_Enter, MessageBoxResult::kNo},
        {kOkCancel, Qt::Key_Escape, MessageBoxResult::kCancel},
        {kYesNoCancel | kDefaultThird, Qt::Key_Return, MessageBoxResult::kCancel},
        {kYesNo | kDefaultThird, Qt::Key_Return, 0},  // no third button: no default, and no OK
        {kOkCancel | kDefaultThird, Qt::Key_Return, MessageBoxResult::kOk},
    };
    for (const auto& c : cases) {
        SOpenBox open(c.style);
        PressKey(&open.box, c.key);
        EXPECT_EQ(open.box.isVisible(), c.result == 0) << c.style << " " << c.key;
        if (c.result != 0) {
            EXPECT_EQ(open.box.result(), c.result) << c.style << " " << c.key;
        }
    }
}

TEST(MessageBoxTest, ButtonsFollowTheStyleInTheirOrder) {
    using namespace MessageBoxStyle;
    const struct {
        unsigned style;
        std::vector<int> shown;
    } cases[] = {
        {kOk, {MessageBoxResult::kOk}},
        {kOkCancel, {MessageBoxResult::kOk, MessageBoxResult::kCancel}},
        {kYesNoCancel, {MessageBoxResult::kYes, MessageBoxResult::kNo, MessageBoxResult::kCancel}},
        {kYesNo, {MessageBoxResult::kYes, MessageBoxResult::kNo}},
        {2, {}},
    };
    for (const auto& c : cases) {
        SOpenBox open(c.style);
        std::vector<int> shown;
        int lastX = -1;
        for (int id : {MessageBoxResult::kOk, MessageBoxResult::kYes, MessageBoxResult::kNo,
                       MessageBoxResult::kCancel}) {
            QPushButton* b = open.box.Button(id);
            if (b->isHidden()) continue;
            shown.push_back(id);
            EXPECT_GT(b->x(), lastX);
            lastX = b->x();
        }
        EXPECT_EQ(shown, c.shown) << c.style;
        for (int id : shown) EXPECT_EQ(open.box.Button(id)->size(), open.box.Button(shown[0])->size());
    }
    SOpenBox yes(kYesNo);
    yes.box.Button(MessageBoxResult::kNo)->click();
    EXPECT_EQ(yes.box.result(), MessageBoxResult::kNo);
}

TEST(MessageBoxTest, LayoutFollowsTheTexts) {
    using namespace MessageBoxStyle;
    SOpenBox oneLine(kOk | kIconWarning, "Short");
    const QRect icon = oneLine.box.IconLabel()->geometry();
    const QRect text = oneLine.box.MessageEdit()->geometry();
    const int lineHeight = QFontMetrics(oneLine.box.font()).lineSpacing();
    EXPECT_GT(text.top(), icon.top());  // the line is centred on the icon
    EXPECT_NEAR(text.top() + lineHeight / 2, icon.center().y(), 1);

    SOpenBox crlf(kOk, "first\r\nsecond\r\n\r\nfourth");
    SOpenBox lf(kOk, "first\nsecond\n\nfourth");
    EXPECT_EQ(crlf.box.MessageEdit()->toPlainText(), lf.box.MessageEdit()->toPlainText());
    EXPECT_EQ(crlf.box.MessageEdit()->geometry(), lf.box.MessageEdit()->geometry());
    EXPECT_EQ(lf.box.MessageEdit()->document()->blockCount(), 4);

    CMessageBoxDlg titled;
    titled.SetMessage("Short");
    titled.SetCaption(std::string(120, 'W'));
    titled.open();
    EXPECT_GT(titled.width(), oneLine.box.width() + 200);

    CMessageBoxDlg wide;
    wide.SetMessage("Short");
    wide.SetStyle(kYesNoCancel);
    wide.SetButtonTexts("Yes", std::string(40, 'N'), "", "");
    wide.open();
    const int width = wide.Button(MessageBoxResult::kNo)->width();
    EXPECT_GT(width, 200);
    EXPECT_EQ(wide.Button(MessageBoxResult::kYes)->width(), width);
    EXPECT_EQ(wide.Button(MessageBoxResult::kCancel)->width(), width);
    EXPECT_EQ(wide.Button(MessageBoxResult::kNo)->text().toStdString(), std::string(40, 'N'));
    EXPECT_EQ(wide.Button(MessageBoxResult::kCancel)->text(), "&Cancel");
    for (QPushButton* b : {wide.Button(MessageBoxResult::kYes), wide.Button(MessageBoxResult::kCancel)}) {
        EXPECT_LE(b->geometry().right(), wide.width());
        EXPECT_GE(b->x(), 0);
    }
}

TEST(MessageBoxTest, FreeFunctionsMapTheirAnswers) {
    bool checked = false;
    WhenModal([](CMessageBoxDlg* box) {
        EXPECT_EQ(box->windowTitle(), "-New Object Library");
        EXPECT_EQ(box->Button(MessageBoxResult::kNo)->text(), "Install later");
        box->CheckBox()->click();
        PressKey(box, Qt::Key_Escape);
    });
    EXPECT_EQ(MessageBoxDlgAskYesNoCancel("Found", "Install now", "Install later", "Show release notes",
                                          "Do not ask again", "New Object Library", &checked),
              2);
    EXPECT_TRUE(checked);

    WhenModal([](CMessageBoxDlg* box) { box->Button(MessageBoxResult::kNo)->click(); });
    EXPECT_EQ(MessageBoxDlgAskYesNoCancel("m", "a", "b", "c", "", "", nullptr), 1);

    WhenModal([](CMessageBoxDlg* box) {
        EXPECT_EQ(box->windowTitle(), "");
        EXPECT_TRUE(box->CheckBox()->isHidden());
        PressKey(box, Qt::Key_Escape);
    });
    checked = true;
    EXPECT_EQ(MessageBoxDlgAskOkCancel("m", "Install now", "Install later", "", "", &checked), 1);
    EXPECT_TRUE(checked);  // no check box: the state is untouched

    WhenModal([](CMessageBoxDlg* box) { PressKey(box, Qt::Key_Return); });
    EXPECT_EQ(MessageBoxDlgAskOkCancel("m", "Install now", "Install later", "", "Caption", nullptr), 0);

    WhenModal([](CMessageBoxDlg* box) {
        EXPECT_EQ(box->windowTitle(), "Plain caption");  // reports show the caption as given
        EXPECT_TRUE(box->Button(MessageBoxResult::kCancel)->isHidden());
        PressKey(box, Qt::Key_Escape);
        if (box->isVisible()) box->done(-1);  // Escape left the user in the box
    });
    EXPECT_EQ(MessageBoxDlgShowText("Report", "Plain caption"), MessageBoxResult::kOk);
}

TEST(MessageBoxTest, HelpButtonCallsTheHandlerWithItsContext) {
    int asked = 0;
    CMessageBoxDlg::SetHelpHandler([&](int id) { asked = id; });
    CMessageBoxDlg box;
    box.SetHelpContext(5);
    box.open();
    ASSERT_FALSE(box.HelpButton()->isHidden());
    box.HelpButton()->click();
    EXPECT_EQ(asked, 5);
    EXPECT_TRUE(box.isVisible());
    CMessageBoxDlg::SetHelpHandler({});
    SOpenBox plain(MessageBoxStyle::kOk);
    EXPECT_TRUE(plain.box.HelpButton()->isHidden());
}
