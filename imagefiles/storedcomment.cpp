/*
 * Builds the whole replacement in memory first and only then opens the file, seeks and writes it
 * in one piece of exactly the stored length, so the bytes around it stay put.
 */
#include "storedcomment.h"

#include "gqxdocumentfile.h"
#include "gqxproperty.h"
#include "propertyids.h"

#include "framework/files/gqxfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Exif's character code for text of no declared code: eight zero bytes.
constexpr uint32_t kCharacterCodeBytes = 8;

} // namespace

void RewriteStoredComment(GQXDocumentFile& document, bool characterCode)
{
    const GQXProperty* comment = document.GetProperty(PropId::kUserComment);
    GQXFile* file = document.GetFile();
    uint32_t offset = 0, length = 0;
    if (!comment || !file)
        return;
    comment->GetStoredLocation(offset, length);
    if (offset == 0 || length == 0)
        return;
    const uint8_t* value = nullptr;
    uint8_t inlineByte;
    uint32_t size = comment->GetByteSize();
    // A value without a buffer is taken as one byte through GetByte; when that fails too, size 0
    // leaves only the padding to be written.
    if (comment->GetBuffer(value) != 0) {
        if (comment->GetByte(inlineByte) != 0)
            size = 0;
        value = &inlineByte;
    }
    std::vector<uint8_t> bytes(length, ' ');
    uint32_t at = 0;
    if (characterCode && length >= kCharacterCodeBytes) {
        std::fill_n(bytes.begin(), kCharacterCodeBytes, 0);
        at = kCharacterCodeBytes;
    }
    // With 118 stored bytes and the character code in front, at is 8 and at most 110 bytes of text
    // are copied; the rest of a longer comment is cut.
    std::memcpy(bytes.data() + at, value, std::min(size, length - at));
    if (!file->Open(GQXFile::kReadWrite))
        return;
    if (file->SeekTo(int32_t(offset)) == offset)
        file->Write(bytes.data(), length);
    file->Close(0);
}
