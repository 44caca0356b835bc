#pragma once
// The small document the disk folder tree belongs to: through it the folder
// the user chose reaches the disk browse frame, which opens it in the disk
// sheet when it is forced or differs from the folder shown.
#include "platform/docview/document.h"

#include <functional>
#include <string>

class GQXDiskTreeDoc : public platform::Document {
public:
    // The frame's answer to a chosen folder: the path (valid during the call
    // only) and whether the frame must open it even when it shows it already.
    using FolderReceiver = std::function<void(const std::string& path, bool force)>;

    void SetFolderReceiver(FolderReceiver receiver) { receiver_ = std::move(receiver); }
    // An empty path reaches nobody.
    virtual void ReportFolderToFrame(const std::string& path, bool force);

private:
    FolderReceiver receiver_;
};
