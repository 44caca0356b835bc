#pragma once
// The log report: the entries of Uplinker's log, oldest first, each with the
// icon of its level, its date, time and text; "Refresh", "Clear Log" and
// "Close". Modal.
#include <QAbstractTableModel>
#include <QDialog>
#include <QIcon>

#include <vector>

class CUplinkerApp;
class QPushButton;
class QTreeView;

// The entries as the list shows them.
class LogReportModel final : public QAbstractTableModel {
public:
    struct Row {
        int level;
        QString date;
        QString time;
        QString text;
    };

    LogReportModel();
    // Replaces every row.
    void SetRows(std::vector<Row> rows);
    const std::vector<Row>& Rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Row> rows_;
    QIcon levelIcons_[3]; // information, warning, error
    QString headings_[4];
};

class CLogReportDlg : public QDialog {
public:
    static constexpr unsigned kDialogId = 1259;
    static constexpr unsigned kListControl = 2134;
    static constexpr unsigned kRefreshButton = 2135;
    static constexpr unsigned kClearLogButton = 1139;
    static constexpr unsigned kCloseButton = 1;

    explicit CLogReportDlg(CUplinkerApp* app, QWidget* parent = nullptr);

    // Reads the log afresh into the list and sizes the columns to fit.
    void Fill();

    QTreeView* List() const { return list_; }
    LogReportModel& Model() { return model_; }
    QPushButton* RefreshButton() const { return refresh_; }
    QPushButton* ClearLogButton() const { return clearLog_; }
    QPushButton* CloseButton() const { return close_; }

private:
    void SizeColumns();

    CUplinkerApp* app_;
    LogReportModel model_;
    QTreeView* list_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* clearLog_ = nullptr;
    QPushButton* close_ = nullptr;
};
