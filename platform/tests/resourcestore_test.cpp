#include "menuresource.h"
#include "toolbarresource.h"

#include <gtest/gtest.h>

// Menus and tool bars share one registry shape but not their ids: a tool bar
// registered under a menu's id must not hide or replace that menu.
TEST(ResourceStore, MenusAndToolBarsAreFoundByIdEachInTheirOwnRegistry)
{
    EXPECT_EQ(platform::FindMenuResource(41), nullptr);
    EXPECT_EQ(platform::FindToolBarResource(41), nullptr);

    platform::RegisterMenuResource(41, {{"&File", 0, {{"E&xit", 57665}}}});
    platform::RegisterToolBarResource(41, {{57600, "new"}, {0, nullptr}, {57601, "open"}});
    const std::vector<platform::MenuItem>* menu = platform::FindMenuResource(41);
    const std::vector<platform::ToolBarButton>* bar = platform::FindToolBarResource(41);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(menu->size(), 1u);
    EXPECT_STREQ((*menu)[0].popup.at(0).text, "E&xit");
    ASSERT_EQ(bar->size(), 3u);
    EXPECT_EQ((*bar)[2].command, 57601u);
    EXPECT_EQ(platform::FindMenuResource(42), nullptr);

    // Registering an id again replaces its list.
    platform::RegisterToolBarResource(41, {{57603, "save"}});
    bar = platform::FindToolBarResource(41);
    ASSERT_EQ(bar->size(), 1u);
    EXPECT_EQ((*bar)[0].command, 57603u);
    EXPECT_EQ(platform::FindMenuResource(41)->size(), 1u);
}
