/*
 * Lays out a read-only form of labels and fills it from texts held in the dialog. The constructor
 * gives each label an id and OnInitDialog finds it again by that id, so the two must agree.
 * DoModal calls the virtual OnInitDialog before the window runs, which lets a derived dialog set
 * its values first and then call this class to show them. The preview control keeps no image of
 * its own but asks the dialog for it at each paint.
 */
#include "cquelvarpropertiesdlg.h"

#include "app/orderdialogs/dialogcontrols.h"
#include "platform/resourcetables/resourcetext.h"
#include "resources/quelvarstrings.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPreviewSide = 96;

// The preview fitted into the control and centred, framed one pixel outside
// the fitted rectangle: highlight left and top, shadow right and bottom.
class PropertiesPreview : public QWidget {
public:
    explicit PropertiesPreview(const CQuelvarPropertiesDlg& dialog) : dialog_(dialog)
    {
        setObjectName(ControlName(CQuelvarPropertiesDlg::kPreviewId));
        setFixedSize(kPreviewSide, kPreviewSide);
        // The preview takes no input; being disabled also changes its current palette group, which
        // matters when the frame colours are picked.
        setEnabled(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Reading the image here means one set after construction is still found. Without an image
        // neither picture nor frame is drawn.
        const QImage& image = dialog_.Preview();
        if (image.isNull())
            return;
        // One pixel is kept free on each side for the frame, leaving 94 by 94. A 400 by 300 image
        // is fitted to 94 by 70, and a smaller one is enlarged in the same way.
        QRect inside = rect().adjusted(1, 1, -1, -1);
        QRect fitted(QPoint(0, 0), image.size().scaled(inside.size(), Qt::KeepAspectRatio));
        fitted.moveCenter(inside.center());
        QPainter painter(this);
        QRect frame = fitted.adjusted(-1, -1, 0, 0);
        // The Active group is named outright because a disabled widget would otherwise take its
        // colours from the Disabled group.
        painter.setPen(palette().color(QPalette::Active, QPalette::Light));
        painter.drawLine(frame.topLeft(), frame.topRight());
        painter.drawLine(frame.topLeft(), frame.bottomLeft());
        painter.setPen(palette().color(QPalette::Active, QPalette::Dark));
        painter.drawLine(frame.topRight(), frame.bottomRight() + QPoint(1, 1));
        painter.drawLine(frame.bottomLeft(), frame.bottomRight() + QPoint(1, 1));
        painter.drawImage(fitted, image);
    }

private:
    // The dialog owns this widget through its layout, so the reference is good whenever a paint
    // arrives.
    const CQuelvarPropertiesDlg& dialog_;
};

// Makes one value label, selectable by mouse so that its text can be copied.
QLabel* Value(int id)
{
    auto* label = Named(new QLabel, id);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

CQuelvarPropertiesDlg::CQuelvarPropertiesDlg(bool editable, QWidget* parent) : QDialog(parent), editable_(editable)
{
    setWindowTitle(QStringLiteral("Property"));
    auto* layout = new QVBoxLayout(this);

    auto* image = Named(new QGroupBox(QStringLiteral("Image")), 1005);
    auto* imageGrid = new QGridLayout(image);
    auto* imageForm = new QFormLayout;
    imageForm->addRow(QStringLiteral("Name:"), Value(kNameId));
    imageForm->addRow(QStringLiteral("Format:"), Value(kFormatId));
    imageForm->addRow(QStringLiteral("Color Depth:"), Value(kColorDepthId));
    imageForm->addRow(QStringLiteral("Pixel Size:"), Value(kPixelSizeId));
    imageGrid->addLayout(imageForm, 0, 0);
    imageGrid->addWidget(new PropertiesPreview(*this), 0, 1, Qt::AlignTop | Qt::AlignRight);
    layout->addWidget(image);

    auto* file = Named(new QGroupBox(QStringLiteral("File")), 1004);
    auto* fileForm = new QFormLayout(file);
    fileForm->addRow(QStringLiteral("File Size:"), Value(kFileSizeId));
    fileForm->addRow(QStringLiteral("Updated Date:"), Value(kUpdatedDateId));
    // The path is not known yet, so room for two wrapped lines is set aside now, with the text
    // starting at the top.
    QLabel* location = Value(kLocationId);
    location->setWordWrap(true);
    location->setMinimumHeight(2 * location->fontMetrics().lineSpacing());
    location->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fileForm->addRow(QStringLiteral("Location:"), location);
    layout->addWidget(file);

    auto* camera = Named(new QGroupBox(QStringLiteral("Camera Info")), 1006);
    auto* cameraForm = new QFormLayout(camera);
    cameraForm->addRow(QStringLiteral("Manufacturer:"), Value(kManufacturerId));
    cameraForm->addRow(QStringLiteral("Model:"), Value(kModelId));
    layout->addWidget(camera);

    // The button's id is the dialog's Accepted code.
    auto* ok = Named(new QPushButton(QStringLiteral("OK")), QDialog::Accepted);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    setMinimumWidth(360);
}

bool CQuelvarPropertiesDlg::OnInitDialog()
{
    const QString notAvailable = platform::ResourceText(quelvarstrings::kNotAvailable);
    // Each label id is paired with a pointer to its text, so one loop applies the same rule for
    // empty values. A new value needs a pair here as well as a label in the constructor.
    const std::pair<int, const QString*> values[] = {
        {kNameId, &name_},   {kFileSizeId, &fileSize_},         {kFormatId, &format_},
        {kColorDepthId, &colorDepth_}, {kModelId, &model_},    {kManufacturerId, &manufacturer_},
        {kPixelSizeId, &pixelSize_},   {kUpdatedDateId, &updatedDate_}};
    for (const auto& [id, text] : values)
        FindControl<QLabel>(this, id)->setText(text->isEmpty() ? notAvailable : *text);
    // The location is kept out of the table because an empty one leaves its label blank instead of
    // showing the not-available text.
    if (!location_.isEmpty())
        FindControl<QLabel>(this, kLocationId)->setText(location_);
    return true;
}

// The values are filled in before exec so that they are in place when the window first appears.
int CQuelvarPropertiesDlg::DoModal()
{
    OnInitDialog();
    return exec();
}
