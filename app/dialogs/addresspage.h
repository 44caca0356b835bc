#pragma once
// A page of the user-information wizard that opens with an address: it
// loads, checks, empties and stores that address; a page with more fields
// adds its own to each step.
#include "addressform.h"
#include "userinformationpage.h"

class QGridLayout;

class AddressPage : public UserInformationPage {
public:
    // Clear Form empties the address from field clearFrom on (-1: all of it).
    AddressPage(GQXQuelvarConfig& config, const char* title, const AddressForm::Fields& fields, int clearFrom);

    AddressForm& Address() const { return *address_; }
    // Every required value is there.
    virtual bool IsComplete() const { return address_->IsComplete(); }
    // Next is refused (41478) while a required value is missing.
    bool validatePage() override;
    void ClearForm() override;
    void SaveToConfig() override;

protected:
    void LoadFromConfig() override;
    // The page's grid, the address in its first rows.
    QGridLayout* Grid() const { return grid_; }

private:
    QGridLayout* grid_;
    AddressForm* address_;
    int clearFrom_;
};
