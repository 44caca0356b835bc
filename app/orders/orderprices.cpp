/*
 * Holds the price and code tables as plain functions without state; sizes and methods outside the
 * tables get a fallback value.
 */
#include "orderprices.h"

double UnitPrice(int printSize)
{
    static constexpr double kPrices[kPrintSizeCount] = {0.35, 0.45, 0.99, 2.99};
    return printSize >= 0 && printSize < kPrintSizeCount ? kPrices[printSize] : 0.0;
}

double ShippingCost(int method, uint32_t totalPrints)
{
    if (totalPrints == 0)
        return 0.0;
    switch (method) {
    case 0:
        // Whole groups plus one for a remainder: 24 prints cost 1.75, and 25 cost 3.50.
        return (totalPrints / 24) * 1.75 + (totalPrints % 24 != 0 ? 1.75 : 0.0);
    case 1:
        return 4.50;
    case 2:
        return 8.00;
    case 3:
        return 12.00;
    default:
        return 6.00;
    }
}

const char* ShippingCode(int method)
{
    switch (method) {
    case 0:
        return "M";
    case 1:
        return "P";
    case 2:
        return "EX";
    case 3:
        return "O";
    default:
        return "I";
    }
}
