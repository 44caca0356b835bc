#pragma once
// An editing tool of the picture editor: it receives the mouse events of the
// editor view that has the focus, draws inverting feedback over it while the
// user drags, and changes the document when a gesture ends. Positions reach a
// tool in the view's client coordinates; tools convert them themselves.
#include "gqrect.h"

#include <cstdint>

class GQXImage;
class GQXImageView;

// The type word's high 16 bits are the tool's category.
enum ToolCategory : uint32_t {
    kToolCategoryTransform = 0x10000000,
    kToolCategorySelection = 0x00020000,
    kToolCategoryText = 0x00040000,
    kToolCategoryClick = 0x00080000,
};

class GQXImageTool {
public:
    explicit GQXImageTool(int commandId) : commandId_(commandId) {}
    virtual ~GQXImageTool() = default;
    GQXImageTool(const GQXImageTool&) = delete;
    GQXImageTool& operator=(const GQXImageTool&) = delete;

    virtual uint32_t GetTypeWord() const { return typeWord_; }
    virtual uint32_t GetCategory() const { return GetTypeWord() & 0xFFFF0000u; }
    virtual int GetCommandId() const { return commandId_; }
    // Enables the tool's command; every tool is enabled.
    virtual bool IsEnabled(GQXImage* image) { return true; }
    virtual uint16_t GetToolId() const = 0;

    // True when the tool set the cursor.
    virtual bool OnSetCursor(GQXImageView* view, GQPoint point, unsigned flags) { return false; }
    // True makes the view capture the mouse.
    virtual bool OnLButtonDown(GQXImageView* view, GQPoint point, unsigned flags) = 0;
    virtual void OnLButtonUp(GQXImageView* view, GQPoint point, unsigned flags) = 0;
    virtual void OnLButtonDblClk(GQXImageView* view, GQPoint point, unsigned flags) = 0;
    virtual void OnMouseMove(GQXImageView* view, GQPoint point, unsigned flags) = 0;
    // Ends a gesture in progress and removes its feedback.
    virtual void CancelInteraction(GQXImageView* view) {}
    // Draws the inverting feedback once more: removes it when shown, shows it when removed.
    virtual void ToggleFeedback() {}
    virtual void Activate(GQXImageView* view)
    {
        active_ = true;
        view_ = view;
    }
    virtual void Deactivate()
    {
        CancelInteraction(view_);
        active_ = false;
    }
    virtual bool IsActive() const { return active_; }
    virtual void AttachView(GQXImageView* view) { view_ = view; }
    virtual void ViewLostFocus(GQXImageView* view) {}
    virtual void DetachView(GQXImageView* view)
    {
        if (view_ == view)
            view_ = nullptr;
    }

    GQXImageView* AttachedView() const { return view_; }
    // The manager's ForgetTool: inactive without Deactivate.
    void ClearActive() { active_ = false; }

protected:
    void SetTypeWord(uint32_t typeWord) { typeWord_ = typeWord; }

private:
    int commandId_;
    uint32_t typeWord_ = 0;
    bool active_ = false;
    GQXImageView* view_ = nullptr;
};
