/*
 * Builds the wizard's shipping address page from a table that ties each control id to a field of
 * the settings, and can make that page the end of the wizard.
 */
#include "quelvarshippage.h"

#include "app/orders/gqxquelvarconfig.h"

using C = GQXQuelvarConfig;
const AddressForm::Fields QuelvarShipPage::kFields {
    {2095, &C::shipFirstName, 0}, {2096, &C::shipMI, 1},       {2097, &C::shipLastName, 0},
    {2098, &C::shipAddress1, 0},  {2099, &C::shipAddress2, 0}, {2100, &C::shipAddress3, 0},
    {2101, &C::shipCity, 0},      {2102, &C::shipState, 0},    {2103, &C::shipZip, 10},
    {2104, &C::shipCountry, 0},   {2108, &C::shipPhone, 20}};

QuelvarShipPage::QuelvarShipPage(GQXQuelvarConfig& config, bool sendInProgress, bool promotionActive)
    : AddressPage(config, "Shipping Address", kFields, -1), lastPage_(sendInProgress && promotionActive)
{
    AddNote(Grid(), "*   Required Field\n**   Required for USA and Canada");
}

// Returning -1 tells QWizard that no page follows, so it offers Finish here in place of Next.
int QuelvarShipPage::nextId() const { return lastPage_ ? -1 : AddressPage::nextId(); }
