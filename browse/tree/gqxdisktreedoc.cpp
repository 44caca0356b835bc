/*
 * Passes a chosen folder on, or drops it without a receiver.
 */
#include "gqxdisktreedoc.h"

void GQXDiskTreeDoc::ReportFolderToFrame(const std::string& path, bool force)
{
    if (!path.empty() && receiver_)
        receiver_(path, force);
}
