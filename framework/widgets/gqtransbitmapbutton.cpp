/*
 * Draws a button from up to five pictures and keeps the flags that decide which one shows:
 * toggled, hot, forced pressed look and blink phase. Mouse and timer handlers change these flags
 * and ask for a repaint; paintEvent then gets the picture, and whether it is sunk, from
 * CurrentImage. In toggle mode a click over the button goes through SetChecked, which turns off
 * the lit button of the same sibling group. Until LoadBitmaps is called there is no picture and
 * nothing is painted.
 */
#include "gqtransbitmapbutton.h"

#include "buttonpictures.h"
#include "gqrectconvert.h"
#include "gqxappframewindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

GQTransBitmapButton::GQTransBitmapButton(QWidget* parent) : QAbstractButton(parent), flat_(HasFlatToolbarSupport())
{
    // Hot tracking needs move events while no mouse button is held.
    setMouseTracking(true);
    timer_.setInterval(kBlinkPeriodMs);
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

GQTransBitmapButton::~GQTransBitmapButton() = default;

int GQTransBitmapButton::LoadBitmaps(unsigned up, unsigned down, unsigned focus, unsigned disabled, unsigned blink)
{
    if (up == 0)
        return 0;
    // An id of 0 gives null, so loading a new set also drops old pictures it does not replace.
    // CurrentImage uses up_ where the down, focus or disabled picture is null.
    up_ = LoadBitmapResource(up);
    down_ = LoadBitmapResource(down);
    focus_ = LoadBitmapResource(focus);
    disabled_ = LoadBitmapResource(disabled);
    blinkImage_ = LoadBitmapResource(blink);
    updateGeometry();
    update();
    return 1;
}

QSize GQTransBitmapButton::sizeHint() const
{
    return up_ ? QSize(up_->Width() + 8, up_->Height() + 8) : QSize(24, 24);
}

void GQTransBitmapButton::SetChecked(bool state)
{
    if (!toggleMode_ || (state && toggledOn_))
        return;
    // UncheckGroup passes over this button, so its own flag is set separately afterwards.
    UncheckGroup();
    toggledOn_ = state;
    update();
}

void GQTransBitmapButton::Uncheck()
{
    toggledOn_ = false;
    update();
}

void GQTransBitmapButton::UncheckGroup()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // The group follows the order of the parent's child list, normally the order of creation, so
    // siblings must be created in group order.
    const QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const qsizetype self = siblings.indexOf(this);
    auto startsGroup = [](QWidget* w) { return w->property(kGroupStart).toBool(); };
    auto turnOff = [](QWidget* w) {
        auto* button = dynamic_cast<GQTransBitmapButton*>(w);
        if (button && button->toggledOn_) {
            button->Uncheck();
            return true;
        }
        return false;
    };
    // Looks forward to the next group start, then backward to this group's start, and stops at the
    // first lit button, relying on at most one being on. With siblings A (start), B, C and D
    // (start), a call on C leaves D alone and tries B, then A.
    for (qsizetype i = self + 1; i < siblings.size() && !startsGroup(siblings[i]); ++i)
        if (turnOff(siblings[i]))
            return;
    if (startsGroup(this))
        return;
    for (qsizetype i = self - 1; i >= 0; --i) {
        // turnOff comes first because the window marked as the start belongs to the group too.
        if (turnOff(siblings[i]) || startsGroup(siblings[i]))
            return;
    }
}

int GQTransBitmapButton::OnSetPressed(int pressed)
{
    if (bool(pressed) != pressedLook_) {
        pressedLook_ = pressed;
        // repaint() draws at once, so the new look shows even if the caller does not return to the
        // event loop soon.
        repaint();
    }
    return 0;
}

int GQTransBitmapButton::OnSetBlink(int blink)
{
    // A repeated request leaves the running timer alone, so the blink rhythm does not start over.
    if (bool(blink) == blink_)
        return 0;
    blink_ = blink;
    if (blink_) {
        timer_.start();
    } else {
        timer_.stop();
        blinkPhase_ = false;
        update();
    }
    return 0;
}

void GQTransBitmapButton::OnTimer()
{
    if (blink_) {
        blinkPhase_ = !blinkPhase_;
        update();
    } else {
        timer_.stop();
        blinkPhase_ = false;
    }
}

const GQXBitmapImage* GQTransBitmapButton::CurrentImage(bool* sunk) const
{
    const bool selected = isDown() || (toggleMode_ && isEnabled() && toggledOn_);
    const bool pressed = selected || pressedLook_;
    const GQXBitmapImage* image;
    // Pressed wins over focus, and focus over disabled. A disabled button that is toggled on does
    // not count as pressed on that account.
    if (pressed)
        image = down_.get();
    else if (hasFocus())
        image = focus_.get();
    else if (!isEnabled())
        image = disabled_.get();
    else
        image = up_.get();
    if (!image)
        image = up_.get();
    // The blink picture shows in every second timer phase, and not while the button is pressed or
    // disabled.
    if (blink_ && blinkPhase_ && blinkImage_ && !pressed && isEnabled())
        image = blinkImage_.get();
    if (sunk)
        *sunk = pressed;
    return image;
}

void GQTransBitmapButton::paintEvent(QPaintEvent*)
{
    bool pressed = false;
    const GQXBitmapImage* image = CurrentImage(&pressed);
    if (!image)
        return;
    QPainter painter(this);
    // A flat button has an edge only while hot or pressed, 1 pixel wide; otherwise the edge is 2
    // pixels wide and permanent.
    if (!flat_ || hot_ || pressed)
        qDrawShadePanel(&painter, rect(), palette(), pressed, flat_ ? 1 : 2);
    painter.fillRect(rect().adjusted(2, 2, -2, -2), palette().color(QPalette::Button));
    // A 16-pixel picture in a 24-pixel button starts at 4, or at 5 when sunk.
    const int shift = pressed ? 1 : 0;
    const QPoint at((width() - image->Width()) / 2 + shift, (height() - image->Height()) / 2 + shift);
    painter.drawImage(at, TransparentPicture(const_cast<GQXBitmapImage&>(*image)));
}

void GQTransBitmapButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown_ = true;
    QAbstractButton::mousePressEvent(event);
}

void GQTransBitmapButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    if (toggleMode_) {
        // Toggling comes before the base class handles the release, so IsChecked() is already true
        // when clicked() is emitted. Clicking a lit button leaves it on.
        if (mouseDown_ && !toggledOn_ && inside)
            SetChecked(true);
    } else if (!inside) {
        hot_ = false;
    }
    mouseDown_ = false;
    QAbstractButton::mouseReleaseEvent(event);
    update();
}

void GQTransBitmapButton::mouseMoveEvent(QMouseEvent* event)
{
    if (flat_) {
        const bool inside = rect().contains(event->position().toPoint());
        // While the left button is held the edge stays, even with the mouse outside; leaveEvent
        // makes the same exception.
        const bool hot = inside || mouseDown_;
        if (hot != hot_) {
            hot_ = hot;
            update();
        }
    }
    QAbstractButton::mouseMoveEvent(event);
}

void GQTransBitmapButton::leaveEvent(QEvent* event)
{
    if (flat_ && !mouseDown_ && hot_) {
        hot_ = false;
        update();
    }
    QAbstractButton::leaveEvent(event);
}
