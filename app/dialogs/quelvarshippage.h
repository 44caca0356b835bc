#pragma once
// "Shipping Address": where the prints go. During the first-order
// promotion, when run from Send, it is the last page (payment is not asked).
#include "addressform.h"
#include "userinformationpage.h"

class QuelvarShipPage : public UserInformationPage {
public:
    static constexpr unsigned kTemplateId = 8013;
    static const AddressForm::Fields kFields;

    QuelvarShipPage(GQXQuelvarConfig& config, bool sendInProgress, bool promotionActive);

    bool IsComplete() const { return address_->IsComplete(); }
    bool validatePage() override;
    int nextId() const override;
    void ClearForm() override;
    void SaveToConfig() override;
    AddressForm& Address() const { return *address_; }

protected:
    void LoadFromConfig() override;

private:
    AddressForm* address_;
    bool lastPage_;
};
