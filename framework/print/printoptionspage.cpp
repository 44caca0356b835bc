/*
 * Turns a PrintOptions value into controls and back. The constructor fills the boxes from the
 * given options, a change of layout greys out what that layout does not use, and Options reads the
 * controls into a copy of the original value. Values that no box offers are mapped to a listed
 * choice when the page is built, so reading back can differ from what was passed in.
 */
#include "printoptionspage.h"

#include "gqstring.h"

#include "resources/quelvarstrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Text(unsigned id)
{
    GQString text;
    text.LoadString(id);
    return QString::fromUtf8(text.CStr());
}

QCheckBox* Check(unsigned id, int32_t on)
{
    // Created without a parent; adding it to the group's layout gives it one, which then owns it.
    auto* box = new QCheckBox(Text(id));
    box->setChecked(on != 0);
    return box;
}
} // namespace

PrintOptionsPage::PrintOptionsPage(const PrintOptions& options) : kept_(options)
{
    setWindowTitle(Text(quelvarstrings::kPrintLayoutTitle));
    layout_ = new QComboBox;
    layout_->addItem(Text(quelvarstrings::kPrintOnePerPage), PrintOptions::kOnePerPage);
    layout_->addItem(Text(quelvarstrings::kPrintGrid), PrintOptions::kGrid);
    layout_->addItem(Text(quelvarstrings::kPrintWithCaptions), PrintOptions::kLayoutPrint);
    // A stored value the page does not list prints as the grid, so it shows as the grid.
    const int shown = layout_->findData(options.layout);
    // Index 1 is the grid, the second item added. A stored kNothing (3) gives -1 from findData,
    // shows as the grid, and is read back as kGrid.
    layout_->setCurrentIndex(shown >= 0 ? shown : 1);
    density_ = new QComboBox;
    density_->addItem(Text(quelvarstrings::kPrintFewer), 0);
    density_->addItem(Text(quelvarstrings::kPrintMore), 1);
    // Any density other than 0 selects the second item and reads back as 1.
    density_->setCurrentIndex(options.density == 0 ? 0 : 1);
    perPage_ = new QComboBox;
    for (int n : {3, 4, 6})
        perPage_->addItem(QString::number(n), n);
    // An unlisted count such as 5 gives -1, which max turns into index 0, the choice of 3.
    perPage_->setCurrentIndex(std::max(0, perPage_->findData(int(options.picturesPerPage))));

    auto* form = new QFormLayout;
    form->addRow(Text(quelvarstrings::kPrintPicturesLabel), layout_);
    form->addRow(Text(quelvarstrings::kPrintGridLabel), density_);
    form->addRow(Text(quelvarstrings::kPrintPerPageLabel), perPage_);

    auto* lines = new QGroupBox(Text(quelvarstrings::kPrintLinesTitle));
    auto* linesLayout = new QVBoxLayout(lines);
    // The members are assigned inside the braced list, which is evaluated left to right, so the
    // boxes appear in this order.
    for (QCheckBox* box : {header_ = Check(quelvarstrings::kPrintHeaderRoom, options.header),
                          footer_ = Check(quelvarstrings::kPrintFooterRoom, options.footer),
                          fileName_ = Check(quelvarstrings::kPrintFileName, options.fileNameLine),
                          date_ = Check(quelvarstrings::kPrintDateTaken, options.dateLine),
                          comment_ = Check(quelvarstrings::kPrintComment, options.commentLine)})
        linesLayout->addWidget(box);

    auto* page = new QVBoxLayout(this);
    page->addLayout(form);
    page->addWidget(lines);
    page->addStretch();
    // Connected only now because UpdateEnabled uses all the boxes, and filling layout_ earlier
    // already changed its index. The direct call below sets the starting state.
    connect(layout_, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

void PrintOptionsPage::UpdateEnabled()
{
    const int layout = layout_->currentData().toInt();
    // Disabling a box keeps its value, so a choice survives switching to another layout and back,
    // and Options still returns it. The header and footer boxes stay enabled for every layout.
    density_->setEnabled(layout == PrintOptions::kGrid);
    perPage_->setEnabled(layout == PrintOptions::kLayoutPrint);
    // Caption lines belong to the layout of 3, 4 or 6 a page; one picture a page keeps room for a date line.
    fileName_->setEnabled(layout == PrintOptions::kLayoutPrint);
    comment_->setEnabled(layout == PrintOptions::kLayoutPrint);
    date_->setEnabled(layout == PrintOptions::kLayoutPrint || layout == PrintOptions::kOnePerPage);
}

PrintOptions PrintOptionsPage::Options() const
{
    // Starting from the kept copy carries over fields without a control, such as reserved.
    PrintOptions options = kept_;
    options.layout = layout_->currentData().toInt();
    options.density = density_->currentData().toInt();
    options.picturesPerPage = int16_t(perPage_->currentData().toInt());
    options.header = header_->isChecked();
    options.footer = footer_->isChecked();
    options.fileNameLine = fileName_->isChecked();
    options.dateLine = date_->isChecked();
    options.commentLine = comment_->isChecked();
    return options;
}
