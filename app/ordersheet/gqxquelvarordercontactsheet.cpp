/*
 * Keeps the order being put together as a pane of thumbnails over a working folder. list_ reads
 * and writes the order's records, document_ holds the items shown, and sender_ does pricing and
 * sending, calling back into this object for its dialogs. A picture comes in through AddPicture or
 * DropFiles, goes to list_, and appears once Refresh has the document read the order again.
 * Commands come through the handlers set in AddCommands, also those picked from the popup menu.
 * Painting lets the base class draw first, then lays the crop outline and print counts from the
 * item's record over it.
 */
#include "gqxquelvarordercontactsheet.h"

#include "gqxquelvarordercontactsheetdocument.h"
#include "waitingorderwatch.h"

#include "app/orderdialogs/quelvaritemdetaildlg.h"
#include "app/orderdialogs/quelvarmyorders.h"
#include "app/orderdialogs/quelvarpricedlg.h"
#include "app/orderdialogs/quelvarprintruledlg.h"
#include "app/orders/gqxquelvarconfig.h"
#include "app/orders/orderlist.h"
#include "app/orders/ordersender.h"
#include "browse/disk/sheetcommands.h"
#include "framework/display/gqxdisplaycontext.h"
#include "imagefiles/gqxdocumentfile.h"
#include "platform/docview/commandupdate.h"
#include "platform/files/folders.h"
#include "platform/resourcetables/menuresource.h"
#include "platform/shell/filedragdata.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/popupmenu.h"
#include "resources/quelvarstrings.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include <cstdio>
#include <sys/stat.h>

namespace {

// The static flag lets OnRightClick call this before each popup: the first call registers the menu
// and later ones return at once.
void RegisterOrderMenu()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    using Sheet = GQXQuelvarOrderContactSheet;
    using Document = GQXQuelvarOrderContactSheetDocument;
    // An entry with a null label is a separator. The ids come from two classes, Item Details from
    // the sheet and the others from the document, so a choice has to be sent through RouteCommand,
    // which reaches both.
    platform::RegisterMenuResource(Sheet::kOrderMenu, {{"Order", 0,
                                                        {{"Edit Image (order copy)", Document::kCmdEditOrderCopy},
                                                         {nullptr},
                                                         {"Item &Details", Sheet::kCmdItemDetails},
                                                         {nullptr},
                                                         {"&Remove From Order", Document::kCmdRemoveFromOrder},
                                                         {nullptr},
                                                         {"Select &All", Document::kCmdOrderSelectAll},
                                                         {"Select &None", Document::kCmdOrderSelectNone}}}});
}

} // namespace

// The order of steps matters: the folder must exist before the list and the watch are given it,
// and the sender needs the list. sender_ is also declared after list_, so it is destroyed first
// and does not outlive the list it was given.
GQXQuelvarOrderContactSheet::GQXQuelvarOrderContactSheet(GQXQuelvarConfig& config, UploaderLink* link,
                                                         QWidget* parent)
    : config_(config), link_(link)
{
    setParent(parent);
    setAcceptDrops(true);
    // The thumbnails lie in the viewport, a child widget that covers the sheet under the pointer,
    // so it has to accept drops as well.
    viewport()->setAcceptDrops(true);
    std::string folder = config_.orderFolder.CStr();
    // The mode is set whether or not the folder was just made, so one that already existed is
    // narrowed to its owner too.
    platform::MakeFolders(folder);
    ::chmod(folder.c_str(), 0700);
    list_ = std::make_unique<OrderList>(folder, config_.defaultItemSize);
    sender_ = std::make_unique<OrderSender>(*list_, config_, *this, link_);
    watch_ = std::make_unique<WaitingOrderWatch>(folder);
    AddCommands();

    // The sheet is attached before OnNewDocument because setting up a new document takes the first
    // view as the grid. The folder is opened last, when there are views to show its pictures.
    document_ = new GQXQuelvarOrderContactSheetDocument(*list_);
    document_->AddView(this);
    document_->OnNewDocument();
    OnInitialUpdate();
    document_->Open(folder.c_str(), false);
    SetOrderPictureHook(this);
}

