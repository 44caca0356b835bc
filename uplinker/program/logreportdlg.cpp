/*
 * Shows the upload log as a four-column list: level icon, date, time and message. Fill reads the
 * log through the application object, packs all message texts into one string and hands the rows
 * to the model, whose entries refer to their text by offset and length. The model formats a cell
 * only when the view asks for it. SizeColumns then measures the same rows with the same locale, so
 * it has to run after SetRows. Opening the dialog, refreshing and clearing the log all go through
 * Fill.
 */
#include "logreportdlg.h"

#include "textwidths.h"
#include "uplinkerapp.h"

#include "framework/text/dateformat.h"
#include "framework/text/localedatesettings.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/resourcetables/resourcetext.h"
#include "resources/uplinkerstrings.h"
#include "uplinker/orderlogfile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>

using namespace uplinkerstrings;

namespace {

using platform::ResourceText;

// A record of the current format: its head and the NUL of an empty text.
constexpr std::size_t kShortestRecord = 17;

// A control's text is the string numbered dialog id x 100 + control.
QString ControlText(unsigned control) { return ResourceText(CLogReportDlg::kDialogId * 100 + control); }

} // namespace

LogReportModel::LogReportModel()
{
    QStyle* style = QApplication::style();
    levelIcons_[0] = style->standardIcon(QStyle::SP_MessageBoxInformation);
    levelIcons_[1] = style->standardIcon(QStyle::SP_MessageBoxWarning);
    levelIcons_[2] = style->standardIcon(QStyle::SP_MessageBoxCritical);
    // Column 0 holds only the icon, so its heading gets no text.
    headings_[1] = ResourceText(kDateHeading);
    headings_[2] = ResourceText(kTimeHeading);
    headings_[3] = ResourceText(kMessageHeading);
}

void LogReportModel::SetRows(Rows rows, LocaleDateSettings locale)
{
    // The reset pair must enclose the swap: the view drops its old indexes and asks for the row
    // count again.
    beginResetModel();
    rows_ = std::move(rows);
    locale_ = std::move(locale);
    endResetModel();
}

int LogReportModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows, and a valid parent is an entry without
    // children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.entries.size());
}

int LogReportModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant LogReportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.entries.size()))
        return {};
    const Entry& entry = rows_.entries[static_cast<std::size_t>(index.row())];
    // The level comes from the file as it stands, so a number above 2 is possible; it gets no
    // icon, as levelIcons_ ends at 2.
    if (role == Qt::DecorationRole && index.column() == 0)
        return entry.level <= 2 ? QVariant(levelIcons_[entry.level]) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 3) {
        std::string_view text = Text(entry);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (index.column() != 1 && index.column() != 2)
        return {};
    std::time_t when = entry.when;
    struct tm local {};
    ::localtime_r(&when, &local);
    GQString text = index.column() == 1 ? FormatDate(local, kDateShort, locale_) : FormatTime(local, 0, locale_);
    return QString::fromUtf8(text.CStr());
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
    // With equal heights the view need not ask each row for its size, which matters for long logs.
    list_->setUniformRowHeights(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAllColumnsShowFocus(true);
    list_->setIconSize(QSize(16, 16));
    // The header gets its sections from the model, so the model is set before columns are sized.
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
        // Without an application object there is no log to delete, and Fill shows an empty list.
        if (app_)
            app_->DeleteLog();
        // Reading again, rather than emptying the list, shows whatever DeleteLog left in the file.
        Fill();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    Fill();
}

void CLogReportDlg::Fill()
{
    LogReportModel::Rows rows;
    if (app_) {
        // Room for the whole log at once: growing by steps would copy it over and over.
        struct stat st {};
        if (::stat(CUplinkerApp::GetLogPath().c_str(), &st) == 0 && st.st_size > 0 && st.st_size < UINT32_MAX) {
            rows.texts.reserve(static_cast<std::size_t>(st.st_size));
            // An upper estimate: a log of 1700 bytes reserves 100 entries. Version 1 records may
            // be as short as 13 bytes, so for those the vector can still grow.
            rows.entries.reserve(static_cast<std::size_t>(st.st_size) / kShortestRecord);
        }
        OrderLogEntry entry;
        std::string text;
        for (bool ok = app_->ReadFirstLogEntry(entry, text); ok; ok = app_->ReadNextLogEntry(entry, text)) {
            // Offsets and lengths are 32-bit, so reading ends before the packed texts outgrow
            // them. Records come oldest first, so the newest would be left out.
            if (rows.texts.size() + text.size() > UINT32_MAX)
                break;
            rows.entries.push_back({entry.time, entry.level, static_cast<uint32_t>(rows.texts.size()),
                                    static_cast<uint32_t>(text.size())});
            rows.texts += text;
        }
        // Reached after the early break as well, so the log is not left open between refreshes.
        app_->CloseLog();
    }
    // The locale is read once for the whole list, not once per entry.
    model_.SetRows(std::move(rows), LoadLocaleDateSettings());
    // Measures the rows that the model now holds, hence after SetRows.
    SizeColumns();
}

void CLogReportDlg::SizeColumns()
{
    // Each column fits its heading and every entry: measured here over all
    // rows, where the view would only sample the first thousand.
    QHeaderView* header = list_->header();
    TextWidths dates(list_->font()), times(list_->font()), texts(list_->font());
    const LocaleDateSettings& locale = model_.Locale();
    // Item text has the style's focus margin plus one pixel on both sides: a metric of 2 gives 2 *
    // (2 + 1) = 6.
    int margin = 2 * (list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1);
    int widths[4] = {list_->iconSize().width() + 2 * margin, 0, 0, 0};
    // Entries come in runs of one day and of one hour: a date is formatted
    // once a run, and a time too when its minutes and seconds cannot change
    // its width.
    long day = -1, hour = -1;
    bool hourAlike = false;
    for (const LogReportModel::Entry& entry : model_.Entries()) {
        std::time_t when = entry.when;
        struct tm local {};
        ::localtime_r(&when, &local);
        // The day of the year is at most 365, so 366 per year keeps days distinct: 31 December
        // 2024 gives 124 * 366 + 365 = 45749 and the next day 125 * 366 = 45750.
        if (long thisDay = local.tm_year * 366L + local.tm_yday; thisDay != day) {
            day = thisDay;
            // Makes the first entry of a new day measure its time, even in the same hour as the
            // entry before.
            hour = -1;
            GQString date = FormatDate(local, kDateShort, locale);
            widths[1] = std::max(widths[1], dates.Of(date.CStr()));
        }
        // While hourAlike is false every entry's time is measured, not just the first of its hour.
        if (local.tm_hour != hour || !hourAlike) {
            hour = local.tm_hour;
            GQString time = FormatTime(local, 0, locale);
            widths[2] = std::max(widths[2], times.Of(time.CStr(), &hourAlike));
        }
        widths[3] = std::max(widths[3], texts.Of(model_.Text(entry)));
    }
    for (int column = 0; column < 4; ++column) {
        // Column 0 already includes its margins; the others get theirs here, so a text width of 60
        // with margin 6 gives 68.
        int width = column == 0 ? widths[0] : widths[column] + margin + 2;
        // The size hint covers the heading, which decides the width when the log is empty.
        header->resizeSection(column, std::max(width, header->sectionSizeHint(column)));
    }
}
