#include "displayorder.h"

#include "contactsheetsorter.h"

#include <algorithm>
#include <numeric>

// Compare(new, placed) is "new goes first": an item placed later goes before
// an equal one placed earlier exactly when the comparison holds for equal keys.
std::vector<int> DisplayOrder(const GQXContactSheetSorter& sorter, unsigned kind)
{
    std::vector<int> order(std::size_t(sorter.KeyCount()));
    std::iota(order.begin(), order.end(), 0);
    bool reversed = (kind & 0x8000) != 0;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (sorter.SameKey(a, b)) {
            // Equal keys: the later item goes first when "new before placed" holds between them.
            bool laterFirst = sorter.Compare(std::max(a, b), std::min(a, b)) != reversed;
            return laterFirst ? a > b : a < b;
        }
        // Different keys: a strict order both ways round, so one direction decides.
        return sorter.Compare(a, b) != reversed;
    });
    return order;
}
