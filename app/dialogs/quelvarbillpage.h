#pragma once
// "Billing Address": who orders, how to reach them, and for existing
// customers their customer number or service login. The first Next copies
// the address to the shipping values when those are still empty.
#include "addresspage.h"

class QLineEdit;

class QuelvarBillPage : public AddressPage {
public:
    static constexpr unsigned kTemplateId = 1251;
    static constexpr int kEMailId = 2107;
    static constexpr int kCustomerNumberId = 2145;
    static constexpr int kUserIdId = 203;
    static constexpr int kPasswordId = 204;

    explicit QuelvarBillPage(GQXQuelvarConfig& config);

    // The checks of taking the values; each failure shows its message.
    bool CheckValues();
    // The address and an e-mail address.
    bool IsComplete() const override;
    // The first Next also copies the address to the shipping values, when empty.
    bool validatePage() override;
    void ClearForm() override;
    void SaveToConfig() override;

protected:
    void LoadFromConfig() override;

private:
    QLineEdit* email_;
    QLineEdit* customerNumber_;
    QLineEdit* userId_;
    QLineEdit* password_;
    bool copyOnce_ = true;
};
