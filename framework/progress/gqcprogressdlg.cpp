/*
 * Shows an operation's progress either as a bar with a percentage or as a moving pulse.
 * BuildControls creates both displays in the same place with the pulse hidden, and SetBusy(1)
 * swaps them. Percent reports and busy ticks run pending events first, so a click on Cancel is
 * noticed while the operation works; the base class only records it. BuildControls must have run
 * before text, percent or busy reports arrive, since these use the controls directly.
 */
#include "gqcprogressdlg.h"

#include "platform/resourcetables/resourcestrings.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

// Dialog units of the dialog's font to pixels.
QRect Dlu(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

} // namespace

// The sunken surface of the busy figure; it draws 3 pixels inside its edge.
class GQCProgressDlg::BusyBar final : public QFrame {
public:
    // The position is held by reference to the dialog's counter, so a repaint picks up the new
    // value without being told.
    explicit BusyBar(QWidget* parent, const int& position) : QFrame(parent), position_(position)
    {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QRect area = rect().adjusted(3, 3, -3, -3);
        // An empty area would give a null pixmap, on which no painter can start.
        if (area.isEmpty())
            return;
        // The figure is drawn off screen and copied in one step, which avoids flicker and lets the
        // drawing code count from 0,0.
        QPixmap figure(area.size());
        figure.fill(palette().color(QPalette::Button));
        QPainter fp(&figure);
        fp.setPen(QPen(palette().color(QPalette::ButtonText), 1));
        DrawBusyFigure(fp, area.width(), area.height(), position_);
        fp.end();
        QPainter(this).drawPixmap(area.topLeft(), figure);
    }

private:
    const int& position_;
};

GQCProgressDlg::GQCProgressDlg() = default;

bool GQCProgressDlg::BuildControls(unsigned templateId)
{
    const char* caption = platform::LoadResourceString(templateId);
    setWindowTitle(QString::fromUtf8(caption ? caption : ""));
    // Integer arithmetic rounds down: 215 by 81 units become 322 by 131 pixels.
    setFixedSize(Dlu(0, 0, 215, 81).size());
    status_ = new QLabel(this);
    status_->setGeometry(Dlu(10, 7, 196, 25));
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    bar_ = new QProgressBar(this);
    bar_->setGeometry(Dlu(24, 39, 137, 12));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    percent_ = new QLabel(" 0% ", this);
    percent_->setGeometry(Dlu(164, 39, 28, 12));
    percent_->setAlignment(Qt::AlignCenter);
    percent_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The busy figure takes the place of the bar and the percentage.
    busyBar_ = new BusyBar(this, busyPosition_);
    // The bar spans x 36 to 240 and the percentage 246 to 287, so the busy bar starts at 36 and is
    // 252 pixels wide.
    busyBar_->setGeometry(bar_->geometry().united(percent_->geometry()));
    busyBar_->hide();
    // A dialog's control texts are strings numbered dialog id x 100 + control id.
    const char* cancelText = platform::LoadResourceString(templateId * 100 + kCancelControl);
    cancel_ = new QPushButton(QString::fromUtf8(cancelText ? cancelText : ""), this);
    cancel_->setGeometry(Dlu(83, 59, 50, 14));
    // With auto-default on, Enter would press Cancel.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    return true;
}

void GQCProgressDlg::SetText(int, const char* text) { status_->setText(QString::fromUtf8(text ? text : "")); }

void GQCProgressDlg::SetPercent(int percent)
{
    // Events run before the comparison, so repeated reports of the same percentage still keep the
    // window alive.
    PumpMessages();
    if (percent == lastPercent_)
        return;
    bar_->setValue(std::clamp(percent, 0, 100));
    percent_->setText(QString::asprintf(" %d%c ", percent, '%'));
    // The initial -1 lets a first report of 0 through the comparison.
    lastPercent_ = percent;
}

void GQCProgressDlg::SetBusy(int level)
{
    // Other levels leave the display as it is.
    if (level != 1)
        return;
    busyCounter_ = 0;
    bar_->hide();
    percent_->hide();
    busyBar_->show();
}

void GQCProgressDlg::BusyTick(int)
{
    PumpMessages();
    ++busyCounter_;
    if (busyCounter_ < kBusyDivisor)
        return;
    // With a step of 1 on every second tick, a full sweep takes 200 ticks. Position 100 is painted
    // before the counter wraps to 0.
    busyPosition_ = std::min(busyPosition_ + kBusyStep, 100);
    // repaint draws at once; update would leave the painting to the next event run.
    busyBar_->repaint();
    busyCounter_ = 0;
    if (busyPosition_ == 100)
        busyPosition_ = 0;
}

void GQCProgressDlg::DrawBusyFigure(QPainter& painter, int w, int h, int position)
{
    // In a 246 by 13 area at position 50, x is 123, m 6, a 1 and b 3. The large pulse runs through
    // (126,0) and (132,12) to (135,6), the small one through (136,3) and (139,10) to (140,6), and
    // the line then goes on to 246.
    int x = w * position / 100;
    int m = h / 2;
    int a = (h / 2) / 4;
    int b = (h / 2) / 2;
    QPolygon line;
    line << QPoint(0, m) << QPoint(x, m);
    // The large pulse.
    line << QPoint(x + h / 4, 0) << QPoint(x + h / 4 + h / 2, h - 1) << QPoint(x + h / 4 + h / 2 + h / 4, m);
    // The small pulse.
    int px = line.last().x();
    line << QPoint(px + a, h / 4) << QPoint(px + a + b, h - h / 4) << QPoint(px + a + b + a, m);
    // Near the right end the pulse passes w and is clipped; a closing segment would then run
    // backwards.
    if (line.last().x() < w)
        line << QPoint(w, m);
    painter.setClipRect(0, 0, w, h);
    painter.drawPolyline(line);
}

// These getters also work before the controls exist, giving empty strings and -1.
QString GQCProgressDlg::PercentText() const { return percent_ ? percent_->text() : QString(); }
QString GQCProgressDlg::StatusText() const { return status_ ? status_->text() : QString(); }
int GQCProgressDlg::BarValue() const { return bar_ ? bar_->value() : -1; }
