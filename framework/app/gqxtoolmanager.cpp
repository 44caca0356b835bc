/*
 * Forwards selection, cancellation and focus changes to the one current tool, and deletes the
 * tools it was given when it goes. SelectTool activates a tool with whatever view_ holds, which
 * may still be null; a later SetView then hands the view over through AttachView. Calls that name
 * a view do nothing unless it is the current one, so a late message from another view cannot
 * disturb the gesture.
 */
#include "gqxtoolmanager.h"

#include "gqximagetool.h"

namespace {
GQXToolManager* instance = nullptr;
}

GQXToolManager::GQXToolManager() { instance = this; }

GQXToolManager::~GQXToolManager()
{
    for (GQXImageTool* tool : tools_)
        delete tool;
    if (instance == this)
        instance = nullptr;
}

GQXToolManager* GQXToolManager::GetInstance() { return instance; }

void GQXToolManager::SelectTool(GQXImageTool* tool)
{
    // Selecting the current tool again skips Deactivate, so its gesture is not cancelled here, but
    // Activate still runs.
    if (current_ && current_ != tool)
        current_->Deactivate();
    current_ = tool;
    if (tool)
        tool->Activate(view_);
}

void GQXToolManager::DeselectTool()
{
    if (current_)
        current_->Deactivate();
    current_ = nullptr;
}

void GQXToolManager::ForgetTool(GQXImageTool* tool)
{
    if (!tool || tool != current_)
        return;
    tool->ClearActive();
    current_ = nullptr;
}

void GQXToolManager::CancelOnView(GQXImageView* view)
{
    if (view && view == view_ && current_)
        current_->CancelInteraction(view);
}

bool GQXToolManager::AddTool(GQXImageTool* tool)
{
    tools_.push_back(tool);
    return true;
}

GQXImageTool* GQXToolManager::FindByTypeWord(uint32_t typeWord) const
{
    for (GQXImageTool* tool : tools_)
        if (tool->GetTypeWord() == typeWord)
            return tool;
    return nullptr;
}

GQXImageTool* GQXToolManager::FindByCommand(int commandId) const
{
    for (GQXImageTool* tool : tools_)
        if (tool->GetCommandId() == commandId)
            return tool;
    return nullptr;
}

void GQXToolManager::SetView(GQXImageView* view)
{
    // Must come before view_ changes, because ReleaseView ignores a view that is not current.
    if (view_)
        ReleaseView(view_);
    view_ = view;
    if (current_)
        current_->AttachView(view);
}

void GQXToolManager::ReleaseView(GQXImageView* view)
{
    if (view && view == view_ && current_)
        current_->ViewLostFocus(view);
}

void GQXToolManager::DetachView(GQXImageView* view)
{
    if (!view || view != view_)
        return;
    if (current_)
        current_->DetachView(view);
    view_ = nullptr;
}
