/*
 * Fills the editor's filter registry from one table that pairs a maker function with a name and a
 * command number. The rows are made and added from top to bottom, and the registry keeps what it
 * accepts. The first refusal ends the run.
 */
#include "editorfilters.h"

#include "editorfilterregistry.h"
#include "filterids.h"
#include "gqxfilterclipboard.h"
#include "gqxfiltercrop.h"
#include "gqxfilterflip.h"
#include "gqxfiltermodechange.h"
#include "gqxfilterrotateortho.h"
#include "gqxfiltersepia.h"
#include "gqxtoolfilterredeye.h"

#include <new>

namespace {

// Gives filters of different classes one function type, so the table can hold them; the result is
// null when memory runs out.
template <class Filter>
GQXImageFilter* Make()
{
    return new (std::nothrow) Filter;
}

} // namespace

bool RegisterEditorFilters(EditorFilterRegistry& registry)
{
    constexpr uint32_t kNone = EditorFilterRegistry::kNone;
    // Row order is lookup order, so moving a row can change which filter is found first. kNone
    // marks filters registered by command alone.
    const struct {
        GQXImageFilter* (*make)();
        uint32_t name;
        uint32_t command;
    } rows[] = {
        {Make<GQXFilterRotate90Left>, filtername::kRotateLeft, filterid::kRotateLeft},
        {Make<GQXFilterRotate90Right>, filtername::kRotateRight, filterid::kRotateRight},
        {Make<GQXFilterFlipHorizontal>, filtername::kFlipHorizontal, filterid::kFlipHorizontal},
        {Make<GQXFilterFlipVertical>, filtername::kFlipVertical, filterid::kFlipVertical},
        {Make<GQXFilterModeChangeGray>, filtername::kGray, filterid::kGray},
        {Make<GQXFilterSepia>, filtername::kSepia, filterid::kSepia},
        {Make<GQXFilterCrop>, filtername::kCrop, filterid::kCrop},
        {Make<GQXFilterClipboardCopy>, kNone, filterid::kCopy},
        {Make<GQXFilterClipboardCut>, kNone, filterid::kCut},
        {Make<GQXFilterClipboardPaste>, kNone, filterid::kPaste},
        {Make<GQXToolFilterCrop>, kNone, filterid::kToolCrop},
        {Make<GQXToolFilterRedEye>, kNone, filterid::kToolRedEye},
    };
    for (const auto& row : rows) {
        GQXImageFilter* filter = row.make();
        if (!registry.Add(filter, row.name, row.command)) {
            // A refused filter still belongs to this function. Those added earlier stay
            // registered.
            delete filter;
            return false;
        }
    }
    return true;
}
