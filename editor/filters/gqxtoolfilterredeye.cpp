/*
 * Passes a stored point, which travels as a 4-byte parameter block, to the red-eye correction.
 */
#include "gqxtoolfilterredeye.h"

#include "redeyecorrection.h"

#include "imaging/image/gqximage.h"
#include "platform/system/littleendian.h"

GQXToolFilterRedEye::GQXToolFilterRedEye() { ClearFlags(kFilterRecent); }

int GQXToolFilterRedEye::Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&)
{
    if (!source || !destination || destination->ColourChannels() != ChannelsRGB)
        return 1;
    // The destination is corrected from the pixels of the source. The point goes by value, so the
    // search that shifts it leaves point_ unchanged and a repeated run starts from the same place.
    return CorrectRedEye(destination, source, point_);
}

int GQXToolFilterRedEye::GetParams(void* buffer)
{
    if (!buffer)
        return 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    platform::PutLe16(bytes, uint16_t(point_.x));
    platform::PutLe16(bytes + 2, uint16_t(point_.y));
    return 4;
}

int GQXToolFilterRedEye::SetParams(const void* buffer)
{
    if (!buffer)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    point_ = GQPoint{int16_t(platform::GetLe16(bytes)), int16_t(platform::GetLe16(bytes + 2))};
    return 1;
}
