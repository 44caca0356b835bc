#pragma once
// Marks what libnvq.so exports; everything else in the library stays hidden.
#define NVQ_API __attribute__((visibility("default")))
