#pragma once
// What prints and shipping cost: the one home of the prices the price
// confirmation shows and the order data file carries.
#include "orderlistfile.h"

#include <cstdint>

// The price of one print of that size.
double UnitPrice(int printSize);
// The cost of a shipping method ("Shipping Method") for that many prints:
// 0 standard mail, 1.75 per started group of 24; 1 4.50; 2 8.00; 3 12.00;
// any other 6.00; nothing to ship costs 0.00.
double ShippingCost(int method, uint32_t totalPrints);
// The service's code of a shipping method: "M", "P", "EX", "O", else "I".
const char* ShippingCode(int method);
