#pragma once
// What a print job lays out: the layout, the grid density, pictures per page
// and the optional lines. The user chooses them on the print dialog's
// "Layout" page; they are kept in the program's profile, section "Print", so
// the next print starts from the last choice.
#include <cstdint>

struct PrintOptions {
    enum Layout : int32_t {
        kOnePerPage = 0, // each picture on its own page at its printed size
        kGrid = 1,       // a grid of small pictures
        kLayoutPrint = 2, // 3, 4 or 6 pictures a page with caption lines
        kNothing = 3,
    };

    int32_t layout = kOnePerPage;
    // Grid: 0 fewer, larger pictures; other values more, smaller ones.
    int32_t density = 0;
    int16_t picturesPerPage = 6;
    int16_t reserved = 0;
    int32_t header = 0;
    int32_t footer = 0;
    int32_t fileNameLine = 1;
    int32_t dateLine = 0;
    int32_t commentLine = 0;

    // The stored choice over the defaults (the defaults without a program).
    static PrintOptions Load();
    // Stores the choice; false without a program or profile.
    bool Save() const;
};
