/*
 * Shows sent and pending orders on two tabs that share one Delete and one Send Now button. The
 * sheet forwards button clicks to the active page, and the pages call back into the sheet to
 * enable or disable the buttons as the selection changes. Each page scans the order folders when
 * it first becomes active, and each row carries its order, from which the delete and send steps
 * take their paths. The sheet holds the configuration by reference and the uploader link as a
 * plain pointer, so both must outlive it.
 */
#include "quelvarmyorders.h"

#include "dialogcontrols.h"

#include "app/orders/gqxquelvarconfig.h"
#include "app/orders/ordersendshell.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/clock.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"
#include "uplinker/orderfolders.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The values are column indexes, so their order must match the header labels passed by each page's
// constructor.
enum PendingColumn { kStatus, kPendingCreated, kPendingId, kRemarks };
enum SentColumn { kSentId, kSentCreated, kSentAt };

// The pending list's images: the order icon, warning, error.
enum PendingImage { kOrderImage, kWarningImage, kErrorImage };

QString Text(const std::string& text) { return QString::fromUtf8(text.c_str()); }

QIcon PendingIcon(PendingImage image)
{
    // Indexed by PendingImage; keep the two in the same order.
    static const QStyle::StandardPixmap kPixmaps[] = {QStyle::SP_FileIcon, QStyle::SP_MessageBoxWarning,
                                                      QStyle::SP_MessageBoxCritical};
    return QApplication::style()->standardIcon(kPixmaps[image]);
}

// Holds its own copy of the order, so the row stays usable after the scan result it came from is
// gone.
class PendingRow : public QTreeWidgetItem {
public:
    explicit PendingRow(const myorders::PendingOrder& o) : order(o) {}
    myorders::PendingOrder order;
};

class SentRow : public QTreeWidgetItem {
public:
    explicit SentRow(const myorders::SentOrder& o) : order(o) {}
    myorders::SentOrder order;
};

void FitColumns(QTreeWidget* list)
{
    for (int column = 0; column < list->columnCount(); ++column)
        list->resizeColumnToContents(column);
}

} // namespace

// The list is created without a parent; adding it to the page's layout gives it one, and the page
// then deletes it.
QuelvarOrdersPage::QuelvarOrdersPage(QuelvarMyOrders& sheet, const QStringList& columns)
    : sheet_(sheet), list_(Named(new QTreeWidget, kListId))
{
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels(columns);
    list_->header()->setStretchLastSection(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
}

// Filling waits until the sheet activates the page, because OnInitDialog is virtual and couldn't
// reach the derived class from the base constructor. The flag is set first, so a nested call can't
// fill the list twice.
void QuelvarOrdersPage::EnsureInitialised()
{
    if (initialised_)
        return;
    initialised_ = true;
    OnInitDialog();
}

// Walks the rows from the top instead of using selectedItems, whose order Qt doesn't promise. The
// returned list is separate from the tree, so callers may delete rows while looping over it.
QList<QTreeWidgetItem*> QuelvarOrdersPage::SelectedRows() const
{
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->isSelected())
            rows.append(list_->topLevelItem(i));
    return rows;
}

bool QuelvarOrdersPage::ConfirmDelete() const
{
    return platform::ShowMessage(quelvarstrings::kDeleteOrdersQuestion, {}, platform::MessageButtons::YesNo) ==
           platform::MessageAnswer::Yes;
}

// Goes through the sheet's replaceable deleteFolder. On false the caller keeps the row, so an
// order whose folder couldn't be removed stays listed.
bool QuelvarOrdersPage::DeleteOrder(const std::string& folder) const
{
    if (sheet_.deleteFolder(folder))
        return true;
    platform::ShowMessage(quelvarstrings::kDeleteOrderFailed, {orderfolders::NameOf(folder)});
    return false;
}

// Orders Sent

