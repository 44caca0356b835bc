/*
 * Adds an e-mail address and an existing customer's number or login to the address page. Loading,
 * clearing and storing each run the address part first and then treat the page's own four edits.
 * Next passes through the value checks, then the completeness check, and may finally copy the
 * address into the shipping settings.
 */
#include "quelvarbillpage.h"

#include "addressform.h"
#include "qttext.h"
#include "quelvarshippage.h"

#include "app/orderdialogs/dialogcontrols.h"
#include "app/orders/gqxquelvarconfig.h"
#include "framework/settings/scramblekey.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
using C = GQXQuelvarConfig;
// The entries are matched to the members of Fields by position, so their order must follow that
// struct. Each gives the control id, the setting and the length limit.
const AddressForm::Fields kBillingFields {
    {1820, &C::billFirstName, 0}, {1821, &C::billMI, 1},        {1822, &C::billLastName, 0},
    {1823, &C::billAddress1, 0},  {1824, &C::billAddress2, 0},  {1825, &C::billAddress3, 0},
    {2088, &C::billCity, 0},      {2089, &C::billState, 0},     {2090, &C::billZip, 10},
    {2091, &C::billCountry, 0},   {2092, &C::billPhone, 0}};
} // namespace

// The final 0 is the state entry that Clear selects, so clearing this page puts the list on its
// blank entry.
QuelvarBillPage::QuelvarBillPage(GQXQuelvarConfig& config) : AddressPage(config, "Billing Address", kBillingFields, 0)
{
    QGridLayout* grid = Grid();
    // The address has already filled rows 0 to 7, so row is 8. Its last line, the phone, uses only
    // columns 0 and 1, and the e-mail goes beside it in row 7.
    int row = grid->rowCount();
    email_ = Named(new QLineEdit, kEMailId);
    email_->setMaxLength(30);
    grid->addWidget(new QLabel(QStringLiteral("E-Mail *")), row - 1, 2);
    grid->addWidget(email_, row - 1, 3);

    auto* existing = new QGroupBox(QStringLiteral("For Existing Zentova Customers"));
    auto* form = new QGridLayout(existing);
    customerNumber_ = Named(new QLineEdit, kCustomerNumberId);
    customerNumber_->setMaxLength(10);
    userId_ = Named(new QLineEdit, kUserIdId);
    userId_->setMaxLength(30);
    password_ = Named(new QLineEdit, kPasswordId);
    password_->setMaxLength(100);
    password_->setEchoMode(QLineEdit::Password);
    form->addWidget(new QLabel(QStringLiteral("Customer Number")), 0, 0);
    form->addWidget(customerNumber_, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("OR")), 1, 0);
    form->addWidget(new QLabel(QStringLiteral("User ID")), 2, 0);
    form->addWidget(userId_, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Password")), 3, 0);
    form->addWidget(password_, 3, 1);
    grid->addWidget(existing, row, 0, 1, 4);
    AddNote(grid, "*   Required Field\n**  Required for USA and Canada");
}

void QuelvarBillPage::LoadFromConfig()
{
    AddressPage::LoadFromConfig();
    email_->setText(ToQString(config_.billEMail));
    customerNumber_->setText(ToQString(config_.billCustNum));
    userId_->setText(ToQString(config_.billUserName));
    // The setting holds the password in scrambled form; this call and ScrambledSetting in
    // SaveToConfig must stay a pair.
    password_->setText(ToQString(UnscrambledSetting(config_.billPassword)));
}

bool QuelvarBillPage::CheckValues()
{
    qsizetype length = customerNumber_->text().size();
    // An empty number is accepted because it is optional; otherwise 5 to 10 characters are needed,
    // so 4 are refused.
    if (length != 0 && (length < 5 || length > 10)) {
        platform::ShowMessage(quelvarstrings::kFieldLength, {"5", "10"});
        customerNumber_->setFocus();
        return false;
    }
    // The two differ in emptiness only when exactly one is filled in. The focus then goes to the
    // empty one.
    if (userId_->text().isEmpty() != password_->text().isEmpty()) {
        platform::ShowMessage(quelvarstrings::kBothOrNeither);
        (userId_->text().isEmpty() ? userId_ : password_)->setFocus();
        return false;
    }
    return true;
}

bool QuelvarBillPage::IsComplete() const
{
    return AddressPage::IsComplete() && !email_->text().isEmpty() && email_->text().contains(QLatin1Char('@'));
}

bool QuelvarBillPage::validatePage()
{
    // The value checks come first and stop the rest on failure, so the user gets one message at a
    // time. The base check calls this page's IsComplete, which covers the e-mail too.
    if (!CheckValues() || !AddressPage::validatePage())
        return false;
    // An empty last name alone stands for empty shipping values. The flag is cleared only when a
    // copy is made, so going back and pressing Next again does not overwrite what was entered
    // since.
    if (copyOnce_ && config_.shipLastName.IsEmpty()) {
        copyOnce_ = false;
        // The texts come from the controls and not from the billing settings, so the copy does not
        // depend on SaveToConfig having run.
        Address().StoreAs(config_, QuelvarShipPage::kFields);
    }
    return true;
}

void QuelvarBillPage::ClearForm()
{
    AddressPage::ClearForm();
    for (QLineEdit* edit : {email_, customerNumber_, userId_, password_})
        edit->clear();
}

void QuelvarBillPage::SaveToConfig()
{
    AddressPage::SaveToConfig();
    config_.billEMail = ToGQString(email_->text());
    config_.billCustNum = ToGQString(customerNumber_->text());
    config_.billUserName = ToGQString(userId_->text());
    config_.billPassword = ScrambledSetting(ToGQString(password_->text()));
}
