/*
 * Classifies each pixel by one lookup in a table that holds 1 for colours near a clicked point and
 * 0 elsewhere. BuildColourTable picks the table size and marks one box per point; Classify then
 * indexes the table with the same layout, chosen by gray_ and levels_. Tolerances must be set
 * before the build, because a later change does not reach an existing table.
 */
#include "gqxwandselect.h"

#include "framework/text/gqlist.h"
#include "platform/system/memory.h"

#include <algorithm>
#include <cstring>

GQXWandSelect::GQXWandSelect()
{
    std::fill(below_, below_ + 3, kDefaultTolerance);
    std::fill(above_, above_ + 3, kDefaultTolerance);
}

GQXWandSelect::~GQXWandSelect() { FreeTable(); }

void GQXWandSelect::SetTolerances(int16_t below0, int16_t above0, int16_t below1, int16_t above1, int16_t below2,
                                  int16_t above2)
{
    below_[0] = below0;
    above_[0] = above0;
    below_[1] = below1;
    above_[1] = above1;
    below_[2] = below2;
    above_[2] = above2;
}

uint8_t* GQXWandSelect::AllocateTable(std::size_t bytes)
{
    // The build writes only 1s, so untouched entries must already be 0 to mean "not near a point".
    return static_cast<uint8_t*>(platform::AllocateZeroed(bytes));
}

void GQXWandSelect::FreeTable()
{
    platform::Release(table_);
    table_ = nullptr;
}

int GQXWandSelect::BuildColourTable(GQXImage* source, GQList* points)
{
    // Freed first, so a second build starts from an empty table instead of adding to the old
    // boxes.
    FreeTable();
    gray_ = BytesPerPixel(source) == 1;
    levels_ = 0;
    if (gray_) {
        table_ = AllocateTable(256);
    } else {
        levels_ = 64;
        table_ = AllocateTable(std::size_t(64) * 64 * 64);
        // The 64-level table takes 262,144 bytes; the 32-level one needs an eighth of that,
        // 32,768, with coarser colour steps.
        if (!table_) {
            levels_ = 32;
            table_ = AllocateTable(std::size_t(32) * 32 * 32);
        }
    }
    if (!table_) {
        levels_ = 0;
        return 3;
    }
    const int shift = levels_ == 64 ? 2 : 3;
    for (int i = 0; i < points->Count(); ++i) {
        uint8_t pixel[3];
        if (int r = ReadPixel(source, *static_cast<GQPoint*>(points->GetAt(i)), pixel))
            return r;
        int low[3];
        int high[3];
        for (int c = 0; c < (gray_ ? 1 : 3); ++c) {
            low[c] = std::max(0, pixel[c] - below_[c]);
            high[c] = std::min(255, pixel[c] + above_[c]);
        }
        if (gray_) {
            std::memset(table_ + low[0], 1, std::size_t(high[0] - low[0] + 1));
            continue;
        }
        // Whole cells are marked, so a box can grow outwards: value 100 with tolerances of 32
        // spans 68 to 132, which is cells 17 to 33 at shift 2, and so accepts 68 to 135.
        const int bits = shift == 2 ? 6 : 5;
        for (int r = low[0] >> shift; r <= high[0] >> shift; ++r)
            for (int g = low[1] >> shift; g <= high[1] >> shift; ++g) {
                uint8_t* run = table_ + ((r << (2 * bits)) | (g << bits));
                std::memset(run + (low[2] >> shift), 1, std::size_t((high[2] >> shift) - (low[2] >> shift) + 1));
            }
    }
    return 0;
}

void GQXWandSelect::Classify(const uint8_t* pixels, uint8_t* cells, int width)
{
    if (gray_) {
        for (int x = 0; x < width; ++x)
            cells[x] = table_[pixels[x]];
        return;
    }
    if (levels_ == 64) {
        for (int x = 0; x < width; ++x, pixels += 3)
            cells[x] = table_[(pixels[0] >> 2) << 12 | (pixels[1] >> 2) << 6 | (pixels[2] >> 2)];
    } else {
        for (int x = 0; x < width; ++x, pixels += 3)
            cells[x] = table_[(pixels[0] >> 3) << 10 | (pixels[1] >> 3) << 5 | (pixels[2] >> 3)];
    }
}
