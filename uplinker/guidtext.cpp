/*
 * Draws sixteen random bytes, stamps the version and variant bits into them and prints them as a
 * braced GUID.
 */
#include "guidtext.h"

#include <cstdio>
#include <random>

std::string NewGuidText()
{
    unsigned char b[16];
    try {
        std::random_device random;
        for (unsigned char& byte : b)
            byte = static_cast<unsigned char>(random());
    } catch (const std::exception&) {
        return {};
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // variant 1
    // 38 characters and the closing NUL.
    char text[39];
    std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}
