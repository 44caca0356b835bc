#pragma once
// "Shipping Address": where the prints go. During the first-order
// promotion, when run from Send, it is the last page (payment is not asked).
#include "addresspage.h"

class QuelvarShipPage : public AddressPage {
public:
    static constexpr unsigned kTemplateId = 8013;
    static const AddressForm::Fields kFields;

    QuelvarShipPage(GQXQuelvarConfig& config, bool sendInProgress, bool promotionActive);

    int nextId() const override;

private:
    bool lastPage_;
};
