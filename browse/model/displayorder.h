#pragma once
// The display order of a contact sheet under a sort kind. The sheet's rule
// places each item, in catalog order, before the first placed item it
// compares before (the comparison negated under bit 0x8000), else after all;
// that makes ties keep catalog order under some kinds and reverse it under
// others. This builds the same order with one O(n log n) sort.
#include <vector>

class GQXContactSheetSorter;

// Indexes into the prepared list, in display order.
std::vector<int> DisplayOrder(const GQXContactSheetSorter& sorter, unsigned kind);