GQXQuelvarOrderContactSheet::~GQXQuelvarOrderContactSheet()
{
    // A sheet made later may have taken over the hook, so only our own registration is withdrawn.
    // Left in place, it would have the editor call a destroyed sheet.
    if (GetOrderPictureHook() == this)
        SetOrderPictureHook(nullptr);
}

bool GQXQuelvarOrderContactSheet::IsInOrderFolder(const std::string& path)
{
    return PathIsInFolder(path, list_->Folder());
}

void GQXQuelvarOrderContactSheet::ResetPictureCrop(GQXDocumentFile& file)
{
    // The record is looked up by file name and not by item, since the editor passes its own copy
    // of the pane's item.
    list_->ResetPictureCrop(ItemFileName(&file));
    // The pane's item still describes the file as it was (size, stored
    // thumbnail): the order is read again, so the picture shows as saved.
    Refresh();
}

// Gives each command a handler and an update handler that sets its enabled state. The lambdas read
// that state when they are asked, not now: this runs in the constructor before document_ is made,
// which is why they check for a missing document or go through ItemCount.
void GQXQuelvarOrderContactSheet::AddCommands()
{
    auto anySelected = [this](platform::CommandUpdate& u) {
        u.Enable(Document() && Document()->GetSelectedCount() > 0);
    };
    auto anyPicture = [this](platform::CommandUpdate& u) { u.Enable(ItemCount() > 0); };
    OnCommand(kCmdItemDetails, [this] { OnItemDetails(); });
    OnUpdateCommand(kCmdItemDetails, anySelected);
    OnCommand(kCmdPriceOrder, [this] { sender_->OnPriceOrder(); });
    OnUpdateCommand(kCmdPriceOrder, anyPicture);
    OnCommand(kCmdSend, [this] { sender_->OnSend(); });
    OnUpdateCommand(kCmdSend, anyPicture);
    OnCommand(kCmdUserInformation, [this] { sender_->OnUserInformation(); });
    OnUpdateCommand(kCmdUserInformation, [](platform::CommandUpdate& u) { u.Enable(true); });
    OnCommand(kCmdMyOrders, [this] { OnMyOrders(); });
    // The callback runs at each update of this command, also when the state is the same as last
    // time, so whatever is set there must bear repeated calls.
    OnUpdateCommand(kCmdMyOrders, [this](platform::CommandUpdate& u) {
        u.Enable(true);
        if (onMyOrdersFlash)
            onMyOrdersFlash(IsMyOrdersFlashing());
    });
}

int GQXQuelvarOrderContactSheet::ItemCount() const { return document_ ? document_->ItemCount() : 0; }

// The pane is not refreshed here. A caller adding several pictures calls Refresh once after the
// last, which saves reading the order again for each.
bool GQXQuelvarOrderContactSheet::AddPicture(const GQString& path, bool copy)
{
    return list_->AddPicture(path.CStr(), copy);
}

void GQXQuelvarOrderContactSheet::Refresh()
{
    if (document_)
        document_->Refresh();
}

GQXDocumentFile* GQXQuelvarOrderContactSheet::FindItemByName(const std::string& name)
{
    return document_ ? document_->FindItemByName(name) : nullptr;
}

std::string GQXQuelvarOrderContactSheet::MakePictureName(const std::string& name)
{
    // The list changes the string in place, so it gets a copy and the caller's name stays as
    // given.
    std::string path = name;
    list_->MakePictureName(path);
    return path;
}

