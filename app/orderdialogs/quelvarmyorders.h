#pragma once
// "My Orders": the orders packaged into order folders, on two pages. "Orders
// Pending" lists those that still wait (never sent, or last tried with an
// error) and sends chosen ones at once or deletes them; "Orders Sent" lists
// those Uplinker delivered and deletes them. The lists are read when a page is
// first shown; the window keeps no state of its own.
#include "app/orders/myorderslists.h"

#include <QDialog>

#include <functional>

class GQXQuelvarConfig;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class UploaderLink;
class QuelvarMyOrders;

// What both pages share: the list, the sheet's buttons and the delete.
class QuelvarOrdersPage : public QWidget {
public:
    static constexpr int kListId = 2137;

    QTreeWidget* List() const { return list_; }
    // Fills the list the first time the page is shown.
    void EnsureInitialised();
    // The page became the active one.
    virtual void OnSetActive() = 0;
    virtual void OnDelete() = 0;
    virtual void OnSendNow() {}

protected:
    QuelvarOrdersPage(QuelvarMyOrders& sheet, const QStringList& columns);
    virtual void OnInitDialog() = 0;
    // The selected rows, top first.
    QList<class QTreeWidgetItem*> SelectedRows() const;
    // Asks 1743; true on Yes.
    bool ConfirmDelete() const;
    // Deletes an order's folder; a failure is said, naming the order.
    bool DeleteOrder(const std::string& folder) const;

    QuelvarMyOrders& sheet_;
    QTreeWidget* list_;
    bool initialised_ = false;
};

class QuelvarSentOrders : public QuelvarOrdersPage {
public:
    explicit QuelvarSentOrders(QuelvarMyOrders& sheet);
    void OnSetActive() override;
    void OnDelete() override;
    void ScanOrderFolders();

protected:
    void OnInitDialog() override;

private:
    void OnListClick();
};

class QuelvarOrdersPending : public QuelvarOrdersPage {
public:
    explicit QuelvarOrdersPending(QuelvarMyOrders& sheet);
    void OnSetActive() override;
    void OnDelete() override;
    void OnSendNow() override;
    void FillList();

protected:
    void OnInitDialog() override;

private:
    void OnListClick();
};

class QuelvarMyOrders : public QDialog {
public:
    static constexpr int kDeleteId = 1004;
    static constexpr int kSendNowId = 1005;
    static constexpr int kSentPage = 0;
    static constexpr int kPendingPage = 1;

    // link may be null (Uplinker could not be bound): Send Now stays disabled.
    QuelvarMyOrders(const GQXQuelvarConfig& config, UploaderLink* link, QWidget* parent = nullptr);

    void EnableDelete(bool enable);
    void EnableSendNow(bool enable);
    QTabWidget* Tabs() const { return tabs_; }
    QuelvarSentOrders* SentPage() const { return sent_; }
    QuelvarOrdersPending* PendingPage() const { return pending_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* SendNowButton() const { return sendNow_; }
    QPushButton* CloseButton() const { return close_; }

    const GQXQuelvarConfig& Config() const { return config_; }
    UploaderLink* Link() const { return link_; }
    // Deletes an order folder; tests make it fail.
    std::function<bool(const std::string&)> deleteFolder = myorders::DeleteOrderFolder;

private:
    QuelvarOrdersPage* ActivePage() const;
    void OnPageChanged();

    const GQXQuelvarConfig& config_;
    UploaderLink* link_;
    QTabWidget* tabs_;
    QuelvarSentOrders* sent_;
    QuelvarOrdersPending* pending_;
    QPushButton* delete_;
    QPushButton* sendNow_;
    QPushButton* close_;
};
