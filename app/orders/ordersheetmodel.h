#pragma once
// The order sheet's contents: the pictures of "Zentova.ord" in list order,
// always shown as thumbnails, the status text "Order contains %d images", and
// Remove From Order. Sheet is the contact sheet it goes onto: the model alone
// (OrderSheetModel, for code and tests without windows) or the order sheet's
// document, which adds the windows.
#include "cordercatalogmanager.h"
#include "orderlist.h"

#include "browse/model/browseshell.h"
#include "browse/model/contactsheetmodel.h"
#include "framework/text/gqstring.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <memory>
#include <string>
#include <vector>

template <class Sheet> class OrderSheetBehaviour : public Sheet {
public:
    using Item = ContactSheetModel::Item;
    static constexpr int kThumbnailMode = 2;

    // The list operations of the working folder the sheet shows.
    explicit OrderSheetBehaviour(OrderList& list) : list_(list) {}

    OrderList& List() const { return list_; }

    // Thumbnails, whatever is asked.
    void SetViewMode(int) override { Sheet::SetViewMode(kThumbnailMode); }
    int GetViewMode() override { return kThumbnailMode; }
    void CreateCatalogManager() override
    {
        if (!this->Catalog())
            this->SetCatalog(std::make_unique<COrderCatalogManager>());
    }
    void UpdateStatusText() override
    {
        GQString text;
        text.Format(quelvarstrings::kOrderStatus, this->ItemCount());
        CurrentBrowseShell().SetStatusText(ContactSheetModel::kStatusPane, text.CStr());
    }

    // Asks first; removes every selected picture (working copy and record)
    // and reads the list again. The number removed.
    int OnRemoveFromOrder()
    {
        if (platform::ShowMessage(quelvarstrings::kRemoveFromOrderQuestion, {}, platform::MessageButtons::YesNo) !=
            platform::MessageAnswer::Yes)
            return 0;
        std::vector<std::string> names;
        for (Item* item : this->Selection())
            names.push_back(ItemFileName(item));
        int removed = 0;
        for (const std::string& name : names)
            removed += list_.RemovePicture(name) ? 1 : 0;
        this->Refresh();
        return removed;
    }
    bool CanRemoveFromOrder() const { return this->GetSelectedCount() > 0; }
    // The first picture in display order of exactly that file name, or null.
    Item* FindItemByName(const std::string& name) const
    {
        for (Item* item : this->DisplayItems())
            if (ItemFileName(item) == name)
                return item;
        return nullptr;
    }

private:
    OrderList& list_;
};

using OrderSheetModel = OrderSheetBehaviour<ContactSheetModel>;