std::string GQXQuelvarOrderContactSheet::CameraDropFolder()
{
    std::string folder = list_->Folder();
    // An empty folder stays empty, because a slash added to it would name the root of the file
    // system.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The folder passed in plays no part: the list alone decides the path, so camera pictures follow
// the same naming as others in the order.
std::string GQXQuelvarOrderContactSheet::CameraDropPath(const std::string&, const std::string& name)
{
    return MakePictureName(name);
}

bool GQXQuelvarOrderContactSheet::DropFiles(const std::vector<std::string>& paths, bool placed)
{
    // Files written into the working folder for this drop; what the order does not take goes again.
    auto inPlace = [&](const std::string& path) { return placed && IsInOrderFolder(path); };
    bool promotion = IsPromotionActive();
    int limit = promotion ? browse::kPromotionLimit : browse::kOrderLimit;
    // The drop is taken or refused as a whole. With 93 pictures in the order, 5 dropped and a
    // limit of 96, excess is 2: the message shows that number and none of the five is added. With
    // 3 dropped it is 0 and the drop goes on.
    int excess = ItemCount() + int(paths.size()) - limit;
    if (excess > 0) {
        platform::ShowMessage(promotion ? quelvarstrings::kPromotionLimit : quelvarstrings::kOrderLimit,
                              {std::to_string(excess)});
        // Camera pictures were written into the folder before the limit was checked, so a refused
        // drop has to delete them. Files from elsewhere are the user's own and stay.
        for (const std::string& path : paths)
            if (inPlace(path))
                std::remove(path.c_str());
        return false;
    }
    bool allAdded = true;
    for (const std::string& path : paths) {
        // The second argument asks for a copy: a file already placed in the folder is added where
        // it lies.
        bool added = list_->AddPicture(path, !inPlace(path));
        if (!added && inPlace(path))
            std::remove(path.c_str());
        // The call has been made by now, so one failure only clears the flag. The remaining files
        // are still tried, and a single message follows however many failed.
        allAdded = added && allAdded;
    }
    if (!allAdded)
        platform::ShowMessage(quelvarstrings::kFilesNotAdded);
    Refresh();
    // A drop that passed the limit counts as taken even if some of its files could not be added;
    // only an empty list gives false here.
    return !paths.empty();
}

void GQXQuelvarOrderContactSheet::dragEnterEvent(QDragEnterEvent* event)
{
    if (platform::NamesFiles(event->mimeData()))
        event->acceptProposedAction();
}

// Gives the same answer as on entry, so the drag stays acceptable while it moves over the pane.
void GQXQuelvarOrderContactSheet::dragMoveEvent(QDragMoveEvent* event)
{
    if (platform::NamesFiles(event->mimeData()))
        event->acceptProposedAction();
}

void GQXQuelvarOrderContactSheet::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    std::vector<std::string> paths = platform::DroppedPaths(data);
    // The event is left unaccepted when the drop is refused, so the drag's source is not told that
    // its files were taken.
    if (!paths.empty() && DropFiles(paths, platform::IsOwnCameraDrag(data)))
        event->acceptProposedAction();
}

bool GQXQuelvarOrderContactSheet::TooltipAt(const QPoint& point, std::string& text) const
{
    // Between cells there is no item, and CommentTooltip then answers false.
    return CommentTooltip(ItemAt(point), text);
}

void GQXQuelvarOrderContactSheet::OnRightClick(GQPoint point)
{
    QPoint at(point.x, point.y);
    Item* item = ItemAt(at);
    if (!item || !Document())
        return;
    // A click outside the selection makes the clicked picture the only one selected. A click on a
    // selected picture keeps the selection, so that a menu command can act on several at once.
    if (!Document()->IsSelected(item)) {
        Document()->SelectNone();
        Document()->Select(item);
    }
    RegisterOrderMenu();
    unsigned command = platform::TrackPopupMenu(kOrderMenu, viewport()->mapToGlobal(at), this);
    // Zero means that the menu was closed without a choice.
    if (command != 0)
        RouteCommand(command);
}

