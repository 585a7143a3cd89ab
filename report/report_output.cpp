/*
 * Carries out the report's print, printer set-up and PDF export commands on the document the host
 * hands over, plus the helpers they share. Each command first takes a shared reference to the
 * host's report document and returns at once when it is null, so its dialog works on that document
 * even if the host builds another meanwhile. The printer set-up is saved to and loaded from the
 * user settings as one binary value under the product key. ExportPdf proposes a file name, asks
 * for a path, writes the PDF and hands the written file to the desktop. Failures reach the user
 * only through the host's ShowError.
 */
#include "report/report_output.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QString>
#include <QUrl>

#include "platform/printengine/print_document.h"
#include "platform/printengine/print_output.h"
#include "platform/registry/registry_store.h"
#include "report/kr_file_dialog.h"
#include "settings/product_registry.h"

const char* const kDefaultPdfOwnerPassword = "q7Rf#2kLm!9Xv$4Tz@8Hn%6Wb&3Jd*";
const char* const kPrintFailedText =
    "The report could not be printed: the printer is not available or did not take the pages.";

namespace {

constexpr const char* kPrinterSetupValue = "PrinterSetup";
constexpr const char* kPasswordSetting = "PdfOwnerPassword";
constexpr const char* kProgramName = "Hangrel 3";

// Both SavePrinterSetup and LoadPrinterSetup use this key, so a set-up stored by one is found by
// the other.
std::string UserKey() { return GetProductRegistryKey() + "\\CurrentUser"; }

// Rejects empty names, names over 255 characters, control characters, path and wildcard
// characters, and the names "." and "..". For example, "A/B.pdf" fails on '/', so
// DefaultPdfFileName proposes an empty name.
bool IsValidFileName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 32) return false;
        switch (c) {
        case '\\':
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return false;
        default:
            break;
        }
    }
    return name != "." && name != "..";
}

}  // namespace

CRegistryFile& IReportHost::GetUserSettings() { return CRegistry::Instance().User(); }

CProductSettings& IReportHost::GetProductSettings() { return ProductSettings(); }

bool IReportHost::ChoosePdfPath(const std::string& proposedName, std::string& path) {
    CKrFileDialog dialog(proposedName, GetDialogParent());
    dialog.SetTitle("Save As PDF File");
    // Cancelling and accepting with no file selected both count as no choice; otherwise the first
    // selected file becomes the path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().front().toStdString();
    return true;
}

void IReportHost::ShowError(const std::string& message) {
    // The message quotes paths from the settings and the file dialog: shown as written, never as markup.
    QMessageBox box(QMessageBox::Warning, kProgramName, QString::fromStdString(message), QMessageBox::Ok,
                    GetDialogParent());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void IReportHost::OpenFile(const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void ApplyReportPdfOptions(CPrintDocument& document, CProductSettings& settings) {
    SPdfOptions options;
    options.version = 1400;
    options.encrypt = true;
    SRegValue value;
    // The machine value is used only when the read returns 0, the value is a string and it is not
    // empty. Any other outcome falls back to the default owner password.
    options.ownerPassword = settings.ReadMachineValue(kPasswordSetting, value) == 0 &&
                                    value.type == ERegType::String && !value.text.empty()
                                ? value.text
                                : kDefaultPdfOwnerPassword;
    options.permissions = 2052;  // printing (4) and high-quality printing (2048)
    options.author = kProgramName;
    options.creator = kProgramName;
    document.SetPdfOptions(options);
}

std::string DefaultPdfFileName(bool compareMode, const std::string& objectName) {
    if (compareMode) return "Aircraft comparison.pdf";
    const std::string name = objectName + ".pdf";
    // A name that IsValidFileName rejects yields an empty proposal rather than an altered name.
    return IsValidFileName(name) ? name : std::string();
}

bool SavePrinterSetup(const CPrintDocument& document, CRegistryFile& userSettings) {
    return userSettings.SetValue(UserKey(), kPrinterSetupValue,
                                 SRegValue::FromBinary(document.WritePrinterSetup()));
}

bool LoadPrinterSetup(CPrintDocument& document, CRegistryFile& userSettings) {
    const std::optional<SRegValue> value = userSettings.Query(UserKey(), kPrinterSetupValue);
    // A missing value, or one of another type, leaves the document's set-up untouched.
    if (!value || value->type != ERegType::Binary) return false;
    return document.ReadPrinterSetup(value->bytes);
}

void PrintReport(IReportHost& host) {
    const std::shared_ptr<CPrintDocument> document = host.GetReportDocument();
    // Only a negative result from the print dialog is reported as a failure; other results pass
    // silently.
    if (document && PrintWithDialog(*document, host.GetDialogParent()) < 0) host.ShowError(kPrintFailedText);
}

void PrinterSetup(IReportHost& host) {
    const std::shared_ptr<CPrintDocument> document = host.GetReportDocument();
    // Any non-zero result of the set-up dialog ends the command without storing anything or
    // notifying the host.
    if (!document || PrinterSetupDialog(*document, host.GetDialogParent()) != 0) return;
    CRegistryFile& settings = host.GetUserSettings();
    // Every report is built with the stored set-up: one that is not stored is not kept.
    if (!SavePrinterSetup(*document, settings)) {
        host.ShowError("The printer set-up could not be saved: the settings file \"" + settings.Path() +
                       "\" " + settings.Problem() + ".\nThe report keeps the set-up it had.");
    }
    // Called whether or not storing succeeded.
    host.OnPrinterSetupChanged();
}

bool ExportPdf(IReportHost& host) {
    const std::shared_ptr<CPrintDocument> document = host.GetReportDocument();
    if (!document) return false;
    std::string path;
    // An empty proposal still opens the dialog; cancelling returns false without any message.
    if (!host.ChoosePdfPath(DefaultPdfFileName(host.IsCompareMode(), host.GetCurrentObjectName()), path)) {
        return false;
    }
    std::string error;
    if (!WritePdf(*document, path, error)) {
        host.ShowError("The PDF file \"" + path + "\" could not be written.\n" + error);
        return false;
    }
    // Reached only after WritePdf reported success.
    host.OpenFile(path);
    return true;
}
