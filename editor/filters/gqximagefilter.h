#pragma once
// One edit that the picture editor applies as one step: it turns a source
// image into a destination image. Two flag words tell the document how to
// prepare the run (undo state, floating selection, new destination) and,
// after it, what the run did (EditorFilterFlags). The document prepares and
// runs a filter; the application owns every filter through its registry.
//
// Results: 0 success, 1 nothing done (also a cancelled dialog), 3 out of
// memory, other image codes passed through.
#include "framework/text/gqrect.h"
#include "imaging/filters/gqimagepipeline.h"

#include <cstdint>

class GQXImage;
class GQXUIContext;

// First word.
enum EditorFilterFlags : uint16_t {
    kFilterProgress = 0x0001,       // the run reports progress to the UI context
    kFilterShowDialog = 0x0040,     // per run: show the parameter dialog
    kFilterHasDialog = 0x0080,      // the filter has a parameter dialog
    kFilterNoRecord = 0x0100,       // never recorded, whatever kFilterRecent says
    kFilterRecent = 0x0200,         // a recorded run leaves a recent-filter entry
    kFilterMergeFirst = 0x0400,     // merge a floating selection first; clear an active one
    kFilterSourceFloating = 0x0800, // per run: the source is a floating selection
    kFilterPushUndo = 0x1000,       // push an undo state; the source is the previous image
    kFilterLiftSelection = 0x2000,  // lift an active selection into a floating item first
    kFilterMayLeaveSelection = 0x4000,
    kFilterLeftSelection = 0x8000, // per run: the destination now carries a selection
};

// Second word.
enum EditorFilterFlags2 : uint16_t {
    kFilterNewDestination = 0x0001, // the destination is a new work image
    kFilterNewFloating = 0x0002,    // per run: the destination becomes a new floating item
    kFilterMayRemove = 0x0004,      // with kFilterRemoveFloating: remove the floating item
    kFilterRemoveFloating = 0x0008, // per run
    kFilterSizeChanged = 0x0010,    // per run: the destination changed size
    kFilterToolOnly = 0x0100,       // applied on a tool's behalf only
};

class GQXImageFilter {
public:
    GQXImageFilter();
    virtual ~GQXImageFilter() = default;
    GQXImageFilter(const GQXImageFilter&) = delete;
    GQXImageFilter& operator=(const GQXImageFilter&) = delete;

    // The dialog when asked for and offered, then Begin, Apply and End (End always).
    virtual int16_t Run();
    // Whether the command applies to the document's current image; floating:
    // that image is a floating selection.
    virtual bool IsEnabled(GQXImage* image, bool floating) { return true; }
    // Clears what a run sets.
    virtual void ResetFlags();
    // 0 to go on; nonzero gives up with that result.
    virtual int ParametersDialog() { return 0; }
    virtual int Apply(GQXImage* source, const GQRect& sourceRect, GQXImage* destination,
                      const GQRect& destinationRect) = 0;
    virtual int16_t Begin() { return 0; }
    virtual void End() {}
    // The parameter block: its size, copied out (bytes copied), copied in (1 taken, 0 refused).
    virtual uint16_t ParamsSize() { return 0; }
    virtual int GetParams(void* buffer) { return 0; }
    virtual int SetParams(const void* buffer) { return 1; }

    // Sets or clears kFilterShowDialog from bit 0; the bit's previous value.
    int SetShowDialog(int show);
    // Ignored for a null image; the rectangle is copied when given.
    void SetSource(GQXImage* image, const GQRect* rect);
    void SetDestination(GQXImage* image, const GQRect* rect);
    // Copies the view's selection bounds into the same rectangle of
    // destination, colour channels only, through the selection mask.
    int ApplyThroughView(GQXImage* view, GQXImage* destination);

    uint16_t Flags() const { return flags_; }
    uint16_t Flags2() const { return flags2_; }
    void SetFlags(uint16_t bits) { flags_ |= bits; }
    void ClearFlags(uint16_t bits) { flags_ &= uint16_t(~bits); }
    void SetFlags2(uint16_t bits) { flags2_ |= bits; }
    void ClearFlags2(uint16_t bits) { flags2_ &= uint16_t(~bits); }
    GQXImage* Source() const { return source_; }
    GQXImage* Destination() const { return destination_; }
    unsigned Caption() const { return caption_; }
    void SetCaption(unsigned id) { caption_ = id; }
    GQXUIContext* Context() const { return context_; }
    void SetContext(GQXUIContext* context) { context_ = context; }

protected:
    static constexpr uint16_t kDefaultFlags =
        kFilterProgress | kFilterShowDialog | kFilterHasDialog | kFilterRecent | kFilterPushUndo;

    // The UI context for a progress of this run: null without kFilterProgress.
    GQXUIContext* ProgressContext() const { return (flags_ & kFilterProgress) ? context_ : nullptr; }

    GQImagePipeline pipeline_;

private:
    uint16_t flags_ = kDefaultFlags;
    uint16_t flags2_ = 0;
    GQXImage* source_ = nullptr;
    GQXImage* destination_ = nullptr;
    GQRect sourceRect_{};
    GQRect destinationRect_{};
    unsigned caption_ = 0;
    GQXUIContext* context_ = nullptr;
};

// A filter applied only on a tool's behalf, never from a menu command: no
// dialog, no parameters unless a subclass has them.
class GQXToolFilter : public GQXImageFilter {
public:
    GQXToolFilter()
    {
        ClearFlags(kFilterHasDialog);
        SetFlags2(kFilterToolOnly);
    }
};
