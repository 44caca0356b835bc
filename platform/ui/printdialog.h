#pragma once
// The system print dialog: the user chooses a printer and its settings, which
// land in the QPrinter given. Programs show Qt's print dialog; tests install a
// presenter that answers from a script (a PDF file, OK or Cancel).
#include <QList>

class QPrinter;
class QWidget;

namespace platform {

struct PrintDialogRequest {
    // Extra pages of the dialog (owned by the caller, shown as tabs).
    QList<QWidget*> optionPages;
    int copies = 1;
};

class PrintDialogPresenter {
public:
    virtual ~PrintDialogPresenter() = default;
    // True when the user confirmed; printer then holds the choice.
    virtual bool Run(QPrinter& printer, const PrintDialogRequest& request, QWidget* parent) = 0;
};

// Installs presenter (not owned; null restores the real dialog); returns the one before.
PrintDialogPresenter* SetPrintDialogPresenter(PrintDialogPresenter* presenter);
// Shows the print dialog on printer (no selection, no page numbers), the
// copies preset; true when confirmed.
bool RunPrintDialog(QPrinter& printer, const PrintDialogRequest& request, QWidget* parent);

} // namespace platform
