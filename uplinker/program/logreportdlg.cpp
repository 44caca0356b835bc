#include "logreportdlg.h"

#include "dateformat.h"
#include "localedatesettings.h"
#include "orderlogfile.h"
#include "resourcestrings.h"
#include "resourcetext.h"
#include "uplinkerapp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum : unsigned {
    kDateHeading = 136,
    kTimeHeading = 137,
    kMessageHeading = 138,
};

using platform::ResourceText;

QString ControlText(unsigned control) { return ResourceText(CLogReportDlg::kDialogId * 100 + control); }

} // namespace

LogReportModel::LogReportModel()
{
    QStyle* style = QApplication::style();
    levelIcons_[0] = style->standardIcon(QStyle::SP_MessageBoxInformation);
    levelIcons_[1] = style->standardIcon(QStyle::SP_MessageBoxWarning);
    levelIcons_[2] = style->standardIcon(QStyle::SP_MessageBoxCritical);
    headings_[1] = ResourceText(kDateHeading);
    headings_[2] = ResourceText(kTimeHeading);
    headings_[3] = ResourceText(kMessageHeading);
}

void LogReportModel::SetRows(std::vector<Row> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int LogReportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LogReportModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant LogReportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DecorationRole && index.column() == 0)
        return row.level >= 0 && row.level <= 2 ? QVariant(levelIcons_[row.level]) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 1:
        return row.date;
    case 2:
        return row.time;
    case 3:
        return row.text;
    default:
        return {};
    }
}

QVariant LogReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > 3)
        return {};
    if (role == Qt::DisplayRole)
        return headings_[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

CLogReportDlg::CLogReportDlg(CUplinkerApp* app, QWidget* parent) : QDialog(parent), app_(app)
{
    setWindowTitle(ResourceText(kDialogId));
    list_ = new QTreeView(this);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAllColumnsShowFocus(true);
    list_->setIconSize(QSize(16, 16));
    list_->setModel(&model_);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsMovable(false);
    refresh_ = new QPushButton(ControlText(kRefreshButton), this);
    clearLog_ = new QPushButton(ControlText(kClearLogButton), this);
    close_ = new QPushButton(ControlText(kCloseButton), this);
    close_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refresh_);
    buttons->addWidget(clearLog_);
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    resize(640, 360);
    connect(refresh_, &QPushButton::clicked, this, [this] { Fill(); });
    connect(clearLog_, &QPushButton::clicked, this, [this] {
        if (app_)
            app_->DeleteLog();
        Fill();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    Fill();
}

void CLogReportDlg::Fill()
{
    std::vector<LogReportModel::Row> rows;
    if (app_) {
        // The locale is read once for the whole list, not once per entry.
        LocaleDateSettings locale = LoadLocaleDateSettings();
        OrderLogEntry entry;
        std::string text;
        // Entries come in runs of one day: its date is formatted once a run.
        int day = -1;
        QString date;
        for (bool ok = app_->ReadFirstLogEntry(entry, text); ok; ok = app_->ReadNextLogEntry(entry, text)) {
            std::time_t when = entry.time;
            struct tm local {};
            ::localtime_r(&when, &local);
            if (int thisDay = local.tm_year * 366 + local.tm_yday; thisDay != day) {
                day = thisDay;
                date = QString::fromUtf8(FormatDate(local, kDateShort, locale).CStr());
            }
            rows.push_back({static_cast<int>(entry.level), date, QString::fromUtf8(FormatTime(local, 0, locale).CStr()),
                            QString::fromUtf8(text)});
        }
        app_->CloseLog();
    }
    model_.SetRows(std::move(rows));
    SizeColumns();
}

void CLogReportDlg::SizeColumns()
{
    // Each column fits its heading and every entry: measured here over all
    // rows, where the view would only sample the first thousand.
    QHeaderView* header = list_->header();
    QFontMetrics metrics(list_->font());
    int margin = 2 * (list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1);
    int widths[4] = {list_->iconSize().width() + 2 * margin, 0, 0, 0};
    for (const LogReportModel::Row& row : model_.Rows()) {
        widths[1] = std::max(widths[1], metrics.horizontalAdvance(row.date));
        widths[2] = std::max(widths[2], metrics.horizontalAdvance(row.time));
        widths[3] = std::max(widths[3], metrics.horizontalAdvance(row.text));
    }
    for (int column = 0; column < 4; ++column) {
        int width = column == 0 ? widths[0] : widths[column] + margin + 2;
        header->resizeSection(column, std::max(width, header->sectionSizeHint(column)));
    }
}
