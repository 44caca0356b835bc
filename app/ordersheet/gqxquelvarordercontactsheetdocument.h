#pragma once
// The order's sheet document: the pictures of the order working folder's
// list, shown only as thumbnails by the order sheet with a hidden details
// table beside it. It is never closed by the user and never shows details.
#include "app/orders/ordersheetmodel.h"
#include "browse/sheet/gqxquelvarcontactsheetdocument.h"

class GQXQuelvarOrderContactSheetDocument : public OrderSheetBehaviour<GQXQuelvarContactSheetDocument> {
public:
    enum Command : unsigned {
        kCmdRemoveFromOrder = 33758,
        kCmdEditOrderCopy = 33762,
        kCmdOrderSelectAll = 33768,
        kCmdOrderSelectNone = 33769,
    };

    explicit GQXQuelvarOrderContactSheetDocument(OrderList& list);

    // Takes the first view as the grid, makes the hidden details table, shows thumbnails.
    bool InitNewDocument() override;
    const std::string& GetTypeName() const override;
};
