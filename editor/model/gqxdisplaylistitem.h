#pragma once
// One thing an editor window shows: an image or a text placed at a rectangle
// in picture coordinates. Every item gets a process-wide id when it is made;
// its clones (the same item in other undo states) keep that id, which is how
// an item is found again across states.
#include "framework/text/gqrect.h"

#include <cstdint>
#include <memory>

class GQXImage;

// What the editor's view draws over an image item (its selection outline);
// forgotten whenever the selection changes, and made again at the next draw.
class ItemFeedback {
public:
    virtual ~ItemFeedback() = default;
};

enum DisplayItemOwner : uint32_t {
    kImageItemOwner = 0,
    kTextItemOwner = 1,
};

class GQXDisplayListItem {
public:
    explicit GQXDisplayListItem(uint32_t owner);
    virtual ~GQXDisplayListItem() = default;
    GQXDisplayListItem& operator=(const GQXDisplayListItem&) = delete;

    // A new item of the same class with the same id, or null when memory runs out.
    virtual GQXDisplayListItem* Clone() const = 0;
    // Forgets drawn feedback.
    virtual void ResetFeedback() {}
    // Left and top inclusive, right and bottom exclusive.
    virtual bool HitTest(GQPoint point) const { return rect_.ContainsPoint(point); }

    const GQRect& Rect() const { return rect_; }
    void SetRect(const GQRect& rect) { rect_ = rect; }
    bool IsMarked() const { return mark_ != 0; }
    void SetMark(bool mark) { mark_ = mark ? 1 : 0; }
    uint32_t Owner() const { return owner_; }
    uint32_t Id() const { return id_; }

    // The id the next item gets; tests set it to reach the wrap.
    static uint32_t NextId();
    static void SetNextId(uint32_t id);

protected:
    // For Clone: id, rectangle, mark and owner of the source.
    GQXDisplayListItem(const GQXDisplayListItem& source) = default;

private:
    GQRect rect_{};
    uint32_t mark_ = 0;
    uint32_t owner_;
    uint32_t id_;
};

// An image item: the picture itself (the first one of a list) or a floating
// selection over it. It owns its image.
class GQXImageDisplayItem : public GQXDisplayListItem {
public:
    // Takes over image (null allowed).
    explicit GQXImageDisplayItem(GQXImage* image);
    ~GQXImageDisplayItem() override;

    // The image's clone (tile images share their tiles until written); null
    // when the image cannot be cloned.
    GQXDisplayListItem* Clone() const override;

    GQXImage* Image() const { return image_; }
    // Takes over image in place of the one held, which is deleted.
    void SetImage(GQXImage* image);

    void ResetFeedback() override { feedback_.reset(); }
    ItemFeedback* Feedback() const { return feedback_.get(); }
    void SetFeedback(std::unique_ptr<ItemFeedback> feedback) { feedback_ = std::move(feedback); }

private:
    // A clone has drawn nothing yet: it starts without feedback.
    GQXImageDisplayItem(const GQXImageDisplayItem& source, GQXImage* image)
        : GQXDisplayListItem(source), image_(image)
    {
    }

    GQXImage* image_;
    std::unique_ptr<ItemFeedback> feedback_;
};
