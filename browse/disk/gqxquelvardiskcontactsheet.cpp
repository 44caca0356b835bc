#include "gqxquelvardiskcontactsheet.h"

#include "browseshell.h"
#include "commandupdate.h"
#include "gqxcontactsheetdocument.h"
#include "sheetcommands.h"

#include <QHelpEvent>
#include <QToolTip>

namespace {

// text cut to at most limit bytes, back to the start of a UTF-8 character.
std::string CutAtCharacter(std::string text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

} // namespace

GQXQuelvarDiskContactSheet::GQXQuelvarDiskContactSheet()
{
    OnCommand(browse::kCmdProperties, [this] {
        if (Document() && Document()->GetSelectedCount() == 1)
            CurrentBrowseShell().ShowProperties(*Document()->Selection().front());
    });
    OnUpdateCommand(browse::kCmdProperties, [this](platform::CommandUpdate& u) {
        u.Enable(Document() && Document()->GetSelectedCount() == 1);
    });
    OnCommand(browse::kCmdAddToOrder, [this] {
        if (Document())
            browse::AddSelectionToOrder(*Document());
    });
    OnUpdateCommand(browse::kCmdAddToOrder, [this](platform::CommandUpdate& u) {
        u.Enable(Document() && Document()->GetSelectedCount() > 0);
    });
}

GQXQuelvarDiskContactSheet::Item* GQXQuelvarDiskContactSheet::ItemAt(const QPoint& point) const
{
    int first = -1, last = -1;
    if (!Document() || !GetItemRangeInRect(QRect(point, QSize(1, 1)), first, last))
        return nullptr;
    return Document()->GetItem(last);
}

bool GQXQuelvarDiskContactSheet::TooltipAt(const QPoint& point, std::string& text) const
{
    Item* item = ItemAt(point);
    GQString comment;
    if (!item || !ContactSheetModel::FormatColumnText(9, item, comment))
        return false;
    text = CutAtCharacter(comment.CStr(), kTooltipLimit);
    return true;
}

bool GQXQuelvarDiskContactSheet::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        std::string text;
        if (TooltipAt(help->pos(), text))
            QToolTip::showText(help->globalPos(), QString::fromUtf8(text.c_str()), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return GQXQuelvarContactSheet::viewportEvent(event);
}

void GQXQuelvarDiskContactSheet::OnRightClick(GQPoint point)
{
    QPoint at(point.x, point.y);
    browse::ShowSheetMenu(*this, at, ItemAt(at));
}