// Fits the picture into the box, then maps the crop, which is held in picture pixels, onto that
// area.
bool GQXQuelvarOrderContactSheet::CropOutline(Item* item, const OrderListRecord& record, const QRect& box,
                                              QRect& outline)
{
    int width = 0, height = 0;
    // A picture without a size in its header gets no outline.
    if (!GetPictureSize(item, width, height))
        return false;
    // The picture's area: the box shrunk to its proportions, centred.
    int64_t areaWidth = box.width(), areaHeight = box.height();
    // Compares the two proportions by cross products, in 64 bits so that large pictures do not
    // overflow. For 400 x 300 in a 100 x 100 box, 40000 > 30000: the picture is the wider, keeps
    // the width of 100 and gets a height of 100 * 300 / 400 = 75. The lower bound of 1 keeps a
    // very long, thin picture from ending with no area.
    if (int64_t(width) * box.height() > int64_t(height) * box.width())
        areaHeight = std::max<int64_t>(1, int64_t(box.width()) * height / width);
    else
        areaWidth = std::max<int64_t>(1, int64_t(box.height()) * width / height);
    QRect area(box.left() + int((box.width() - areaWidth) / 2), box.top() + int((box.height() - areaHeight) / 2),
               int(areaWidth), int(areaHeight));
    const GQRect& crop = record.crop;
    if (crop.IsEmpty()) {
        // The default crop is computed from the area on screen and not from the picture, so it
        // needs no scaling, only a shift to the area's corner.
        GQRect fitted = DefaultCrop(area.width(), area.height());
        outline = QRect(area.left() + fitted.left, area.top() + fitted.top, fitted.Width(), fitted.Height());
        return true;
    }
    // Multiplying before dividing keeps the precision that an integer scale factor would lose.
    auto x = [&](int v) { return area.left() + int(int64_t(v) * area.width() / width); };
    auto y = [&](int v) { return area.top() + int(int64_t(v) * area.height() / height); };
    // The crop's right and bottom lie just outside it, while QRect's corner points lie inside,
    // hence the minus 1. In the example above, a crop of {0, 0, 200, 150} ends at x = 50 - 1 = 49
    // and y = 12 + 37 - 1 = 48.
    outline = QRect(QPoint(x(crop.left), y(crop.top)), QPoint(x(crop.right) - 1, y(crop.bottom) - 1));
    return true;
}

bool GQXQuelvarOrderContactSheet::DrawThumbnail(Item* item, const QRect& box, GQXDisplayContext& dc)
{
    // The base class draws first, since the outline would otherwise be covered by the picture. Its
    // result is returned whether or not an outline follows.
    bool drawn = GQXQuelvarContactSheet::DrawThumbnail(item, box, dc);
    OrderListRecord record;
    QRect outline;
    QPainter* painter = dc.GetDC();
    if (painter && list_->ReadOrderRecord(item, record) && CropOutline(item, record, box, outline)) {
        painter->save();
        // QColor made from a QRgb ignores the alpha byte, so 0x0000FF gives an opaque blue and not
        // a transparent one.
        painter->setPen(QColor(kCropOutlineColour));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(outline);
        painter->restore();
    }
    return drawn;
}

std::string GQXQuelvarOrderContactSheet::QuantitiesText(const OrderListRecord& record)
{
    // Indexed by print size in the same order as record.quantities. The trailing blanks separate
    // the entries and stay when a later size has none: {1, 0, 2, 0} gives "1 3.5X5  2 5X7  ".
    static const char* const kFormats[kPrintSizeCount] = {"%u 3.5X5  ", "%u 4X6  ", "%u 5X7  ", "%u 8x12"};
    std::string text;
    for (int size = 0; size < kPrintSizeCount; ++size) {
        if (record.quantities[size] == 0)
            continue;
        // Large enough for any count: ten digits, at most eight characters of format text and the
        // terminator make 19.
        char part[32];
        std::snprintf(part, sizeof part, kFormats[size], record.quantities[size]);
        text += part;
    }
    return text;
}

