#pragma once
// The "User Information" wizard: billing address, shipping address, payment
// data, with a "Clear Form" button that empties the page shown. Finishing it
// stores the pages in the settings; during the promotion the payment data
// are neither asked, when run from Send, nor stored.
#include <QWizard>

class GQXQuelvarConfig;
class QuelvarBillPage;
class QuelvarPaymentPage;
class QuelvarShipPage;

class QuelvarPropertySheet : public QWizard {
public:
    enum PageId { kBillingPage, kShippingPage, kPaymentPage };

    QuelvarPropertySheet(GQXQuelvarConfig& config, bool sendInProgress, bool promotionActive,
                         QWidget* parent = nullptr);

    // Runs the wizard; on Finish the pages store their values (shipping,
    // billing, then payment unless the promotion is active) and true comes back.
    bool Run();
    // "Clear Form": the page shown empties itself.
    void ClearForm();

    QuelvarBillPage* Billing() const { return billing_; }
    QuelvarShipPage* Shipping() const { return shipping_; }
    QuelvarPaymentPage* Payment() const { return payment_; }

private:
    bool promotionActive_;
    QuelvarBillPage* billing_;
    QuelvarShipPage* shipping_;
    QuelvarPaymentPage* payment_;
};

// The user-information command and the send road's wizard.
bool RunUserInformation(GQXQuelvarConfig& config, bool sendInProgress, bool promotionActive,
                        QWidget* parent = nullptr);
