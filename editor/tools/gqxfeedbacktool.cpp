/*
 * Keeps feedbackShown_ in step with the screen: drawing inverts, so a second draw erases the
 * first.
 */
#include "gqxfeedbacktool.h"

void GQXFeedbackTool::CancelInteraction(GQXImageView* view)
{
    // Hidden first, because EndGesture may reset the flag and the points that erasing needs.
    HideFeedback();
    EndGesture(view);
}

void GQXFeedbackTool::ToggleFeedback()
{
    if (feedbackShown_)
        DrawFeedback();
}

void GQXFeedbackTool::ViewLostFocus(GQXImageView* view) { CancelInteraction(view); }

void GQXFeedbackTool::DetachView(GQXImageView* view)
{
    CancelInteraction(view);
    GQXImageTool::DetachView(view);
}

void GQXFeedbackTool::ShowFeedback()
{
    feedbackShown_ = true;
    DrawFeedback();
}

void GQXFeedbackTool::HideFeedback()
{
    if (feedbackShown_)
        DrawFeedback();
    feedbackShown_ = false;
}
