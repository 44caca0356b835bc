// Which values read from an Exif block the rest of the system sees, and in
// what form: copies in the document's own property set.
#include "gqxexifimagedocfile.h"

#include "gqxpropertyset.h"
#include "propertyadders.h"
#include "propertyids.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool IsPublishedAsIs(PropertyId id)
{
    switch (id) {
    case PropId::kImageDescription:
    case PropId::kMake:
    case PropId::kModel:
    case PropId::kOrientation:
    case PropId::kSoftware:
    case PropId::kXResolution:
    case PropId::kYResolution:
    case PropId::kExposureTime:
    case PropId::kFNumber:
    case PropId::kExposureProgram:
    case PropId::kIsoSpeedRatings:
    case PropId::kExifVersion:
    case PropId::kExposureBiasValue:
    case PropId::kMaxApertureValue:
    case PropId::kMeteringMode:
    case PropId::kLightSource:
    case PropId::kFlash:
    case PropId::kFocalLength:
    case PropId::kColorSpace:
    case PropId::kSceneType:
        return true;
    default:
        // Maker-note values, but not the picture information text, which
        // every write rebuilds.
        return (id >= PropId::kShootingRecord && id <= PropId::kMakerCameraId && id != PropId::kMakerPictureInfo);
    }
}

// The decimal number at text[at..], as the C library reads it.
int NumberAt(const char* text, int at)
{
    return std::atoi(text + at);
}

} // namespace

void GQXExifImageDocFile::RouteProperty(const GQXProperty& property)
{
    PropertyId id = property.GetId();
    if (id == PropId::kDateTime || id == PropId::kDateTimeOriginal || id == PropId::kDateTimeDigitized)
        PublishDate(property);
    else if (id == PropId::kUserComment)
        PublishUserComment(property);
    else if (IsPublishedAsIs(id))
        PublishProperty(property);
}

void GQXExifImageDocFile::PublishProperty(const GQXProperty& property)
{
    GQXPropertySet* published = GetPropertySet();
    if (!published)
        return;
    // No lookup: a tag of both IFD0 and IFD1 is published twice, IFD0's first.
    published->Append(std::unique_ptr<GQXProperty>(new (std::nothrow) GQXProperty(property)));
}

GQXProperty* GQXExifImageDocFile::AddPublishedValue(PropertyId id, uint16_t type, uint32_t count, const void* value)
{
    return AddTypedProperty(GetPropertySet(), id, type, count, value);
}

void GQXExifImageDocFile::PublishDate(const GQXProperty& property)
{
    GQXPropertySet* published = GetPropertySet();
    if (!published || published->Find(property.GetId()))
        return;
    const uint8_t* bytes = nullptr;
    // Several cameras leave the terminating zero out of the count: 19 is read as 20.
    const uint32_t count = property.GetCount();
    if (property.GetType() != PropertyAscii || (count != 19 && count != 20) || property.GetBuffer(bytes) != 0)
        return;
    char text[20] = {};
    std::memcpy(text, bytes, count);
    if (text[4] != ':' || text[7] != ':' || text[13] != ':' || text[16] != ':' || text[10] != ' ' || text[19] != 0)
        return;
    int year = NumberAt(text, 0), month = NumberAt(text, 5), day = NumberAt(text, 8);
    int hour = NumberAt(text, 11), minute = NumberAt(text, 14), second = NumberAt(text, 17);
    if (year <= 1000 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 24 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return;
    AddPublishedValue(property.GetId(), PropertyAscii, 20, text);
}

void GQXExifImageDocFile::PublishUserComment(const GQXProperty& property)
{
    const uint8_t* bytes = nullptr;
    if (property.GetType() != PropertyUndefined || property.GetCount() <= 8 || property.GetBuffer(bytes) != 0)
        return;
    // The text after the 8-byte character code, whatever the code says.
    const char* text = reinterpret_cast<const char*>(bytes) + 8;
    uint32_t length = property.GetCount() - 8;
    while (length > 0 && text[length - 1] == ' ')
        --length;
    static const char kEmpty = 0;
    GQXProperty* published = AddPublishedValue(PropId::kUserComment, PropertyAscii, length ? length : 1,
                                               length ? text : &kEmpty);
    if (published) {
        uint32_t offset, size;
        property.GetStoredLocation(offset, size);
        published->SetStoredLocation(offset, size);
    }
}
