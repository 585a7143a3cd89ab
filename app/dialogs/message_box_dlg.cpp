#include "app/dialogs/message_box_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace {

constexpr int kTemplateButtonWidth = 75;  // the OK button of the dialog template, in pixels
constexpr int kHelpButtonWidth = 23;

std::function<void(int)>& HelpHandler() {
    static std::function<void(int)> handler;
    return handler;
}

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

QStyle::StandardPixmap IconFor(unsigned style) {
    switch (style & MessageBoxStyle::kIconMask) {
    case MessageBoxStyle::kIconError:
        return QStyle::SP_MessageBoxCritical;
    case MessageBoxStyle::kIconQuestion:
        return QStyle::SP_MessageBoxQuestion;
    case MessageBoxStyle::kIconInformation:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_MessageBoxWarning;
    }
}

}  // namespace

CMessageBoxDlg::CMessageBoxDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_edit(new QPlainTextEdit(this)), m_icon(new QLabel(this)), m_checkBox(new QCheckBox(this)),
      m_help(new QPushButton("?", this)), m_ok(new QPushButton("&OK", this)),
      m_cancel(new QPushButton("&Cancel", this)), m_yes(new QPushButton("&Yes", this)),
      m_no(new QPushButton("&No", this)) {
    setModal(true);
    m_edit->setReadOnly(true);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->document()->setDocumentMargin(0);
    m_edit->setFocusPolicy(Qt::NoFocus);
    m_edit->viewport()->setAutoFillBackground(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_checkBox, m_help, m_ok, m_cancel, m_yes, m_no})
        w->hide();
    for (QPushButton* b : {m_help, m_ok, m_cancel, m_yes, m_no}) b->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { done(MessageBoxResult::kOk); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(MessageBoxResult::kCancel); });
    connect(m_yes, &QPushButton::clicked, this, [this] { done(MessageBoxResult::kYes); });
    connect(m_no, &QPushButton::clicked, this, [this] { done(MessageBoxResult::kNo); });
    connect(m_checkBox, &QCheckBox::toggled, this, [this](bool on) { m_checked = on; });
    connect(m_help, &QPushButton::clicked, this, [this] {
        if (HelpHandler()) HelpHandler()(m_helpId);
    });
}

void CMessageBoxDlg::SetMessage(const std::string& message) {
    m_message.clear();
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
        m_message += message[i];
    }
}

void CMessageBoxDlg::SetButtonTexts(const std::string& yes, const std::string& no, const std::string& ok,
                                    const std::string& cancel) {
    m_yesText = yes;
    m_noText = no;
    m_okText = ok;
    m_cancelText = cancel;
}

void CMessageBoxDlg::SetCheckBox(const std::string& text, bool checked) {
    m_checkText = text;
    m_checked = checked;
}

void CMessageBoxDlg::SetHelpHandler(std::function<void(int)> handler) { HelpHandler() = std::move(handler); }

QPushButton* CMessageBoxDlg::Button(int id) const {
    switch (id) {
    case MessageBoxResult::kOk:
        return m_ok;
    case MessageBoxResult::kCancel:
        return m_cancel;
    case MessageBoxResult::kYes:
        return m_yes;
    case MessageBoxResult::kNo:
        return m_no;
    default:
        return nullptr;
    }
}

int CMessageBoxDlg::exec() {
    LayOut();
    return QDialog::exec();
}

void CMessageBoxDlg::open() {
    LayOut();
    QDialog::open();
}

void CMessageBoxDlg::reject() {
    if (QPushButton* escape = Button(m_escapeId); escape && !escape->isHidden()) {
        done(m_escapeId);
    } else if (!m_cancel->isHidden()) {
        done(MessageBoxResult::kCancel);
    } else if (!m_ok->isHidden()) {
        // A box that only reports has no other answer: Escape must not leave the user stuck in it.
        done(MessageBoxResult::kOk);
    }
}

