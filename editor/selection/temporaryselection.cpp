/*
 * Snapshots the selection flags at construction and writes them back in Restore; it keeps a bare
 * pointer, so the image must outlive it.
 */
#include "temporaryselection.h"

#include "imaging/image/gqximage.h"
#include "imaging/image/imagecopy.h"

TemporarySelection::TemporarySelection(GQXImage* image)
    : image_(image), active_(image->IsSelectionActive()), tag_(image->GetSelectionTag()),
      boundsSet_(image->IsSelectionBoundsSet())
{
    image->GetSelectionBounds(&bounds_);
}

int TemporarySelection::Restore(GQXImage* previous)
{
    if (int r = CopyImage(image_, previous, ChannelMaskPlane, 0, nullptr, 0))
        return r;
    // Reached only once the mask copy succeeded; a failed copy leaves the flags as the edit set
    // them.
    image_->SetSelectionBounds(&bounds_);
    image_->SetSelectionActive(active_);
    image_->SetSelectionTag(tag_);
    image_->SetSelectionBoundsSet(boundsSet_);
    return 0;
}
