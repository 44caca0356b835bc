#pragma once
// What the document-file benchmarks share: a document file of one format on
// a disk file.
#include "benchpicture.h"

#include "framework/files/gqxdiskfile.h"
#include "imagefiles/gqxdocumentfile.h"

#include <cstdio>
#include <memory>
#include <string>

namespace bench {

// A new document file from its format's factory, holding the disk file at path.
template <class DocFile>
std::unique_ptr<DocFile> DocFileOnDisk(GQXDocumentFile* (*create)(), const std::string& path)
{
    std::unique_ptr<DocFile> file(static_cast<DocFile*>(create()));
    GQXDiskFile disk{GQPathString(path.c_str())};
    file->SetFile(&disk);
    return file;
}

} // namespace bench