void CMessageBoxDlg::accept() {
    if (!m_ok->isHidden()) done(MessageBoxResult::kOk);
}

void CMessageBoxDlg::keyPressEvent(QKeyEvent* event) {
    // Enter presses the default button; without one it is the OK command.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        for (QPushButton* b : {m_ok, m_yes, m_no, m_cancel}) {
            if (b->isDefault() && !b->isHidden()) {
                b->click();
                return;
            }
        }
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMessageBoxDlg::LayOut() {
    const QFontMetrics metrics(font());
    setWindowTitle(ToQt(m_caption));

    // Icon.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_icon->setPixmap(style()->standardIcon(IconFor(m_style), nullptr, this).pixmap(iconSize, iconSize));
    m_icon->resize(iconSize, iconSize);
    const int iconWidth = iconSize;
    const int iconHeight = iconSize;

    // Message: the widest line and the sum of the line heights; a message lower than the icon is
    // centred on it.
    int textWidth = 0;
    int textHeight = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = m_message.find('\n', start);
        const std::string line = m_message.substr(start, end == std::string::npos ? end : end - start);
        textWidth = std::max(textWidth, metrics.horizontalAdvance(ToQt(line.empty() ? " " : line)));
        textHeight += metrics.lineSpacing();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    textWidth += 2;  // the caret's column at the end of the widest line
    int offset = 0;
    if (textHeight < iconHeight) {
        offset = (iconHeight - textHeight) / 2;
        textHeight = iconHeight;
    }

    // Buttons: all of one size, wide enough for the widest text.
    const unsigned buttons = m_style & MessageBoxStyle::kButtonMask;
    std::vector<QPushButton*> shown;
    const auto use = [&](QPushButton* button, const std::string& text) {
        if (!text.empty()) button->setText(ToQt(text));
        shown.push_back(button);
    };
    if (buttons == MessageBoxStyle::kOk || buttons == MessageBoxStyle::kOkCancel) use(m_ok, m_okText);
    if (buttons == MessageBoxStyle::kYesNoCancel || buttons == MessageBoxStyle::kYesNo) {
        use(m_yes, m_yesText);
        use(m_no, m_noText);
    }
    if (buttons == MessageBoxStyle::kOkCancel || buttons == MessageBoxStyle::kYesNoCancel)
        use(m_cancel, m_cancelText);
    int buttonWidth = kTemplateButtonWidth;
    const int buttonHeight = m_ok->sizeHint().height();
    for (QPushButton* b : shown) {
        buttonWidth = std::max(buttonWidth, metrics.horizontalAdvance(b->text().remove('&')) + 20);
    }
    const int step = buttonWidth + 6;
    const int rowWidth = shown.empty() ? 0 : static_cast<int>(shown.size()) * step - 6;

    // Check box.
    int checkWidth = 0;
    int checkHeight = 0;
    if (!m_checkText.empty()) {
        m_checkBox->setText(ToQt(m_checkText));
        const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_checkBox) +
                              style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_checkBox);
        checkWidth = metrics.horizontalAdvance(m_checkBox->text()) + indicator + 40;
        checkHeight = m_checkBox->sizeHint().height();
    }

    const int titleWidth = metrics.horizontalAdvance(windowTitle()) + 40;
    const int left = iconWidth + 20;
    const int contentWidth = std::max({left + textWidth, rowWidth, titleWidth, checkWidth});
    int height = buttonHeight + textHeight + 30;
    if (checkHeight > 0) height += checkHeight + 10;
    setFixedSize(contentWidth + 20, height);

    m_icon->move(10, 10);
    m_edit->setGeometry(left + 10, offset + 10, textWidth, textHeight - offset);
    m_edit->setPlainText(ToQt(m_message));
    int bottom = m_edit->geometry().bottom() + 1;
    if (checkHeight > 0) {
        m_checkBox->setGeometry(20, bottom + 10, contentWidth, checkHeight);
        m_checkBox->setChecked(m_checked);
        m_checkBox->show();
        bottom = m_checkBox->geometry().bottom() + 1;
    } else {
        m_checkBox->hide();
    }
    const int rowY = bottom + 10;
    int x = (contentWidth + 20) / 2 - rowWidth / 2;
    for (QPushButton* b : {m_ok, m_yes, m_no, m_cancel}) b->hide();
    for (QPushButton* b : shown) {
        b->setGeometry(x, rowY, buttonWidth, buttonHeight);
        b->show();
        x += step;
    }
    if (m_helpId >= 1) {
        m_help->setGeometry(contentWidth + 20 - kHelpButtonWidth, rowY, kHelpButtonWidth, buttonHeight);
        m_help->show();
    } else {
        m_help->hide();
    }

    // Default button: the third with its flag, the second with its flag, else the first.
    std::size_t wanted = 0;
    if (m_style & MessageBoxStyle::kDefaultThird) {
        wanted = 2;
    } else if (m_style & MessageBoxStyle::kDefaultSecond) {
        wanted = 1;
    }
    for (QPushButton* b : shown) b->setDefault(false);
    if (wanted < shown.size()) {
        shown[wanted]->setDefault(true);
        shown[wanted]->setFocus();
    }
    QApplication::beep();
}

