#pragma once
// What the document-file benchmarks share: a document file of one format on
// a disk file, and the line that compares our time with a peer's.
#include "benchpicture.h"
#include "gqxdiskfile.h"
#include "gqxdocumentfile.h"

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

// Both times, their ratio and whether it meets the goal; with a limit above 0,
// ours must also stay under that many milliseconds.
inline void Report(const char* what, const char* peer, double ours, double theirs, double goal, double limitMs = 0)
{
    double ratio = ours / theirs;
    bool met = ratio <= goal && (limitMs <= 0 || ours < limitMs);
    std::string limit = limitMs > 0 ? " and under " + std::to_string(int(limitMs)) + " ms" : "";
    std::printf("%-14s ours %8.1f ms   %s %8.1f ms   ratio %.2f (goal <= %.1f%s: %s)\n", what, ours, peer, theirs,
                ratio, goal, limit.c_str(), met ? "met" : "NOT met");
}

} // namespace bench
