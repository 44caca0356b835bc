#pragma once
// The order sheet in the main window's bottom pane: the pictures of the order
// being put together, each with its crop outline and the prints wanted per
// size. It owns the order's list operations and the send road, takes picture
// files dropped on it, and carries the order commands (Item Details, Price,
// Send, User Information, My Orders). Browsers and the editor reach the order
// through it: it is the editor's order-picture hook while it lives. Camera
// pictures dropped on it are written straight into the working folder.
#include "app/orders/ordersendshell.h"
#include "browse/model/browseshell.h"
#include "browse/model/cameradropplace.h"
#include "browse/sheet/gqxquelvarcontactsheet.h"
#include "editor/document/orderpicturehook.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GQXQuelvarConfig;
class GQXQuelvarOrderContactSheetDocument;
class OrderList;
class OrderSender;
struct OrderListRecord;
class WaitingOrderWatch;

class GQXQuelvarOrderContactSheet : public GQXQuelvarContactSheet,
                                    public BrowseOrderSheet,
                                    public OrderSendShell,
                                    public OrderPictureHook,
                                    public CameraDropPlace {
public:
    enum Command : unsigned {
        kCmdItemDetails = 33747,
        kCmdPriceOrder = 33749,
        kCmdSend = 33755,
        kCmdUserInformation = 33760,
        kCmdMyOrders = 33770,
    };
    static constexpr unsigned kOrderMenu = 1082;
    static constexpr QRgb kCropOutlineColour = 0x0000FF;
    // How often the My Orders button flashes while an order waits.
    static constexpr int kFlashPeriodMs = 500;

    // The sheet of the order in the "Order Folder" setting's folder (made
    // when missing), with its document opened there. link may be null.
    GQXQuelvarOrderContactSheet(GQXQuelvarConfig& config, UploaderLink* link, QWidget* parent = nullptr);
    ~GQXQuelvarOrderContactSheet() override;

    GQXQuelvarOrderContactSheetDocument* OrderDocument() const { return document_; }
    OrderList& List() const { return *list_; }
    // Whether the send road is under way (the wizard then asks for what the send needs).
    bool IsSending() const;

    // BrowseOrderSheet: what browsers and the application add through.
    int ItemCount() const override;
    bool AddPicture(const GQString& path, bool copy) override;
    void Refresh() override;
    std::string MakePictureName(const std::string& name) override;

    // Dropped files: refused beyond the order's limit (34019/34020), else each
    // added as a copy (200 when some were not). True when any were dropped.
    // Camera pictures a drag of ours wrote into the working folder (placed)
    // are added where they lie, and removed again when the order refuses them.
    bool DropFiles(const std::vector<std::string>& paths, bool placed = false);

    // CameraDropPlace: the working folder, under the order's picture names.
    std::string CameraDropFolder() override;
    std::string CameraDropPath(const std::string& folder, const std::string& name) override;

    bool TooltipAt(const QPoint& point, std::string& text) const override;
    void OnRightClick(GQPoint point) override;
    bool DrawThumbnail(Item* item, const QRect& box, GQXDisplayContext& dc) override;
    bool DrawItemImage(Item* item, const QRect& cell, GQXDisplayContext& dc) override;
    // The crop outline of a record over the picture area of box; false when
    // the picture's size is unknown (no outline).
    static bool CropOutline(Item* item, const OrderListRecord& record, const QRect& box, QRect& outline);
    // The line under a thumbnail: "1 3.5X5  2 5X7  " and so on.
    static std::string QuantitiesText(const OrderListRecord& record);

    void OnItemDetails();
    void OnMyOrders();
    // Whether some order waits for Uplinker: the My Orders button flashes.
    bool IsMyOrdersFlashing() const;
    // The button's flashing state changed; the order pane shows it.
    std::function<void(bool)> onMyOrdersFlash;

    // OrderPictureHook: the editor saved a picture of the order working
    // folder, so the next send computes its default crop again and the
    // pane shows the picture as saved.
    bool IsInOrderFolder(const std::string& path) override;
    void ResetPictureCrop(GQXDocumentFile& file) override;

    // OrderSendShell: the dialogs of the send road.
    bool IsPromotionActive() override;
    bool RunUploadPreferences() override;
    bool RunUserInformation() override;
    int AskPrintRule(int mode, GQXDocumentFile* item, const std::string& message) override;
    bool ConfirmPrice(const std::array<uint32_t, 4>& quantities) override;
    void RefreshOrder() override { Refresh(); }
    GQXDocumentFile* FindItemByName(const std::string& name) override;
    // The preferences sheet on its upload page and the user-information
    // wizard, as the program provides them; without them the send stops there.
    std::function<bool()> runUploadPreferences;
    std::function<bool()> runUserInformation;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void AddCommands();

    GQXQuelvarConfig& config_;
    UploaderLink* link_;
    std::unique_ptr<OrderList> list_;
    std::unique_ptr<OrderSender> sender_;
    std::unique_ptr<WaitingOrderWatch> watch_;
    GQXQuelvarOrderContactSheetDocument* document_ = nullptr;
};
