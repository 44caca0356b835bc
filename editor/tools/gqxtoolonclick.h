#pragma once
// The tools that act on a single click in the picture: the fill (paints the
// region of similar colour around the click in the foreground colour) and
// the red eye (removes the red of a pupil near the click). A click acts
// only inside the active selection; each edit leaves one undo state, and
// the picture's selection afterwards is as before.
#include "framework/app/gqximagetool.h"

class GQXImageDocument;

class GQXToolOnClick : public GQXImageTool {
public:
    static constexpr int kCursorWand = 11;

    explicit GQXToolOnClick(int commandId);

    bool OnSetCursor(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnLButtonUp(GQXImageView*, GQPoint, unsigned) override { pressActed_ = false; }
    // The second press of a double click has already acted as a click: a
    // double click is one click, so that press's edit is taken back.
    void OnLButtonDblClk(GQXImageView* view, GQPoint, unsigned) override;
    void OnMouseMove(GQXImageView*, GQPoint, unsigned) override {}

    // Whether a click at point (client) would act: on the picture, and
    // inside the selection when one is active.
    virtual bool HitTest(GQXImageView* view, GQPoint point);
    // The client point in the current image's own coordinates (a floating
    // piece has its own); out is left as it was without an attached view.
    virtual void ViewToImage(GQXImageView* view, GQPoint& out, GQPoint point);

protected:
    // Pushes an undo state and runs edit (current, previous): true when the
    // picture changed; on failure the pushed state is dropped again.
    template <class Edit>
    bool EditOnce(GQXImageView* view, Edit edit);
    static bool Commit(GQXImageDocument* doc, int result);

    // The press not yet released pushed a state of its own.
    bool pressActed_ = false;
};

class GQXToolFill : public GQXToolOnClick {
public:
    static constexpr int kCommand = 33740;
    static constexpr uint32_t kTypeWord = 0x00080000;
    static constexpr int16_t kTolerance = 64;
    static constexpr int16_t kFeather = 3;

    explicit GQXToolFill(int commandId = kCommand);
    uint16_t GetToolId() const override { return 18; }
    bool OnLButtonDown(GQXImageView* view, GQPoint point, unsigned flags) override;

    // Fills the wand region around p (feathered, within the selection) with
    // colour from previous's pixels, putting the selection back: 0 or the failing code.
    int FillAt(GQXImage* current, GQXImage* previous, GQPoint p, const uint8_t* colour) const;

private:
    // Below and above for channels 0, 1 and 2.
    int16_t tolerances_[6];
    int16_t feather_ = kFeather;
    bool soft_ = false;
};

class GQXToolRedEye : public GQXToolOnClick {
public:
    static constexpr int kCommand = 33739;
    static constexpr uint32_t kTypeWord = 0x00080001;

    explicit GQXToolRedEye(int commandId = kCommand);
    uint16_t GetToolId() const override { return 0; }
    // Gray and bilevel pictures are left alone.
    bool OnLButtonDown(GQXImageView* view, GQPoint point, unsigned flags) override;
};
