#pragma once
// The Help popup that ends the menu bar of the main window and of the picture
// editor's window: the service's help pages, its website and the About box,
// listed once so that both windows offer the same commands.
#include "platform/resourcetables/menuresource.h"

namespace helpmenu {

constexpr unsigned kPricing = 33771;
constexpr unsigned kTools = 33772;
constexpr unsigned kGettingStarted = 33773;
constexpr unsigned kOrdering = 33774;
constexpr unsigned kWebsite = 33775;
constexpr unsigned kAbout = 676;

platform::MenuItem HelpPopup();

} // namespace helpmenu
