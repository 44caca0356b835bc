#pragma once
// The magic wand of the selection and fill tools: the region around the
// last clicked point whose colours lie in the union of tolerance boxes
// around the colours of all clicked points, looked up in a colour table
// (RGB 64 levels a channel, 32 when memory is short; Gray 256).
#include "colourregionselect.h"

#include <cstdint>

class GQXWandSelect : public ColourRegionSelect {
public:
    static constexpr int16_t kDefaultTolerance = 32;

    GQXWandSelect();
    ~GQXWandSelect() override;

    // The order a tool's options record keeps them.
    virtual void SetTolerances(int16_t below0, int16_t above0, int16_t below1, int16_t above1, int16_t below2,
                               int16_t above2);
    // 0, or 3 when no table can be had.
    virtual int BuildColourTable(GQXImage* source, GQList* points);

    // Levels a channel of the RGB table built last (64 or 32; 0 for Gray).
    int TableLevels() const { return levels_; }

protected:
    int Prepare(GQXImage* source, GQList* points) override { return BuildColourTable(source, points); }
    void Classify(const uint8_t* pixels, uint8_t* cells, int width) override;
    // The table's memory (tests make the large table fail).
    virtual uint8_t* AllocateTable(std::size_t bytes);

private:
    void FreeTable();

    int16_t below_[3];
    int16_t above_[3];
    uint8_t* table_ = nullptr;
    int levels_ = 0;
    bool gray_ = false;
};
