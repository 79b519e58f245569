#include "platform/ui/PrinterSetup.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>

#include "platform/ui/ModalDialog.h"

namespace platform {
namespace {

DefaultPrinterProvider& Provider() {
    static DefaultPrinterProvider provider;
    return provider;
}

}  // namespace

PrinterSetup::PrinterSetup() : m_Printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // The default printer when there is one (else Qt's own PDF printer), landscape at first.
    if (std::unique_ptr<QPrinter> printer = MakeDefaultPrinter()) m_Printer = std::move(printer);
    m_Printer->setPageOrientation(QPageLayout::Landscape);
}

PrinterSetup::~PrinterSetup() = default;

bool PrinterSetup::AskPrint(QWidget* parent) {
    QPrintDialog dialog(m_Printer.get(), parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    // "Print to File (PDF)" stays: without a print server it is the only printer there is.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    return RunModalDialog(dialog) == QDialog::Accepted;
}

bool PrinterSetup::AskPageSetup(QWidget* parent) {
    if (m_Printer->outputFormat() != QPrinter::NativeFormat) {
        // Qt's page-setup dialog refuses a PDF printer (the only one without a print server);
        // the print dialog sets its paper and orientation under Properties, and nothing prints.
        QPrintDialog dialog(m_Printer.get(), parent);
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        return RunModalDialog(dialog) == QDialog::Accepted;
    }
    QPageSetupDialog dialog(m_Printer.get(), parent);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    return RunModalDialog(dialog) == QDialog::Accepted;
}

bool PrinterSetup::TakeDefaultPrinter() {
    std::unique_ptr<QPrinter> printer = MakeDefaultPrinter();
    if (!printer) return false;
    m_Printer = std::move(printer);
    return true;
}

void SetDefaultPrinterProvider(DefaultPrinterProvider provider) { Provider() = std::move(provider); }

std::unique_ptr<QPrinter> MakeDefaultPrinter() {
    if (Provider()) return Provider()();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

}  // namespace platform
