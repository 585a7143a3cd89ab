#include "report/kr_file_dialog.h"

#include <QLabel>

namespace {

// Qt's dialog gives only the file-name label a buddy, so the "&" of the other captions showed as it
// stands ("Look &in"). With its list as the buddy the letter is a mnemonic, as the captions mean; a label
// whose list is not found (another layout of Qt's dialog) shows its text without the "&".
void MakeMnemonic(QFileDialog& dialog, const char* label, const char* buddy) {
    auto* caption = dialog.findChild<QLabel*>(label);
    if (!caption || caption->buddy()) return;
    if (auto* list = dialog.findChild<QWidget*>(buddy)) caption->setBuddy(list);
    else caption->setText(caption->text().remove('&'));
}

}  // namespace

CKrFileDialog::CKrFileDialog(const std::string& fileName, QWidget* parent) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix("pdf");
    setNameFilter("PDF File (*.pdf)");
    setOption(QFileDialog::DontConfirmOverwrite, false);
    setLabelText(QFileDialog::LookIn, "Look &in");
    setLabelText(QFileDialog::FileName, "File &name");
    setLabelText(QFileDialog::FileType, "Files of &type");
    setLabelText(QFileDialog::Accept, "&Save");
    setLabelText(QFileDialog::Reject, "Cancel");
    MakeMnemonic(*this, "lookInLabel", "lookInCombo");
    MakeMnemonic(*this, "fileTypeLabel", "fileTypeCombo");
    if (!fileName.empty()) selectFile(QString::fromStdString(fileName));
}

void CKrFileDialog::SetTitle(const std::string& title) {
    m_title = title;
    if (!title.empty()) setWindowTitle(QString::fromStdString(title));
}