QuelvarSentOrders::QuelvarSentOrders(QuelvarMyOrders& sheet)
    : QuelvarOrdersPage(sheet, {QStringLiteral("ID"), QStringLiteral("Date Created"), QStringLiteral("Date Sent")})
{
    list_->headerItem()->setTextAlignment(kSentId, Qt::AlignRight | Qt::AlignVCenter);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { OnListClick(); });
}

void QuelvarSentOrders::OnInitDialog() { ScanOrderFolders(); }

// Rebuilds the list from the folders on disk. Clearing it frees the old rows, so no row pointer
// may be kept across this call.
void QuelvarSentOrders::ScanOrderFolders()
{
    list_->clear();
    for (const myorders::SentOrder& order : myorders::ScanSent(sheet_.Config().orderFolder.CStr())) {
        auto* row = new SentRow(order);
        row->setText(kSentId, QString::number(order.rollNumber));
        row->setTextAlignment(kSentId, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(kSentCreated, Text(myorders::DateTimeText(order.created)));
        row->setText(kSentAt, Text(myorders::DateTimeText(order.sent)));
        list_->addTopLevelItem(row);
    }
    FitColumns(list_);
    // The new rows start unselected, so Delete has to be brought up to date here.
    OnListClick();
}

void QuelvarSentOrders::OnListClick() { sheet_.EnableDelete(!list_->selectedItems().isEmpty()); }

// The buttons are shared, so Send Now may still be enabled from the pending page and must be
// switched off.
void QuelvarSentOrders::OnSetActive()
{
    OnListClick();
    sheet_.EnableSendNow(false);
}

void QuelvarSentOrders::OnDelete()
{
    QList<QTreeWidgetItem*> rows = SelectedRows();
    if (rows.isEmpty() || !ConfirmDelete())
        return;
    // The whole folder goes: a sent order's leftovers would list it as pending.
    for (QTreeWidgetItem* row : rows)
        if (DeleteOrder(static_cast<SentRow*>(row)->order.Folder()))
            delete row;
    OnListClick();
}

// Orders Pending

QuelvarOrdersPending::QuelvarOrdersPending(QuelvarMyOrders& sheet)
    : QuelvarOrdersPage(sheet, {QStringLiteral("Status"), QStringLiteral("Date Created"), QStringLiteral("ID"),
                                QStringLiteral("Remarks")})
{
    list_->headerItem()->setTextAlignment(kStatus, Qt::AlignHCenter | Qt::AlignVCenter);
    list_->setIconSize(QSize(16, 16));
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { OnListClick(); });
}

void QuelvarOrdersPending::OnInitDialog() { FillList(); }

// The schedule is built from the current settings and one reading of the clock, so all orders in a
// scan are judged against the same moment. A non-zero uploadDelay marks the uploads as delayed.
void QuelvarOrdersPending::FillList()
{
    const GQXQuelvarConfig& config = sheet_.Config();
    myorders::UploadSchedule schedule;
    schedule.delayed = config.uploadDelay != 0;
    schedule.time = config.uploadTime.CStr();
    schedule.now = platform::CurrentClock().Now();
    list_->clear();
    for (const myorders::PendingOrder& order : myorders::ScanPending(config.orderFolder.CStr(), schedule)) {
        auto* row = new PendingRow(order);
        // An order that was tried before and is still pending gets the error icon; one never sent
        // gets the plain order icon.
        row->setIcon(kStatus, PendingIcon(order.neverSent ? kOrderImage : kErrorImage));
        row->setText(kPendingCreated, Text(myorders::DateTimeText(order.time)));
        row->setText(kPendingId, Text(order.IdText()));
        row->setText(kRemarks, Text(order.remarks));
        list_->addTopLevelItem(row);
    }
    FitColumns(list_);
}

// Sending needs a selected row, a link, and a link that isn't sending already. The link is tested
// before it is asked, since it may be null. This runs on selection changes and page activation, so
// the button reflects the link's state at those moments.
void QuelvarOrdersPending::OnListClick()
{
    bool selected = !list_->selectedItems().isEmpty();
    UploaderLink* link = sheet_.Link();
    sheet_.EnableDelete(selected);
    sheet_.EnableSendNow(selected && link && !link->IsSendingOrder());
}

