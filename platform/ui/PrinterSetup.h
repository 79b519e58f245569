#pragma once
// The printer setup the program keeps between print jobs: one QPrinter, made the first time it
// is needed and proposed in landscape, handed to the print and page-setup dialogs and printed
// on. The frame owns it for the run and deletes it at exit. GUI thread only.
//
// A print without dialogs takes the system's default printer (through CUPS); a test installs a
// provider that gives its own printer instead (a PDF file), or none.
#include <QPrinter>
#include <functional>
#include <memory>

class QWidget;

namespace platform {

class PrinterSetup {
public:
    PrinterSetup();
    ~PrinterSetup();
    PrinterSetup(const PrinterSetup&) = delete;
    PrinterSetup& operator=(const PrinterSetup&) = delete;

    QPrinter& Printer() { return *m_Printer; }

    // The print dialog on the held printer: copies and the page size may be chosen, no page
    // range and no selection. True when the user chose Print.
    bool AskPrint(QWidget* parent);
    // The page-setup dialog on the held printer (paper, orientation, margins); for a PDF file
    // printer, which that dialog refuses, the print dialog, whose Properties set the same. True
    // on OK.
    bool AskPageSetup(QWidget* parent);
    // The default printer replaces the held one, as a print without dialogs leaves it. False,
    // with the held printer kept, when the system has no default printer.
    bool TakeDefaultPrinter();

private:
    std::unique_ptr<QPrinter> m_Printer;
};

// The printer a print without dialogs uses; null when there is none. Tests replace the system's
// (CUPS) default with their own; an empty function restores it.
using DefaultPrinterProvider = std::function<std::unique_ptr<QPrinter>()>;
void SetDefaultPrinterProvider(DefaultPrinterProvider provider);
std::unique_ptr<QPrinter> MakeDefaultPrinter();

}  // namespace platform
