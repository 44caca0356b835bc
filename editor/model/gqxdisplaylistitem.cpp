/*
 * Numbers new items from a process-wide counter and keeps one owner for an image through replacing
 * and cloning.
 */
#include "gqxdisplaylistitem.h"

#include "imaging/image/gqximage.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <new>

namespace {
uint32_t idCounter = 1;
}

GQXDisplayListItem::GQXDisplayListItem(uint32_t owner) : owner_(owner), id_(idCounter)
{
    // The counter starts at 1, so counting reaches 0 by wrapping; the item is still made.
    if (id_ == 0)
        platform::ShowMessage(quelvarstrings::kTooManyItems);
    ++idCounter;
}

uint32_t GQXDisplayListItem::NextId() { return idCounter; }

void GQXDisplayListItem::SetNextId(uint32_t id) { idCounter = id; }

GQXImageDisplayItem::GQXImageDisplayItem(GQXImage* image) : GQXDisplayListItem(kImageItemOwner), image_(image) {}

GQXImageDisplayItem::~GQXImageDisplayItem() { delete image_; }

void GQXImageDisplayItem::SetImage(GQXImage* image)
{
    // Without this test the image would be deleted and then kept.
    if (image == image_)
        return;
    delete image_;
    image_ = image;
    feedback_.reset();
}

GQXDisplayListItem* GQXImageDisplayItem::Clone() const
{
    GQXImage* copy = nullptr;
    if (image_) {
        copy = image_->Clone();
        if (!copy)
            return nullptr;
    }
    auto* item = new (std::nothrow) GQXImageDisplayItem(*this, copy);
    // No item took the copy over, so it is deleted here.
    if (!item)
        delete copy;
    return item;
}