void QuelvarOrdersPending::OnSetActive() { OnListClick(); }

void QuelvarOrdersPending::OnDelete()
{
    if (!ConfirmDelete())
        return;
    for (QTreeWidgetItem* row : SelectedRows())
        if (DeleteOrder(static_cast<PendingRow*>(row)->order.Folder()))
            delete row;
}

// Joins the paths with a bar after each one: two orders give "first|second|". Each path must be
// read before its row is deleted, because the order lives in the row. The rows leave the list at
// once, without waiting for the sending to finish.
void QuelvarOrdersPending::OnSendNow()
{
    std::string text;
    for (QTreeWidgetItem* row : SelectedRows()) {
        text += static_cast<PendingRow*>(row)->order.SendPath() + "|";
        delete row;
    }
    // Uplinker now owns their sending.
    if (!text.empty() && sheet_.Link())
        sheet_.Link()->SendSelectedOrders(text);
}

// The sheet

QuelvarMyOrders::QuelvarMyOrders(const GQXQuelvarConfig& config, UploaderLink* link, QWidget* parent)
    : QDialog(parent), config_(config), link_(link)
{
    const char* caption = platform::LoadResourceString(quelvarstrings::kMyOrdersCaption);
    // A missing caption resource gives an empty title, since Text can't take a null pointer.
    setWindowTitle(Text(caption ? caption : ""));
    tabs_ = new QTabWidget;
    sent_ = new QuelvarSentOrders(*this);
    pending_ = new QuelvarOrdersPending(*this);
    tabs_->addTab(sent_, QStringLiteral("Orders Sent"));
    tabs_->addTab(pending_, QStringLiteral("Orders Pending"));

    delete_ = Named(new QPushButton(QStringLiteral("Delete")), kDeleteId);
    sendNow_ = Named(new QPushButton(QStringLiteral("Send Now")), kSendNowId);
    close_ = Named(new QPushButton(QStringLiteral("Close")), 2);
    // Push buttons in a QDialog are auto-default unless told otherwise; turning that off keeps
    // Enter from triggering a delete or a send.
    for (QPushButton* button : {delete_, sendNow_}) {
        button->setEnabled(false);
        button->setAutoDefault(false);
    }
    // The page acts after the click has returned.
    connect(delete_, &QPushButton::clicked, this, [this] {
        // The active page is looked up when the queued call runs, not when the button is clicked.
        // Using the sheet as context drops the call if the sheet is destroyed first.
        QMetaObject::invokeMethod(this, [this] { ActivePage()->OnDelete(); }, Qt::QueuedConnection);
    });
    connect(sendNow_, &QPushButton::clicked, this, [this] {
        QMetaObject::invokeMethod(this, [this] { ActivePage()->OnSendNow(); }, Qt::QueuedConnection);
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(delete_);
    buttons->addWidget(sendNow_);
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    resize(560, 320);

    // The start page is chosen before the signal is connected, so the explicit call below is the
    // one that fills it. That call must come after the buttons exist, because activating a page
    // enables or disables them. The sent page is scanned when the user first switches to it.
    tabs_->setCurrentIndex(kPendingPage);
    OnPageChanged();
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { OnPageChanged(); });
}

// The cast holds because both tabs are QuelvarOrdersPage objects; any tab added later must be one
// too.
QuelvarOrdersPage* QuelvarMyOrders::ActivePage() const
{
    return static_cast<QuelvarOrdersPage*>(tabs_->currentWidget());
}

void QuelvarMyOrders::OnPageChanged()
{
    QuelvarOrdersPage* page = ActivePage();
    // Filling comes first, so that OnSetActive sets the buttons from the finished list.
    page->EnsureInitialised();
    page->OnSetActive();
}

void QuelvarMyOrders::EnableDelete(bool enable) { delete_->setEnabled(enable); }

void QuelvarMyOrders::EnableSendNow(bool enable) { sendNow_->setEnabled(enable); }
