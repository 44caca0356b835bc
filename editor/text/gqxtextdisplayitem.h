#pragma once
// A text being placed by the text tool: an item of the display list that
// holds the text and draws it over the picture. It is never copied into
// another undo state with its text (the tool takes it out of the list first).
#include "gqxdisplaylistitem.h"
#include "gqxtext.h"

class GQXImageView;
class QPainter;

class GQXTextDisplayItem : public GQXDisplayListItem {
public:
    GQXTextDisplayItem() : GQXDisplayListItem(kTextItemOwner) {}

    // Same id, rectangle and mark; a new empty text.
    GQXDisplayListItem* Clone() const override;

    // The text where clientRect meets the item; painter is open on the
    // view's window surface.
    void Draw(GQXImageView& view, QPainter* painter, const GQRect& clientRect) const;

    GQXText& Text() { return text_; }
    const GQXText& Text() const { return text_; }

private:
    GQXTextDisplayItem(const GQXTextDisplayItem& source) : GQXDisplayListItem(source) {}

    GQXText text_;
};
