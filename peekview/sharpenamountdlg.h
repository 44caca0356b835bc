#pragma once
// The Sharpen Amount dialog (104): None, Slightly, More and Heavily put their
// fixed amounts into the (then disabled) number field; Custom lets the user
// type one from 0 to 19.
#include <QDialog>

#include <memory>

namespace Ui {
class SharpenAmountDlg;
}

class CSharpenAmountDlg : public QDialog {
public:
    // The choices in the order of their radio buttons.
    enum Choice { None = 0, Slightly, More, Heavily, Custom };
    static constexpr int kFixedAmounts[4] = {0, 12, 15, 17};
    static constexpr int kMaxAmount = 19;

    explicit CSharpenAmountDlg(QWidget* parent = nullptr);
    ~CSharpenAmountDlg() override;

    // Before exec: the stored choice (-1 none) and amount; after OK: the user's.
    int m_nRadio = -1;
    int m_nAmount = 0;

    int exec() override;
    void accept() override;

private:
    void Choose(int choice);

    std::unique_ptr<Ui::SharpenAmountDlg> ui_;
};
