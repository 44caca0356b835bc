#pragma once
// The base of the tools that draw inverting feedback over the view while
// the user works (the selection tools, crop, rotate and text): the feedback
// is toggled around every repaint while it is shown, and the gesture ends,
// its feedback taken off, when it is cancelled, when the view loses the
// focus and when the view goes away.
#include "framework/app/gqximagetool.h"

class GQXFeedbackTool : public GQXImageTool {
public:
    using GQXImageTool::GQXImageTool;

    // Takes the feedback off, then EndGesture.
    void CancelInteraction(GQXImageView* view) override;
    void ToggleFeedback() override;
    void ViewLostFocus(GQXImageView* view) override;
    // The gesture ends while the view still leads to its document.
    void DetachView(GQXImageView* view) override;

protected:
    // Draws the feedback inverting: drawn twice, it is gone.
    virtual void DrawFeedback() = 0;
    // What a tool forgets when its gesture is cancelled (the feedback is off by then).
    virtual void EndGesture(GQXImageView* view) {}
    void ShowFeedback();
    void HideFeedback();

    bool feedbackShown_ = false;
};
