#pragma once
// Printing, the printer set-up and the PDF export of the report document. What belongs to the document
// and the view (the report document, compare mode, the object's name, the window to put dialogs on,
// the rebuild after a new set-up) is reached through IReportHost, which the view implements.

#include <memory>
#include <string>

class CPrintDocument;
class CProductSettings;
class CRegistryFile;
class QWidget;

// The owner password of exported PDFs when the machine setting "PdfOwnerPassword" does not name one.
extern const char* const kDefaultPdfOwnerPassword;

class IReportHost {
public:
    virtual ~IReportHost() = default;
    // Null while there is no report document. Shared: a command keeps the report it was chosen for while
    // its dialog is open, in which the host may build a new one (a later copy of the program hands
    // another object over at any time).
    virtual std::shared_ptr<CPrintDocument> GetReportDocument() = 0;
    virtual bool IsCompareMode() const = 0;
    virtual std::string GetCurrentObjectName() const = 0;
    // The window dialogs belong to (the preview); may be null.
    virtual QWidget* GetDialogParent() = 0;
    // A new printer set-up was stored: every view rebuilds (hint 3).
    virtual void OnPrinterSetupChanged() = 0;

    // Where the set-up is stored and where the machine's settings are read; the running program's by
    // default.
    virtual CRegistryFile& GetUserSettings();
    virtual CProductSettings& GetProductSettings();
    // The save dialog; false when the user cancelled.
    virtual bool ChoosePdfPath(const std::string& proposedName, std::string& path);
    // Tells the user of a failure with the program's message box.
    virtual void ShowError(const std::string& message);
    // Opens a written file with the desktop's handler.
    virtual void OpenFile(const std::string& path);
};

// The PDF options every report document gets when it is made: PDF 1.4, encrypted, the owner password
// of the machine setting (or the default), no user password, printing only, author and creator
// "Hangrel 3".
void ApplyReportPdfOptions(CPrintDocument& document, CProductSettings& settings);

// The proposed PDF name: "Aircraft comparison.pdf" in compare mode, else the object's name and ".pdf";
// empty when that is no valid file name (a character not allowed in file names, or longer than 255).
std::string DefaultPdfFileName(bool compareMode, const std::string& objectName);

// The printer set-up as the binary user value "PrinterSetup" under the product key + "\CurrentUser".
bool SavePrinterSetup(const CPrintDocument& document, CRegistryFile& userSettings);
// False (the document keeps its set-up) when there is no stored set-up or it is not one.
bool LoadPrinterSetup(CPrintDocument& document, CRegistryFile& userSettings);

// What the user is told when printing fails.
extern const char* const kPrintFailedText;

// The commands, on the report shown when they are chosen, also when the host shows another one by the
// time their dialog closes. A print that fails and a set-up that cannot be stored are told with ShowError.
void PrintReport(IReportHost& host);
void PrinterSetup(IReportHost& host);
// True when a PDF was written (and handed to the desktop to open).
bool ExportPdf(IReportHost& host);
