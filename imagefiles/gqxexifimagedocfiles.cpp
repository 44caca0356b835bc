/*
 * Both factories allocate without throwing and mark the new object as Exif before handing it out;
 * the clones do not repeat that step, so their marks are whatever the base class's copy
 * constructor carries over.
 */
#include "gqxexifimagedocfiles.h"

#include "filetypecodes.h"

#include <new>

GQXDocumentFile* GQXExifJPEGImageDocFile::CreateGQXExifJPEGImageDocFile()
{
    auto* file = new (std::nothrow) GQXExifJPEGImageDocFile();
    if (file) {
        // IsExif answers from the kind, not from the type code, so both are set.
        file->SetFileType(FileTypeExifJPEG);
        file->SetKind(JPEGKindExif);
    }
    return file;
}

GQXDocumentFile* GQXExifJPEGImageDocFile::Clone() const
{
    return new (std::nothrow) GQXExifJPEGImageDocFile(*this);
}

GQXDocumentFile* GQXExifTiffImageDocFile::CreateGQXExifTiffImageDocFile()
{
    auto* file = new (std::nothrow) GQXExifTiffImageDocFile();
    if (file) {
        file->SetTiffFileType(FileTypeExifTIFF);
        file->SetExifFlag();
    }
    return file;
}

GQXDocumentFile* GQXExifTiffImageDocFile::Clone() const
{
    return new (std::nothrow) GQXExifTiffImageDocFile(*this);
}
