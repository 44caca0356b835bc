#pragma once
// The clipboard as filters: copy puts the selection's bounding rectangle of
// the current image (its mask travelling with it) on the clipboard; cut also
// removes it (a floating piece goes, a selection in the picture turns
// white, blended at soft edges); paste brings the clipboard's picture in as
// a new floating piece.
#include "gqximagefilter.h"

class GQXFilterClipboardCopy : public GQXImageFilter {
public:
    GQXFilterClipboardCopy();
    // Only with an active selection.
    bool IsEnabled(GQXImage* image, bool floating) override;
    int Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&) override;
};

class GQXFilterClipboardCut : public GQXFilterClipboardCopy {
public:
    GQXFilterClipboardCut();
    int Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&) override;
};

class GQXFilterClipboardPaste : public GQXImageFilter {
public:
    GQXFilterClipboardPaste();
    // A picture of ours or of another program on the clipboard.
    bool IsEnabled(GQXImage* image, bool floating) override;
    // 1 when there is nothing to paste.
    int Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&) override;
};
