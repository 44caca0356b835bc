/*
 * Assembles the billing, shipping and payment pages into a wizard and saves them together once it
 * is finished. Each page keeps its edits in its own widgets, so cancelling writes nothing from
 * here. promotionActive_ is kept from construction because Run needs it afterwards to decide about
 * the payment page.
 */
#include "quelvarpropertysheet.h"

#include "quelvarbillpage.h"
#include "quelvarpaymentpage.h"
#include "quelvarshippage.h"

#include "platform/resourcetables/resourcetext.h"
#include "resources/quelvarstrings.h"

#include <QAbstractButton>

QuelvarPropertySheet::QuelvarPropertySheet(GQXQuelvarConfig& config, bool sendInProgress, bool promotionActive,
                                           QWidget* parent)
    : QWizard(parent), promotionActive_(promotionActive), billing_(new QuelvarBillPage(config)),
      shipping_(new QuelvarShipPage(config, sendInProgress, promotionActive)),
      payment_(new QuelvarPaymentPage(config))
{
    setWindowTitle(platform::ResourceText(quelvarstrings::kUserInformationCaption));
    setWizardStyle(QWizard::ClassicStyle);
    // The ids follow the PageId enum, and QWizard by default moves through pages in ascending id
    // order. setPage also gives the wizard ownership of the page.
    setPage(kBillingPage, billing_);
    setPage(kShippingPage, shipping_);
    setPage(kPaymentPage, payment_);
    setOption(QWizard::HaveCustomButton1);
    setOption(QWizard::NoBackButtonOnStartPage);
    setButtonText(QWizard::CustomButton1, QStringLiteral("Clear Form"));
    button(QWizard::CustomButton1)->setObjectName(QStringLiteral("control1"));
    // "Clear Form" stands at the left edge, away from the buttons that move on.
    setButtonLayout({QWizard::CustomButton1, QWizard::Stretch, QWizard::BackButton, QWizard::NextButton,
                     QWizard::FinishButton, QWizard::CancelButton});
    // Only one custom button is enabled, so the button number passed by the signal can be ignored.
    connect(this, &QWizard::customButtonClicked, this, [this] { ClearForm(); });
}

void QuelvarPropertySheet::ClearForm()
{
    // The cast yields null when no page is current or the page is of another kind, and the click
    // then does nothing.
    if (auto* page = dynamic_cast<UserInformationPage*>(currentPage()))
        page->ClearForm();
}

bool QuelvarPropertySheet::Run()
{
    if (exec() != Accepted)
        return false;
    shipping_->SaveToConfig();
    billing_->SaveToConfig();
    // The payment page saves its fields as they stand; one left unfilled would store month 0, from
    // index -1 plus 1, over the existing data.
    if (!promotionActive_)
        payment_->SaveToConfig();
    return true;
}

bool RunUserInformation(GQXQuelvarConfig& config, bool sendInProgress, bool promotionActive, QWidget* parent)
{
    QuelvarPropertySheet sheet(config, sendInProgress, promotionActive, parent);
    return sheet.Run();
}
