/*
 * Ties the page's load, check, clear and store steps to one AddressForm and the page's settings
 * object. The check goes through the virtual IsComplete, so a derived page's own requirements also
 * hold back Next.
 */
#include "addresspage.h"

#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QGridLayout>

// grid_ is declared before address_ and so is set first; the form's constructor fills that grid.
AddressPage::AddressPage(GQXQuelvarConfig& config, const char* title, const AddressForm::Fields& fields,
                         int clearFrom)
    : UserInformationPage(config, title), grid_(new QGridLayout(this)), address_(new AddressForm(fields, this, grid_, 0)),
      clearFrom_(clearFrom)
{
}

bool AddressPage::validatePage()
{
    if (IsComplete())
        return true;
    platform::ShowMessage(quelvarstrings::kOrderInformationIncomplete);
    return false;
}

void AddressPage::ClearForm() { address_->Clear(clearFrom_); }

void AddressPage::SaveToConfig() { address_->Store(config_); }

void AddressPage::LoadFromConfig() { address_->Load(config_); }
