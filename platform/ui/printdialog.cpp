#include "printdialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {
PrintDialogPresenter* installed = nullptr;
}

PrintDialogPresenter* SetPrintDialogPresenter(PrintDialogPresenter* presenter)
{
    PrintDialogPresenter* before = installed;
    installed = presenter;
    return before;
}

bool RunPrintDialog(QPrinter& printer, const PrintDialogRequest& request, QWidget* parent)
{
    printer.setCopyCount(request.copies);
    printer.setFromTo(0, 0);
    printer.setPrintRange(QPrinter::AllPages);
    if (installed)
        return installed->Run(printer, request, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // Printing to a PDF file stays offered: on a desktop without printers it is the only choice.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (!request.optionPages.isEmpty())
        dialog.setOptionTabs(request.optionPages);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    // The option pages stay the caller's.
    for (QWidget* page : request.optionPages)
        page->setParent(nullptr);
    return confirmed;
}

} // namespace platform
