#pragma once
// The order sheet's contents: the pictures of "Zentova.ord" in list order,
// always shown as thumbnails, the status text "Order contains %d images", and
// Remove From Order. The order sheet's document builds on it once the sheet
// windows stand; tests use it directly.
#include "contactsheetmodel.h"

class OrderList;

class OrderSheetModel : public ContactSheetModel {
public:
    static constexpr unsigned kStatusString = 41501;   // "Order contains %d images"
    static constexpr unsigned kRemoveQuestion = 1741;
    static constexpr int kThumbnailMode = 2;

    // The list operations of the working folder the sheet shows.
    explicit OrderSheetModel(OrderList& list);

    // Thumbnails, whatever is asked.
    void SetViewMode(int mode) override;
    int GetViewMode() override { return kThumbnailMode; }
    void CreateCatalogManager() override;
    void UpdateStatusText() override;

    // Asks first; removes every selected picture (working copy and record)
    // and reads the list again. The number removed.
    int OnRemoveFromOrder();
    bool CanRemoveFromOrder() const { return GetSelectedCount() > 0; }
    // The first picture in display order of exactly that file name, or null.
    Item* FindItemByName(const std::string& name) const;

private:
    OrderList& list_;
};
