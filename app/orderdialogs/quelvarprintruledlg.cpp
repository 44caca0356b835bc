/*
 * Shows a picture's thumbnail beside a question and turns the button pressed into the dialog's
 * result code. ItemThumbnail runs first, in the constructor's initializer list, and yields either
 * an RGB copy of the thumbnail or a null image. PreviewControl paints from its own QImage, so
 * painting no longer touches the document item.
 */
#include "quelvarprintruledlg.h"

#include "dialogcontrols.h"

#include "imagefiles/gqxdocumentfile.h"
#include "imaging/colour/gqxmodechangedimage.h"
#include "imaging/image/gqximage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMessageId = 2139;
constexpr int kPreviewId = 1016;
constexpr int kPrintAnywayId = 2144;
constexpr int kPreviewSide = 120;

// The thumbnail fitted into the control, framed one pixel outside it in
// highlight (left, top) and shadow (right, bottom) colours.
class PreviewControl : public QWidget {
public:
    explicit PreviewControl(const QImage& image) : image_(image)
    {
        setObjectName(ControlName(kPreviewId));
        // The two extra pixels hold the frame: the control is 122 by 122, and paintEvent insets it
        // by one on each side to leave 120 by 120 for the picture.
        setFixedSize(kPreviewSide + 2, kPreviewSide + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QRect inside = rect().adjusted(1, 1, -1, -1);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(0, 0, 0, height() - 1);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
        // A null image leaves an empty frame, so the layout is the same with or without a
        // thumbnail.
        if (image_.isNull())
            return;
        // The longer side fills the area and the other follows: 400 by 300 becomes 120 by 90,
        // centred with 15 pixels above and below. Smaller thumbnails are enlarged the same way.
        QSize fitted = image_.size().scaled(inside.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), fitted);
        target.moveCenter(inside.center());
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

} // namespace

QImage ItemThumbnail(GQXDocumentFile* item)
{
    if (!item)
        return {};
    // Zero means success. The stored thumbnail is tried first, and one is made from the picture
    // when loading fails.
    if (item->LoadThumbnail() != 0 && item->MakeThumbnail(nullptr) != 0)
        return {};
    GQXImage* thumbnail = item->GetLoadedImage();
    if (!thumbnail || thumbnail->Width() <= 0 || thumbnail->Height() <= 0)
        return {};
    // Declared outside the branch because source may point to it until ReadRect is done.
    GQXModeChangedImage rgb;
    GQXImage* source = thumbnail;
    if (thumbnail->Mode() != ModeRGB) {
        if (rgb.Attach(thumbnail, ModeRGB, nullptr, DitherThreshold) != 0)
            return {};
        source = &rgb;
    }
    QImage image(thumbnail->Width(), thumbnail->Height(), QImage::Format_RGB888);
    GQRect all {0, 0, thumbnail->Width(), thumbnail->Height()};
    // The row stride comes from the QImage because its rows are padded to four bytes: 50 pixels
    // take 150 bytes of colour but 152 in memory.
    if (source->ReadRect(image.bits(), int32_t(image.bytesPerLine()), &all, ChannelsRGB, 1) != 0)
        return {};
    return image;
}

QuelvarPrintRuleDlg::QuelvarPrintRuleDlg(int mode, GQXDocumentFile* item, const QString& message, QWidget* parent)
    : QDialog(parent), preview_(ItemThumbnail(item))
{
    setWindowTitle(QStringLiteral("Not Enough Data for High Quality Print"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new PreviewControl(preview_), 0, Qt::AlignTop);
    auto* text = Named(new QLabel(message), kMessageId);
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    top->addWidget(text, 1);
    layout->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* remove = Named(new QPushButton(QStringLiteral("Remove ")), 1);
    auto* anyway = Named(new QPushButton(QStringLiteral("Print Anyway")), kPrintAnywayId);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel Order")), 2);
    remove->setDefault(true);
    buttons->addWidget(remove);
    buttons->addWidget(anyway);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The lambdas give done() the dialog's own codes. Cancel goes through the reject() override,
    // so the button and Escape both end with 2 and not with Qt's usual 0.
    connect(remove, &QPushButton::clicked, this, [this] { done(kRemove); });
    connect(anyway, &QPushButton::clicked, this, [this] { OnPrintAnyway(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    anyway->setVisible(mode != 1);
}
