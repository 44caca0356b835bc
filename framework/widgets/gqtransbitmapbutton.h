#pragma once
// A push button that shows a picture whose magenta (255, 0, 255) pixels are
// transparent: up, down, focus, disabled and blink pictures, a flat
// hot-tracking look, a forced pressed look, blinking every 500 ms, and
// radio-like toggling within its group of sibling windows.
#include "imaging/image/gqxbitmapimage.h"

#include <QAbstractButton>
#include <QTimer>

#include <memory>

class GQTransBitmapButton : public QAbstractButton {
public:
    static constexpr int kBlinkPeriodMs = 500;
    // The dynamic property that marks the first window of a group.
    static constexpr const char* kGroupStart = "groupStart";

    explicit GQTransBitmapButton(QWidget* parent = nullptr);
    ~GQTransBitmapButton() override;

    // Bitmap resource ids, 0 for none; 0 when up is 0, else 1.
    int LoadBitmaps(unsigned up, unsigned down = 0, unsigned focus = 0, unsigned disabled = 0, unsigned blink = 0);
    // In toggle mode: turns the button on (the group's other one off) or off.
    void SetChecked(bool state);
    bool IsChecked() const { return toggledOn_; }
    void SetToggleMode(bool on) { toggleMode_ = on; }
    // Marks this button as the first of a group of siblings.
    void SetGroupStart(bool start) { setProperty(kGroupStart, start); }

    // The forced pressed look and blinking, as the program's windows ask.
    int OnSetPressed(int pressed);
    int OnSetBlink(int blink);
    // The blink timer's tick.
    void OnTimer();

    bool IsHot() const { return hot_; }
    bool IsFlat() const { return flat_; }
    bool IsBlinking() const { return blink_; }
    bool BlinkPhase() const { return blinkPhase_; }
    // The picture the button shows now, and whether drawn sunk.
    const GQXBitmapImage* CurrentImage(bool* sunk = nullptr) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void UncheckGroup();
    void Uncheck();

    bool mouseDown_ = false;
    bool toggledOn_ = false;
    bool toggleMode_ = false;
    bool hot_ = false;
    bool flat_;
    std::unique_ptr<GQXBitmapImage> up_, down_, focus_, disabled_, blinkImage_;
    bool pressedLook_ = false;
    bool blink_ = false;
    bool blinkPhase_ = false;
    QTimer timer_;
};
