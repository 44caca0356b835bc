#pragma once
// The picture editor's one tool manager: it owns every tool, knows the
// current tool and the editor view that has (or last had) the focus, and
// passes focus changes and cancellations on to the current tool. The image
// application deletes it at shut-down.
#include <cstdint>
#include <vector>

class GQXImageTool;
class GQXImageView;

class GQXToolManager {
public:
    // The new manager becomes the process-wide one.
    GQXToolManager();
    // Deletes every tool.
    virtual ~GQXToolManager();
    GQXToolManager(const GQXToolManager&) = delete;
    GQXToolManager& operator=(const GQXToolManager&) = delete;

    static GQXToolManager* GetInstance();

    // Creates the program's tools and adds each with AddTool.
    virtual bool RegisterTools() = 0;
    // The tool becomes current (and is activated again when it already was).
    virtual void SelectTool(GQXImageTool* tool);
    virtual void DeselectTool();
    // The tool stops being current without being deactivated.
    virtual void ForgetTool(GQXImageTool* tool);
    // Cancels the current tool's gesture when view is the current view.
    virtual void CancelOnView(GQXImageView* view);

    // Takes over tool.
    bool AddTool(GQXImageTool* tool);
    GQXImageTool* FindByTypeWord(uint32_t typeWord) const;
    GQXImageTool* FindByCommand(int commandId) const;
    GQXImageTool* GetCurrentTool() const { return current_; }
    GQXImageView* GetCurrentView() const { return view_; }
    void SetView(GQXImageView* view);
    void ReleaseView(GQXImageView* view);
    void DetachView(GQXImageView* view);

private:
    GQXImageView* view_ = nullptr;
    GQXImageTool* current_ = nullptr;
    std::vector<GQXImageTool*> tools_;
};
