/*
 * Builds the Help popup afresh on each call, pairing captions with command ids; the {nullptr}
 * entries stand between its groups.
 */
#include "helpmenu.h"

namespace helpmenu {

platform::MenuItem HelpPopup()
{
    return {"&Help",
            0,
            {{"&Pricing", kPricing},
             {nullptr},
             {"&Getting Started", kGettingStarted},
             {"&Tools And Functions", kTools},
             {"Placing an &Order", kOrdering},
             {nullptr},
             {"&Website", kWebsite},
             {nullptr},
             {"&About Quelvar", kAbout}}};
}

} // namespace helpmenu
