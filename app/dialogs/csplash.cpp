/*
 * Shows a box with a picture, a version text and OK. The constructor puts the controls at fixed
 * places; OnInitDialog then formats the version, decodes the picture from a resource and shifts
 * the controls to suit its size. The rectangle worked out there is where paintEvent later draws,
 * straight onto the dialog and not through a label. DoModal runs these steps in order and is the
 * way to open the box.
 */
#include "csplash.h"

#include "qttext.h"

#include "app/orderdialogs/dialogcontrols.h"
#include "framework/display/gqdcimage.h"
#include "framework/files/gqxmemoryfile.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "imaging/image/gqxbitmapimage.h"
#include "platform/resourcetables/rawresources.h"
#include "platform/resourcetables/resourcetext.h"
#include "resources/quelvarstrings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

// The template's client size and places, in pixels.
constexpr QSize kClient {260, 150};
// The gaps between these three rectangles are carried over to the final layout, so moving one here
// also moves it in the resized box.
constexpr QRect kPlaceholder {10, 10, 240, 80};
constexpr QRect kVersion {10, 100, 150, 16};
constexpr QRect kOk {175, 117, 75, 23};

// The picture of a JPEG held in memory, or null when it does not decode.
std::unique_ptr<GQXBitmapImage> DecodeJpeg(const platform::RawResource& resource)
{
    GQXMemoryFile file(resource.bytes, uint32_t(resource.size));
    std::unique_ptr<GQXDocumentFile> document(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile());
    auto* jpeg = dynamic_cast<GQXJPEGImageDocFile*>(document.get());
    if (!jpeg)
        return nullptr;
    // The document works on the local memory file, so it is released below on success and failure
    // alike, before that file goes out of scope.
    jpeg->AttachFile(&file);
    auto picture = std::make_unique<GQXBitmapImage>();
    // The order matters: the header supplies mode, size and palette, Create makes a bitmap from
    // them, and ReadImage fills it. The first step that fails stops the rest.
    bool decoded = jpeg->ReadHeader(nullptr) == 0 &&
                   picture->Create(ColourMode(jpeg->GetColorMode()), int16_t(jpeg->GetWidth()),
                                   int16_t(jpeg->GetHeight()), jpeg->GetPalette()) == 0 &&
                   jpeg->ReadImage(picture.get(), nullptr) == 0;
    jpeg->ReleaseFile();
    if (!decoded)
        return nullptr;
    return picture;
}

} // namespace

CSplash::CSplash(const QString& version, QWidget* parent) : QDialog(parent), version_(version)
{
    // The template id also serves as the id of the title's text.
    setWindowTitle(platform::ResourceText(kTemplateId));
    setFixedSize(kClient);
    versionText_ = Named(new QLabel(this), kVersionId);
    versionText_->setGeometry(kVersion);
    placeholder_ = Named(new QLabel(this), kPlaceholderId);
    placeholder_->setGeometry(kPlaceholder);
    ok_ = Named(new QPushButton(QStringLiteral("OK"), this), QDialog::Accepted);
    ok_->setGeometry(kOk);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

CSplash::~CSplash() = default;

bool CSplash::OnInitDialog()
{
    GQString text;
    text.Format(quelvarstrings::kVersionFormat, version_.toUtf8().constData());
    versionText_->setText(ToQString(text));
    const platform::RawResource* resource = platform::FindRawResource(kPictureType, kPictureId);
    if (!resource)
        return false;
    picture_ = DecodeJpeg(*resource);
    if (picture_) {
        QSize size(picture_->Width(), picture_->Height());
        QRect holder = placeholder_->geometry();
        // For a 400 by 200 picture the rectangle starts at 10, 10 and its last row is 209. The
        // placeholder's last row is 89, so the version text, 11 below it, moves to 220 and OK, 28
        // below it, to 237. OK's left edge becomes 335, which ends it at the picture's last
        // column, 409. The box grows by 160 and 120 to 420 by 270.
        pictureRect_ = QRect(holder.topLeft(), size);
        QSize grow = size - holder.size();
        QRect version = versionText_->geometry();
        version.moveTo(holder.left(), pictureRect_.bottom() + (version.top() - holder.bottom()));
        QRect ok = ok_->geometry();
        ok.moveTo(pictureRect_.right() - ok.width() + 1, pictureRect_.bottom() + (ok.top() - holder.bottom()));
        versionText_->setGeometry(version);
        ok_->setGeometry(ok);
        setFixedSize(kClient + grow);
    }
    // As a child widget the placeholder would lie over the painted picture. It is hidden even when
    // decoding failed.
    placeholder_->hide();
    // Centring uses the box's width and height, so it must follow the resizing.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
    return true;
}

int CSplash::DoModal()
{
    if (!OnInitDialog())
        return -1;
    return exec();
}

void CSplash::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!picture_)
        return;
    QPainter painter(this);
    GQDCImage surface;
    // QRect's right and bottom are the last pixels inside, while these rectangles end one past
    // them, hence the + 1. Source and target then have equal sizes, and the picture is drawn
    // unscaled.
    GQRect whole {0, 0, picture_->Width(), picture_->Height()};
    GQRect target {int16_t(pictureRect_.left()), int16_t(pictureRect_.top()), int16_t(pictureRect_.right() + 1),
                   int16_t(pictureRect_.bottom() + 1)};
    surface.DrawTo(&painter, target, picture_.get(), whole, nullptr);
}
