/*
 * Tones the selected pixels by viewing the source through a pipeline with a sepia stage. Hue and
 * saturation are kept in the filter and handed to the stage at the start of each Apply.
 */
#include "gqxfiltersepia.h"

#include "filterids.h"

#include "imaging/filters/gqsepia.h"
#include "imaging/views/gqxfilteredimage.h"
#include "platform/system/littleendian.h"

#include <new>

GQXFilterSepia::GQXFilterSepia()
{
    SetCaption(filtercaption::kSepia);
    auto* sepia = new (std::nothrow) GQSepia;
    // Ownership passes to the pipeline only when Append returns 0; otherwise the stage is deleted
    // here and the null sepia_ makes Apply return 1.
    if (sepia && pipeline_.Append(sepia) == 0)
        sepia_ = sepia;
    else
        delete sepia;
}

int GQXFilterSepia::ParametersDialog()
{
    // Run calls this when both dialog flags are set, so a block given to SetParams survives only
    // if kFilterShowDialog is cleared first.
    hue_ = kDefaultHue;
    saturation_ = kDefaultSaturation;
    return 0;
}

int GQXFilterSepia::Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&)
{
    if (!sepia_)
        return 1;
    sepia_->SetParameters(hue_, saturation_);
    GQXFilteredImage view;
    if (int r = view.Attach(source, &pipeline_))
        return r;
    return ApplyThroughView(&view, destination);
}

int GQXFilterSepia::GetParams(void* buffer)
{
    if (!buffer)
        return 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    platform::PutLe16(bytes, uint16_t(hue_));
    platform::PutLe16(bytes + 2, uint16_t(saturation_));
    return 4;
}

int GQXFilterSepia::SetParams(const void* buffer)
{
    if (!buffer)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    hue_ = int16_t(platform::GetLe16(bytes));
    saturation_ = int16_t(platform::GetLe16(bytes + 2));
    return 1;
}
