/*
 * Keeps a dialog's background, a cloned picture or a plain colour, and applies it in two places:
 * paintEvent covers the client area, and ColourControls sets the palettes of the direct children.
 * Showing the dialog runs ColourControls again, which catches controls created after the
 * background was set. Accept and reject go through the virtual OnOK and OnCancel to End, which
 * finishes a modal run with a result or closes a modeless window.
 */
#include "gqcdialog.h"

#include "gqrectconvert.h"
#include "gqxscreendc.h"
#include "tileimage.h"

#include "imaging/image/gqximage.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QSlider>

GQCDialog::GQCDialog(unsigned templateId, QWidget* parent)
    : QDialog(parent), templateId_(templateId), colour_(palette().color(QPalette::Button))
{
}

GQCDialog::~GQCDialog() = default;

int GQCDialog::DoModal()
{
    modeless_ = false;
    return exec();
}

void GQCDialog::ShowModeless()
{
    modeless_ = true;
    // close() now also schedules the deletion, so a modeless dialog must be created with new and
    // not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    show();
}

int GQCDialog::SetBackgroundImage(const GQXImage* image, int mode)
{
    image_.reset();
    if (image) {
        image_.reset(image->Clone());
        if (!image_)
            return 0;
        mode_ = mode;
    }
    ColourControls();
    update();
    return 1;
}

void GQCDialog::SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue)
{
    colour_ = QColor(red, green, blue);
    ColourControls();
    update();
}

void GQCDialog::End(int result)
{
    if (modeless_)
        close();
    else
        done(result);
}

void GQCDialog::OnOK()
{
    if (UpdateData(true))
        End(Accepted);
}

void GQCDialog::OnCancel() { End(Rejected); }

void GQCDialog::closeEvent(QCloseEvent* event)
{
    // QDialog::closeEvent would call reject(), which leads through OnCancel and End back to
    // close(); accepting the event here avoids that loop.
    if (modeless_) {
        event->accept();
        return;
    }
    QDialog::closeEvent(event);
}

void GQCDialog::showEvent(QShowEvent* event)
{
    ColourControls();
    QDialog::showEvent(event);
}

void GQCDialog::ColourControls()
{
    QPalette own = palette();
    own.setColor(QPalette::Window, colour_);
    setPalette(own);
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const bool keepsColour = qobject_cast<QGroupBox*>(control) || qobject_cast<QSlider*>(control);
        const bool label = qobject_cast<QLabel*>(control);
        // Over a picture, controls of other kinds, such as an edit field, keep their own palette;
        // without a picture every direct child takes the colour.
        if (image_ && !keepsColour && !label && !qobject_cast<QAbstractButton*>(control))
            continue;
        // Over a picture only group boxes and sliders fill their background;
        // on a plain colour, labels do too.
        const bool fill = image_ ? keepsColour : label;
        QPalette p = control->palette();
        p.setColor(QPalette::Window, colour_);
        control->setPalette(p);
        control->setAutoFillBackground(fill);
    }
}

void GQCDialog::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!image_) {
        painter.fillRect(rect(), colour_);
        return;
    }
    GQXScreenDC dc;
    dc.Attach(&painter);
    const GQRect client = ToGQRect(rect());
    if (mode_ == kImageOnce)
        dc.DrawImageAt(client, image_.get(), nullptr);
    else
        TileImageInRect(dc, image_.get(), client);
    dc.Detach();
}
