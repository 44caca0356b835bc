#include "quelvarshippage.h"

#include "gqxquelvarconfig.h"
#include "messagebox.h"

#include <QGridLayout>

using C = GQXQuelvarConfig;
const AddressForm::Fields QuelvarShipPage::kFields {
    {2095, &C::shipFirstName, 0}, {2096, &C::shipMI, 1},       {2097, &C::shipLastName, 0},
    {2098, &C::shipAddress1, 0},  {2099, &C::shipAddress2, 0}, {2100, &C::shipAddress3, 0},
    {2101, &C::shipCity, 0},      {2102, &C::shipState, 0},    {2103, &C::shipZip, 10},
    {2104, &C::shipCountry, 0},   {2108, &C::shipPhone, 20}};

QuelvarShipPage::QuelvarShipPage(GQXQuelvarConfig& config, bool sendInProgress, bool promotionActive)
    : UserInformationPage(config, "Shipping Address"), lastPage_(sendInProgress && promotionActive)
{
    auto* grid = new QGridLayout(this);
    address_ = new AddressForm(kFields, this, grid, 0);
    AddNote(grid, "*   Required Field\n**   Required for USA and Canada");
}

void QuelvarShipPage::LoadFromConfig() { address_->Load(config_); }

bool QuelvarShipPage::validatePage()
{
    if (IsComplete())
        return true;
    platform::ShowMessage(kIncomplete);
    return false;
}

int QuelvarShipPage::nextId() const { return lastPage_ ? -1 : UserInformationPage::nextId(); }

void QuelvarShipPage::ClearForm() { address_->Clear(-1); }

void QuelvarShipPage::SaveToConfig() { address_->Store(config_); }
