#pragma once
// The text tool: selecting it asks for a text in the add-text dialog, which
// is then shown as a text item over the visible part of the picture. The
// user drags it into place, double-clicks it to edit it again and clicks
// outside it to paint it into the picture, as one undo state. The tool
// remembers the last font and colour.
#include "gqxfeedbacktool.h"
#include "gqxfontinfo.h"

#include "framework/text/gqrect.h"

class GQXTextDisplayItem;

class GQXToolSimpleText : public GQXFeedbackTool {
public:
    static constexpr int kCommand = 33551;
    static constexpr uint32_t kTypeWord = 0x40000;
    static constexpr uint16_t kToolId = 196;
    static constexpr int kCursorHand = 7;
    static constexpr int kCursorStamp = 17;
    // The part of the text (client pixels) kept over the picture when it is dragged off.
    static constexpr int kMargin = 8;

    explicit GQXToolSimpleText(int commandId = kCommand);
    ~GQXToolSimpleText() override;
    uint16_t GetToolId() const override { return kToolId; }

    void Activate(GQXImageView* view) override;
    // Not while the text dialog is open (it takes the focus).
    void ViewLostFocus(GQXImageView* view) override;
    bool OnSetCursor(GQXImageView* view, GQPoint point, unsigned flags) override;
    bool OnLButtonDown(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnMouseMove(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnLButtonUp(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnLButtonDblClk(GQXImageView* view, GQPoint point, unsigned flags) override;

    // The text being placed (null when none) and where it lies on the picture.
    GQXTextDisplayItem* Item() const { return item_; }
    const GQRect& TextRect() const { return rect_; }
    const GQXFontInfo& RememberedFont() const { return font_; }
    const uint8_t* RememberedColour() const { return colour_; }

private:
    // The frame around the text.
    void DrawFeedback() override;
    // The text leaves the document unpainted and the tool is deselected.
    void EndGesture(GQXImageView* view) override;
    // Asks for the text; true when one was accepted (an empty one requests the delete).
    bool RunTextDialog();
    // Paints the text into the picture as one undo state, then drops it.
    void CommitText();
    // Takes the text out of the document unpainted.
    void DropItem();
    void Deselect();

    bool dragging_ = false;
    GQPoint last_{};
    GQRect rect_{};
    GQXFontInfo font_;
    uint8_t colour_[3] = {0, 0, 0};
    GQXTextDisplayItem* item_ = nullptr;
    bool dialogOpen_ = false;
    bool deleteRequested_ = true;
};
