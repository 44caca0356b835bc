/*
 * Holds one factory per file format in a process-wide map; each request runs the factory, so every
 * transfer gets a writer of its own.
 */
#include "filewriters.h"

#include <map>

namespace {

std::map<TW_UINT16, platform::twain::PictureWriterFactory>& Writers()
{
    // Built on first use, so a registration made during static initialisation finds the map ready.
    static std::map<TW_UINT16, platform::twain::PictureWriterFactory> writers;
    return writers;
}

} // namespace

namespace platform::twain {

void RegisterPictureWriter(TW_UINT16 format, PictureWriterFactory factory)
{
    if (factory)
        Writers()[format] = std::move(factory);
    else
        Writers().erase(format);
}

std::unique_ptr<PictureWriter> MakePictureWriter(TW_UINT16 format)
{
    auto found = Writers().find(format);
    return found == Writers().end() ? nullptr : found->second();
}

bool HasPictureWriter(TW_UINT16 format) { return Writers().count(format) != 0; }

std::vector<TW_UINT16> WritableFormats()
{
    std::vector<TW_UINT16> formats;
    // The map iterates by ascending key, which gives the promised order.
    for (const auto& [format, factory] : Writers())
        formats.push_back(format);
    return formats;
}

} // namespace platform::twain
