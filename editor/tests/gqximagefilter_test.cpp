/*
 * Checks the run sequence of image filters and the registry that maps command numbers to them. A
 * scripted filter appends each step to a shared string, so one string comparison proves which
 * steps ran, in what order, and that the object was destroyed. The first two tests cover running
 * and flags; the last two cover lookup, deletion and a failed allocation in the registry.
 */
#include "editorfilterregistry.h"
#include "gqximagefilter.h"

#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A filter that logs its steps and answers with the codes it is given.
struct ScriptedFilter : GQXImageFilter {
    ScriptedFilter(std::string& log, int dialog = 0, int begin = 0, int apply = 0)
        : log(log), dialog(dialog), begin(begin), apply(apply)
    {
    }
    ~ScriptedFilter() override { log += "deleted;"; }
    int ParametersDialog() override
    {
        log += "dialog;";
        return dialog;
    }
    int16_t Begin() override
    {
        log += "begin;";
        return int16_t(begin);
    }
    int Apply(GQXImage*, const GQRect&, GQXImage*, const GQRect&) override
    {
        log += "apply;";
        return apply;
    }
    void End() override { log += "end;"; }
    // A reference, so the caller's string must outlive the filter: the destructor still writes to
    // it.
    std::string& log;
    int dialog, begin, apply;
};

} // namespace

TEST(GQXImageFilter, RunShowsTheDialogOnlyWhenOfferedAndAskedAndAlwaysEnds)
{
    struct Case {
        const char* what;
        bool hasDialog;
        int show;
        int dialog, begin, apply;
        int16_t result;
        // Steps expected before destruction. A failing dialog stops the run before begin, so no
        // end is due; once begin was called, end follows even when begin itself returned 7.
        const char* log;
    } cases[] = {
        {"plain run", true, 0, 0, 0, 0, 0, "begin;apply;end;"},
        {"dialog asked", true, 1, 0, 0, 0, 0, "dialog;begin;apply;end;"},
        {"dialog cancelled", true, 1, 1, 0, 0, 1, "dialog;"},
        {"dialog fails with a negative code", true, 1, -5, 0, 0, -5, "dialog;"},
        {"no dialog offered", false, 1, 1, 0, 0, 0, "begin;apply;end;"},
        {"begin fails", true, 0, 0, 7, 0, 7, "begin;end;"},
        {"apply fails", true, 0, 0, 0, 3, 3, "begin;apply;end;"},
    };
    for (const Case& c : cases) {
        // Declared outside the inner block because the filter's destructor adds its entry when
        // that block closes, and the check comes after.
        std::string log;
        {
            ScriptedFilter filter(log, c.dialog, c.begin, c.apply);
            if (!c.hasDialog)
                filter.ClearFlags(kFilterHasDialog);
            filter.SetShowDialog(c.show);
            EXPECT_EQ(filter.Run(), c.result) << c.what;
        }
        EXPECT_EQ(log, std::string(c.log) + "deleted;") << c.what;
    }
}

TEST(GQXImageFilter, FlagsOfANewFilterAndWhatARunResets)
{
    std::string log;
    ScriptedFilter filter(log);
    EXPECT_EQ(filter.Flags(), 0x0001 | 0x0040 | 0x0080 | 0x0200 | 0x1000);
    EXPECT_EQ(filter.Flags2(), 0);
    // The setter returns the former state, 1 for a new filter. The argument 2 has bit 0 clear, so
    // the flag is switched off, and the next call gets 0 back.
    EXPECT_EQ(filter.SetShowDialog(2), 1) << "bit 0 of the argument counts";
    EXPECT_EQ(filter.Flags() & kFilterShowDialog, 0);
    EXPECT_EQ(filter.SetShowDialog(1), 0);
    filter.SetFlags(kFilterLeftSelection);
    filter.SetFlags2(kFilterNewFloating | kFilterRemoveFloating | kFilterSizeChanged | kFilterNewDestination);
    // Of the four second flags set above, only kFilterNewDestination survives the reset.
    filter.ResetFlags();
    EXPECT_EQ(filter.Flags() & kFilterLeftSelection, 0);
    EXPECT_EQ(filter.Flags2(), kFilterNewDestination);

    GQXToolFilter* tool = nullptr;
    struct Tool : GQXToolFilter {
        int Apply(GQXImage*, const GQRect&, GQXImage*, const GQRect&) override { return 0; }
    } toolFilter;
    tool = &toolFilter;
    EXPECT_EQ(tool->Flags() & kFilterHasDialog, 0);
    EXPECT_EQ(tool->Flags2(), kFilterToolOnly);
}

TEST(EditorFilterRegistry, FindsTheFirstRegistrationAndDeletesEachFilterOnce)
{
    std::string log;
    EditorFilterRegistry registry;
    // Both start with values a miss must overwrite, which shows that Find writes its outputs even
    // when it finds nothing.
    bool alternate = true;
    unsigned name = 0;
    EXPECT_EQ(registry.Find(100, &alternate, &name), nullptr);
    EXPECT_FALSE(alternate);
    EXPECT_EQ(name, EditorFilterRegistry::kNone);

    auto* shared = new ScriptedFilter(log);
    auto* other = new ScriptedFilter(log);
    ASSERT_EQ(registry.Add(shared, 500, 100), 1);
    ASSERT_EQ(registry.Add(other, 501, 100), 1);
    // The second registration of one object: the four entries hold two distinct filters and a
    // null, so deletion must log exactly two destructions.
    ASSERT_EQ(registry.Add(shared, 502, 200, 300), 1);
    ASSERT_EQ(registry.Add(nullptr, 503, 400), 1);

    const struct {
        unsigned command;
        GQXImageFilter* filter;
        bool alternate;
        unsigned name;
    } lookups[] = {
        {100, shared, false, 500}, // the first registration wins
        {200, shared, false, 502},
        {300, shared, true, 502},
        {400, nullptr, false, 503}, // a filter that could not be made
        {999, nullptr, false, EditorFilterRegistry::kNone},
    };
    for (const auto& l : lookups) {
        EXPECT_EQ(registry.Find(l.command, &alternate, &name), l.filter) << l.command;
        EXPECT_EQ(alternate, l.alternate) << l.command;
        EXPECT_EQ(name, l.name) << l.command;
    }
    EXPECT_EQ(registry.Find(100, nullptr, nullptr), shared);

    registry.DeleteFilters();
    EXPECT_EQ(log, "deleted;deleted;");
    registry.FreeNodes();
    EXPECT_EQ(registry.Find(100, nullptr, nullptr), nullptr);
}

TEST(EditorFilterRegistry, ANodeWithoutMemoryIsNotAdded)
{
    std::string log;
    EditorFilterRegistry registry;
    ScriptedFilter filter(log);
    // Makes the node's allocation in Add fail; the setting goes back to -1 right after. The filter
    // is on the stack, and the failed Add leaves it with the test.
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(registry.Add(&filter, 1, 10), 0);
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(registry.Find(10, nullptr, nullptr), nullptr);
}
