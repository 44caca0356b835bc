#pragma once
// The log report: the entries of Uplinker's log, oldest first, each with the
// icon of its level, its date, time and text; "Refresh", "Clear Log" and
// "Close". Modal.
#include "framework/text/localedatesettings.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QIcon>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CUplinkerApp;
class QPushButton;
class QTreeView;

// The entries as the list shows them. They are kept as read (the texts in one
// block) and formatted only when the view asks for a row, which it does for
// the rows it shows.
class LogReportModel final : public QAbstractTableModel {
public:
    struct Entry {
        uint32_t when; // as the log keeps it
        uint32_t level;
        uint32_t textOffset; // into the texts
        uint32_t textLength;
    };
    struct Rows {
        std::vector<Entry> entries;
        std::string texts;
    };

    LogReportModel();
    // Replaces every row; dates and times are shown with these settings.
    void SetRows(Rows rows, LocaleDateSettings locale);
    const std::vector<Entry>& Entries() const { return rows_.entries; }
    const LocaleDateSettings& Locale() const { return locale_; }
    std::string_view Text(const Entry& entry) const
    {
        return std::string_view(rows_.texts).substr(entry.textOffset, entry.textLength);
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Rows rows_;
    LocaleDateSettings locale_;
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
