#pragma once
// The camera tree's document: it only passes the folder the tree chose on to
// the camera browse frame, which opens it in the camera sheet.
#include "platform/docview/document.h"

#include <functional>
#include <string>

class GQXCameraTreeDoc : public platform::Document {
public:
    // The frame's answer to a chosen folder (the camera folder's path, empty for the root).
    using FolderReceiver = std::function<void(const std::string& folder)>;
    void SetFolderReceiver(FolderReceiver receiver) { receiver_ = std::move(receiver); }

    virtual void NotifyFolderChosen(const std::string& folder);

private:
    FolderReceiver receiver_;
};
