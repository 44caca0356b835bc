/*
 * Lets the user pick a sharpen choice and amount, held in two public members. exec copies them
 * into the controls, a radio click passes through Choose, and accept checks the number field
 * before it writes the amount back. The field is the source of the amount for the fixed choices
 * too.
 */
#include "sharpenamountdlg.h"

#include "ui_sharpenamountdlg.h"

#include "platform/ui/messagebox.h"
#include "resources/peekviewstrings.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using peekviewstrings::kIntegerRange;

CSharpenAmountDlg::CSharpenAmountDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::SharpenAmountDlg>())
{
    ui_->setupUi(this);
    // The order must match enum Choice, since the index is passed on as the choice.
    QRadioButton* radios[] = {ui_->none, ui_->slightly, ui_->more, ui_->heavily, ui_->custom};
    for (int i = 0; i < 5; ++i)
        connect(radios[i], &QRadioButton::clicked, this, [this, i] { Choose(i); });
    connect(ui_->buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
}

CSharpenAmountDlg::~CSharpenAmountDlg() = default;

int CSharpenAmountDlg::exec()
{
    QRadioButton* radios[] = {ui_->none, ui_->slightly, ui_->more, ui_->heavily, ui_->custom};
    // With -1 no button is checked here, and the bounds test keeps it from indexing the array.
    if (m_nRadio >= 0 && m_nRadio < 5)
        radios[m_nRadio]->setChecked(true);
    ui_->amount->setText(QString::number(m_nAmount));
    ui_->amount->setEnabled(m_nRadio == Custom);
    return QDialog::exec();
}

void CSharpenAmountDlg::Choose(int choice)
{
    // Changes at the click, not at OK, so a caller may use it only once exec has returned
    // Accepted.
    m_nRadio = choice;
    // Custom is 4, one past the end of kFixedAmounts, so it must return before the lookup below.
    // More, which is 2, puts 15 into the field.
    if (choice == Custom) {
        ui_->amount->setEnabled(true);
        ui_->amount->setFocus();
        return;
    }
    ui_->amount->setText(QString::number(kFixedAmounts[choice]));
    ui_->amount->setEnabled(false);
}

void CSharpenAmountDlg::accept()
{
    bool whole = false;
    // whole turns false for an empty field or "1.5", while " 7 " is trimmed and read as 7.
    int amount = ui_->amount->text().trimmed().toInt(&whole);
    if (!whole || amount < 0 || amount > kMaxAmount) {
        platform::ShowMessage(kIntegerRange, {"0", std::to_string(kMaxAmount)});
        // The field is disabled under a fixed choice, and a disabled field cannot take the focus.
        ui_->amount->setEnabled(true);
        ui_->amount->setFocus();
        ui_->amount->selectAll();
        return;
    }
    m_nAmount = amount;
    QDialog::accept();
}
