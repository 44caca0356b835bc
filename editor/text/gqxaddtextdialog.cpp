/*
 * Lets the user edit a text, its colour and its font in one window, and converts between the Qt
 * widgets' values and the text tool's own. Callers get the dialog from NewAddTextDialog, fill it
 * with the setters, run it modally and read the getters. Font sizes are points in the chooser but
 * pixel heights in the font record, so both directions must use the same screen resolution.
 */
#include "gqxaddtextdialog.h"

#include "gqxfontinfo.h"
#include "gqxtext.h"
#include "textenvironment.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A function-local static is built on first use, so a factory can be installed even while other
// globals are still being initialised.
AddTextDialogFactory& InstalledFactory()
{
    static AddTextDialogFactory factory;
    return factory;
}

// The screen's resolution that logical-font heights are in (a copied font info carries none).
int ScreenDpi()
{
    const int dpi = CurrentTextEnvironment().ScreenDpi();
    // At 72 dots per inch a point is one pixel; the fallback also keeps the division in
    // SetFontInfo away from zero.
    return dpi > 0 ? dpi : 72;
}

} // namespace

std::unique_ptr<AddTextDialog> NewAddTextDialog()
{
    if (InstalledFactory())
        return InstalledFactory()();
    return std::make_unique<GQXAddTextDialog>();
}

void SetAddTextDialogFactory(AddTextDialogFactory factory) { InstalledFactory() = std::move(factory); }

GQXAddTextDialog::GQXAddTextDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Font"));
    auto* layout = new QVBoxLayout(this);
    fonts_ = new QFontDialog(this);
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // A dialog is a top-level window by default, even with a parent; the plain widget flag lets
    // the layout embed it.
    fonts_->setWindowFlags(Qt::Widget);
    layout->addWidget(fonts_);
    auto* row = new QHBoxLayout;
    colourButton_ = new QPushButton(QStringLiteral("Color..."), this);
    row->addWidget(colourButton_);
    row->addStretch(1);
    layout->addLayout(row);
    text_ = new QPlainTextEdit(this);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setFixedHeight(text_->fontMetrics().lineSpacing() * 4 + 12);
    text_->installEventFilter(this);
    layout->addWidget(text_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(colourButton_, &QPushButton::clicked, this, [this] { ChooseColour(); });
    text_->setFocus();
}

bool GQXAddTextDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the key before the text box does. Returning true swallows it, so a plain
    // Enter closes the dialog without adding a line break to the text.
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ControlModifier)
                text_->insertPlainText(QStringLiteral("\n"));
            else
                accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GQXAddTextDialog::ChooseColour()
{
    QColorDialog dialog(QColor(colour_[0], colour_[1], colour_[2]), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Cancelling leaves the previous colour in place.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QColor chosen = dialog.currentColor();
    colour_[0] = uint8_t(chosen.red());
    colour_[1] = uint8_t(chosen.green());
    colour_[2] = uint8_t(chosen.blue());
}

void GQXAddTextDialog::SetText(const GQString& text)
{
    QString lines = QString::fromUtf8(text.CStr());
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setPlainText(lines);
}

GQString GQXAddTextDialog::GetText() const
{
    QString lines = text_->toPlainText();
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return GQString(lines.toUtf8().constData());
}

void GQXAddTextDialog::SetColour(const uint8_t rgb[3]) { std::copy(rgb, rgb + 3, colour_); }

void GQXAddTextDialog::GetColour(uint8_t rgb[3]) const { std::copy(colour_, colour_ + 3, rgb); }

void GQXAddTextDialog::SetFontInfo(const GQXFontInfo& info)
{
    const LOGFONT& record = info.LogFont();
    QFont font = GQXText::FontFrom(record);
    // Turns pixels into points: a height of -24 at 96 dots per inch gives 24 * 72 / 96 = 18. A
    // zero height keeps the one-pixel size that FontFrom sets.
    if (record.lfHeight != 0)
        font.setPointSizeF(std::abs(record.lfHeight) * 72.0 / ScreenDpi());
    // The chooser lists installed families only: given a face it does not
    // list it would show its own default, regular, and lose face and style.
    // It shows the family that stands in for the face instead.
    face_ = font.family();
    shownFamily_ = face_;
    if (!QFontDatabase::families().contains(face_, Qt::CaseInsensitive)) {
        shownFamily_ = QFontInfo(font).family();
        font.setFamily(shownFamily_);
    }
    fonts_->setCurrentFont(font);
}

void GQXAddTextDialog::GetFontInfo(GQXFontInfo& info) const
{
    const QFont font = fonts_->currentFont();
    // The stand-in family left as it was is still the face asked for.
    const QByteArray face = (font.family() == shownFamily_ ? face_ : font.family()).toUtf8();
    info.SetFaceName(face.constData());
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
    info.SetSizeTenths(int16_t(std::lround(points * 10)));
    // The record is written directly, not through UpdateLogFont, which would take weight and
    // styles from the info's own fields, and those are not set here. Record fields not assigned
    // below, such as the character set, keep their values.
    LOGFONT& record = info.LogFont();
    std::memset(record.lfFaceName, 0, sizeof record.lfFaceName);
    // At most 31 bytes are copied into the cleared array, so the name stays terminated.
    std::memcpy(record.lfFaceName, face.constData(), std::min<std::size_t>(face.size(), kLogFontFaceSize - 1));
    // Reverses the conversion in SetFontInfo: 18 points at 96 dots per inch become -24.
    record.lfHeight = -int32_t(std::lround(points * ScreenDpi() / 72.0));
    record.lfWeight = font.weight() >= QFont::DemiBold ? 700 : 400;
    record.lfItalic = font.italic() ? 1 : 0;
    record.lfUnderline = font.underline() ? 1 : 0;
    record.lfStrikeOut = font.strikeOut() ? 1 : 0;
}

bool GQXAddTextDialog::RunModal() { return exec() == QDialog::Accepted; }
