/*
 * Keeps the print options as integers in the program's profile. One table pairs each key with a
 * member pointer, so Load and Save walk the same keys; the picture count is handled apart because
 * it is 16 bits wide and limited to three values.
 */
#include "printoptions.h"

#include "platform/docview/application.h"

namespace {
constexpr const char* kSection = "Print";

struct Entry {
    const char* name;
    int32_t PrintOptions::*field;
};
constexpr Entry kEntries[] = {
    {"Layout", &PrintOptions::layout},         {"Density", &PrintOptions::density},
    {"Header", &PrintOptions::header},         {"Footer", &PrintOptions::footer},
    {"File Name Line", &PrintOptions::fileNameLine}, {"Date Line", &PrintOptions::dateLine},
    {"Comment Line", &PrintOptions::commentLine},
};
constexpr const char* kPerPage = "Pictures Per Page";
} // namespace

PrintOptions PrintOptions::Load()
{
    PrintOptions options;
    platform::Application* app = platform::Application::Instance();
    if (!app)
        return options;
    for (const Entry& e : kEntries)
        options.*e.field = int32_t(app->GetProfileInt(kSection, e.name, options.*e.field));
    const int perPage = int(app->GetProfileInt(kSection, kPerPage, options.picturesPerPage));
    // A stored 5 is ignored, so the default of 6 stays.
    if (perPage == 3 || perPage == 4 || perPage == 6)
        options.picturesPerPage = int16_t(perPage);
    return options;
}

bool PrintOptions::Save() const
{
    platform::Application* app = platform::Application::Instance();
    if (!app)
        return false;
    bool ok = app->WriteProfileInt(kSection, kPerPage, picturesPerPage);
    for (const Entry& e : kEntries)
        ok = app->WriteProfileInt(kSection, e.name, this->*e.field) && ok;
    return ok;
}
