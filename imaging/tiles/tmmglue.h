#pragma once
// Starting and stopping the tile memory manager for the application, and the
// one place where the manager's codes become image results.
#include <cstdint>
#include <string>

#include "tmmtiles.h"

// Where the program keeps its spill file: "TMMSPILL.TMP" in the per-user cache folder.
std::string TmmSpillFilePath();

// 0, or the image error 10 when the manager cannot start.
int TmmStart(uint16_t flags, uint16_t memoryKB, int spillCount, const TmmSpillSetup setups[],
             TmmLowMemoryHandler handler);
// Stops the manager; its spill files are removed. Always 0.
int TmmStop();

// 0 for a handle or 0, else the image error 10 (the manager's own code is kept
// for TmmLastError).
int TmmImageResult(int16_t code);
