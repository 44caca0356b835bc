// The class itself, the mix-in's forwarding and the writable modes.
#include "gqxbmpimagedocfile.h"

#include "filetypecodes.h"

#include <new>

// The base is built anew, not copied, so just the five layout fields carry over to the copy.
GQMBMPImageDoc::GQMBMPImageDoc(const GQMBMPImageDoc& other)
    : GQMImageDoc(), bytesPerRow_(other.bytesPerRow_), bitsPerPixel_(other.bitsPerPixel_),
      pixelOffset_(other.pixelOffset_), invertedBilevel_(other.invertedBilevel_), topDown_(other.topDown_)
{
}

int GQMBMPImageDoc::WriteImage(GQXImage* source, GQXUIContext* context)
{
    return WriteWithoutThumbnail(source, context);
}

GQXDocumentFile* GQXBMPImageDocFile::CreateGQXBMPImageDocFile() { return new (std::nothrow) GQXBMPImageDocFile; }

GQXBMPImageDocFile::GQXBMPImageDocFile() { SetFormatId(FileTypeBMP); }

GQXDocumentFile* GQXBMPImageDocFile::Clone() const { return new (std::nothrow) GQXBMPImageDocFile(*this); }

// Loads nothing: it marks the try, drops the loaded image and reports ImageErrorBadContent on
// every call.
int GQXBMPImageDocFile::LoadThumbnail()
{
    SetThumbnailTried();
    ReleaseLoadedImage();
    return SetStatus(ImageErrorBadContent);
}

// A result of 0 means the mode cannot be stored; WriteImage then gives up before opening the file.
int GQXBMPImageDocFile::GetWritableMode(uint32_t mode, uint32_t& out) const
{
    return WritableModeWithPalettes(mode, out);
}
