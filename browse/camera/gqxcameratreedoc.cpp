/*
 * Hands a chosen folder to the receiver, or drops it when none is set.
 */
#include "gqxcameratreedoc.h"

void GQXCameraTreeDoc::NotifyFolderChosen(const std::string& folder)
{
    if (receiver_)
        receiver_(folder);
}
