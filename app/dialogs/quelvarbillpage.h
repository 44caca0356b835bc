#pragma once
// "Billing Address": who orders, how to reach them, and for existing
// customers their customer number or service login. The first Next copies
// the address to the shipping values when those are still empty.
#include "userinformationpage.h"

class AddressForm;
class QLineEdit;

class QuelvarBillPage : public UserInformationPage {
public:
    static constexpr unsigned kTemplateId = 1251;
    static constexpr int kEMailId = 2107;
    static constexpr int kCustomerNumberId = 2145;
    static constexpr int kUserIdId = 203;
    static constexpr int kPasswordId = 204;
    static constexpr unsigned kLengthMessage = 176;
    static constexpr unsigned kBothOrNeither = 91;

    explicit QuelvarBillPage(GQXQuelvarConfig& config);

    // The checks of taking the values; each failure shows its message.
    bool CheckValues();
    bool IsComplete() const;
    bool validatePage() override;
    void ClearForm() override;
    void SaveToConfig() override;
    AddressForm& Address() const { return *address_; }

protected:
    void LoadFromConfig() override;

private:
    AddressForm* address_;
    QLineEdit* email_;
    QLineEdit* customerNumber_;
    QLineEdit* userId_;
    QLineEdit* password_;
    bool copyOnce_ = true;
};