namespace {

int RunBox(CMessageBoxDlg& box, const std::string& checkText, bool* checked) {
    if (!checkText.empty()) box.SetCheckBox(checkText, checked && *checked);
    const int result = box.exec();
    if (!checkText.empty() && checked) *checked = box.IsChecked();
    return result;
}

std::string QuestionCaption(const std::string& caption) { return caption.empty() ? caption : "-" + caption; }

}  // namespace

int MessageBoxDlgShow(const std::string& message, const std::string& caption, const std::string& checkText,
                      bool* checked) {
    CMessageBoxDlg box(QApplication::activeWindow());
    box.SetMessage(message);
    box.SetCaption(caption);
    box.SetStyle(MessageBoxStyle::kIconWarning | MessageBoxStyle::kOk);
    return RunBox(box, checkText, checked);
}

int MessageBoxDlgShowText(const std::string& message, const std::string& caption) {
    return MessageBoxDlgShow(message, caption, std::string(), nullptr);
}

int MessageBoxDlgAskYesNoCancel(const std::string& message, const std::string& yes, const std::string& no,
                                const std::string& cancel, const std::string& checkText,
                                const std::string& caption, bool* checked, int escapeAnswer) {
    CMessageBoxDlg box(QApplication::activeWindow());
    box.SetMessage(message);
    box.SetCaption(QuestionCaption(caption));
    box.SetStyle(MessageBoxStyle::kIconInformation | MessageBoxStyle::kYesNoCancel);
    box.SetButtonTexts(yes, no, std::string(), cancel);
    constexpr int kButtons[] = {MessageBoxResult::kYes, MessageBoxResult::kNo, MessageBoxResult::kCancel};
    if (escapeAnswer >= 0 && escapeAnswer <= 2) box.SetEscapeButton(kButtons[escapeAnswer]);
    switch (RunBox(box, checkText, checked)) {
    case MessageBoxResult::kYes:
        return 0;
    case MessageBoxResult::kNo:
        return 1;
    default:
        return 2;
    }
}

int MessageBoxDlgAskOkCancel(const std::string& message, const std::string& ok, const std::string& cancel,
                             const std::string& checkText, const std::string& caption, bool* checked) {
    CMessageBoxDlg box(QApplication::activeWindow());
    box.SetMessage(message);
    box.SetCaption(QuestionCaption(caption));
    box.SetStyle(MessageBoxStyle::kIconInformation | MessageBoxStyle::kOkCancel);
    box.SetButtonTexts(std::string(), std::string(), ok, cancel);
    return RunBox(box, checkText, checked) == MessageBoxResult::kOk ? 0 : 1;
}
