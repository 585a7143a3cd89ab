#pragma once
// The program's own message box: a modal dialog with a message, an icon, up to three buttons whose texts
// the caller chooses, an optional check box and an optional help button. It sizes itself to its texts.
// The free functions below wrap the common uses; the library package installation asks and reports
// through them.

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Style flags, with the values of the classic system message box.
namespace MessageBoxStyle {
inline constexpr unsigned kOk = 0;
inline constexpr unsigned kOkCancel = 1;
inline constexpr unsigned kYesNoCancel = 3;
inline constexpr unsigned kYesNo = 4;
inline constexpr unsigned kButtonMask = 0x0F;
inline constexpr unsigned kIconError = 16;
inline constexpr unsigned kIconQuestion = 32;
inline constexpr unsigned kIconWarning = 48;
inline constexpr unsigned kIconInformation = 64;
inline constexpr unsigned kIconMask = 0xF0;
inline constexpr unsigned kDefaultSecond = 256;
inline constexpr unsigned kDefaultThird = 512;
}  // namespace MessageBoxStyle

// Results: the ids of the buttons.
namespace MessageBoxResult {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace MessageBoxResult

class CMessageBoxDlg : public QDialog {
public:
    explicit CMessageBoxDlg(QWidget* parent = nullptr);

    // Every "\r\n" or "\n" in the message is one line break.
    void SetMessage(const std::string& message);
    void SetCaption(const std::string& caption) { m_caption = caption; }
    void SetStyle(unsigned style) { m_style = style; }
    // An empty text keeps the button's own text ("&Yes", "&No", "&OK", "&Cancel").
    void SetButtonTexts(const std::string& yes, const std::string& no, const std::string& ok,
                        const std::string& cancel);
    // The check box is shown only with a text.
    void SetCheckBox(const std::string& text, bool checked);
    bool IsChecked() const { return m_checked; }
    // Esc ends the box with this button (an id of MessageBoxResult) while it is shown, for a question
    // whose Cancel button is an answer that acts rather than a way out; 0 keeps the rule of reject().
    void SetEscapeButton(int id) { m_escapeId = id; }
    // 1 or more shows the "?" button, which calls the help handler with the id.
    void SetHelpContext(int id) { m_helpId = id; }
    static void SetHelpHandler(std::function<void(int)> handler);

    // Lays the dialog out for its texts and shows it; the dialog's result is the pressed button's id.
    int exec() override;
    void open() override;
    // Esc and the close box: ends with the escape button when one is set and shown, else with Cancel
    // while the Cancel button is shown, else with OK while the OK button is; a box with only Yes and No
    // stays, since Esc gives no answer there.
    void reject() override;
    // Enter without a default button: ends with OK only while the OK button is shown.
    void accept() override;

    // The parts of the laid-out dialog, for the tests.
    QPushButton* Button(int id) const;
    QPlainTextEdit* MessageEdit() const { return m_edit; }
    QLabel* IconLabel() const { return m_icon; }
    QCheckBox* CheckBox() const { return m_checkBox; }
    QPushButton* HelpButton() const { return m_help; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LayOut();

    std::string m_message;
    std::string m_caption;
    unsigned m_style = MessageBoxStyle::kIconWarning;
    std::string m_yesText, m_noText, m_okText, m_cancelText;
    std::string m_checkText;
    bool m_checked = false;
    int m_helpId = 0;
    int m_escapeId = 0;

    QPlainTextEdit* m_edit;
    QLabel* m_icon;
    QCheckBox* m_checkBox;
    QPushButton* m_help;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_yes;
    QPushButton* m_no;
};

// A warning with an OK button; the caption is the title as given. checked (may be null) is written back
// when the check box is shown. Returns the dialog's result.
int MessageBoxDlgShow(const std::string& message, const std::string& caption, const std::string& checkText,
                      bool* checked);
int MessageBoxDlgShowText(const std::string& message, const std::string& caption);
// Information icon with Yes, No and Cancel under the given texts: 0 Yes, 1 No, 2 Cancel. Esc gives the
// escape answer: Cancel's unless the caller names another (where Cancel's text names an action). A
// caption that is not empty is shown with "-" in front of it.
int MessageBoxDlgAskYesNoCancel(const std::string& message, const std::string& yes, const std::string& no,
                                const std::string& cancel, const std::string& checkText,
                                const std::string& caption, bool* checked, int escapeAnswer = 2);
// Information icon with OK and Cancel under the given texts: 0 OK, 1 anything else.
int MessageBoxDlgAskOkCancel(const std::string& message, const std::string& ok, const std::string& cancel,
                             const std::string& checkText, const std::string& caption, bool* checked);