bool GQXQuelvarOrderContactSheet::DrawItemImage(Item* item, const QRect& cell, GQXDisplayContext& dc)
{
    bool drawn = GQXQuelvarContactSheet::DrawItemImage(item, cell, dc);
    QPainter* painter = dc.GetDC();
    OrderListRecord record;
    if (!painter || !list_->ReadOrderRecord(item, record))
        return drawn;
    std::string text = QuantitiesText(record);
    if (text.empty())
        return drawn;
    // QRect's bottom is the last row inside it, so the strip for the text starts one row below the
    // box and its height is the plain difference. A box ending at row 99 in a cell ending at row
    // 119 leaves rows 100 to 119, which is 20.
    QRect box = CenteredBox(cell);
    painter->save();
    painter->setFont(MenuFont());
    painter->setPen(palette().color(QPalette::WindowText));
    // Centred under the box; a line wider than the box spreads to the cell's edges.
    QRect line(cell.left(), box.bottom() + 1, cell.width(), cell.bottom() - box.bottom());
    painter->drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QString::fromUtf8(text.c_str()));
    painter->restore();
    return drawn;
}

void GQXQuelvarOrderContactSheet::OnItemDetails()
{
    if (!Document() || Document()->GetSelectedCount() == 0)
        return;
    // The selection is copied before the dialog opens, so the pictures written afterwards are the
    // ones the dialog was opened for.
    std::vector<Item*> selection = Document()->Selection();
    QuelvarItemDetailDlg dialog(this, selection, IsPromotionActive());
    OrderListRecord first;
    list_->ReadOrderRecord(selection.front(), first);
    // With several pictures selected, the dialog starts from the record of the first.
    dialog.SetRecord(first);
    if (dialog.exec() != QDialog::Accepted)
        return;
    bool several = selection.size() > 1;
    for (Item* item : selection) {
        OrderListRecord record;
        // A picture whose record cannot be read is passed over, and the others still get their
        // changes. Reading it first also means that whatever GetRecord leaves alone keeps this
        // picture's own value.
        if (!list_->ReadOrderRecord(item, record))
            continue;
        dialog.GetRecord(&record, several);
        list_->WriteOrderRecord(item, record);
        InvalidateItem(item);
    }
}

void GQXQuelvarOrderContactSheet::OnMyOrders()
{
    QuelvarMyOrders sheet(config_, link_, window());
    sheet.exec();
}

bool GQXQuelvarOrderContactSheet::IsSending() const { return sender_->IsSending(); }

bool GQXQuelvarOrderContactSheet::IsMyOrdersFlashing() const { return watch_->HasWaitingOrder(); }

bool GQXQuelvarOrderContactSheet::IsPromotionActive() { return CurrentBrowseShell().IsPromotionActive(); }

// The function is tested before the call because calling an empty std::function throws; an unset
// one counts as a refusal.
bool GQXQuelvarOrderContactSheet::RunUploadPreferences() { return runUploadPreferences && runUploadPreferences(); }

bool GQXQuelvarOrderContactSheet::RunUserInformation() { return runUserInformation && runUserInformation(); }

int GQXQuelvarOrderContactSheet::AskPrintRule(int mode, GQXDocumentFile* item, const std::string& message)
{
    QuelvarPrintRuleDlg dialog(mode, item, QString::fromUtf8(message.c_str()), this);
    // The dialog's result code is passed on as it is, unlike in ConfirmPrice, which narrows it to
    // accepted or not.
    return dialog.exec();
}

bool GQXQuelvarOrderContactSheet::ConfirmPrice(const std::array<uint32_t, 4>& quantities)
{
    QuelvarPriceDlg dialog(this, quantities, config_, IsPromotionActive());
    return dialog.exec() == QDialog::Accepted;
}
