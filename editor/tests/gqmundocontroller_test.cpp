/*
 * Checks a chain of undo states and the memory callback that all registered chains share. States
 * write their names into a log when deleted, so a test can compare both what is left in the chain
 * and the order in which the rest went. Document joins one log to one registered controller, and
 * Change adds the next numbered state. The callback and the active controller are reached without
 * an object, so the controllers alive at that moment decide what a call frees.
 */
#include "gqmundocontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A state that writes its name into a log when it is deleted.
struct NamedState : GQMUndoObject {
    // The log is kept by reference, so it must outlive the state.
    NamedState(std::string name, std::string& log) : name(std::move(name)), log(log) {}
    ~NamedState() override { log += name + ";"; }
    std::string name;
    std::string& log;
};

// The chain's names, oldest first, with the current one in brackets.
std::string Chain(const GQMUndoController& c)
{
    std::string text;
    for (GQMUndoObject* s = c.Oldest(); s; s = s->Next()) {
        const std::string& name = static_cast<NamedState*>(s)->name;
        text += s == c.Current() ? "[" + name + "]" : name;
        if (s->Next())
            text += " ";
    }
    return text;
}

// Member order matters: chain is declared last and so destroyed first, while log still exists for
// states that are deleted with it.
struct Document {
    explicit Document(std::string prefix) : prefix(std::move(prefix)) {}
    void Change() { chain.AddState(new NamedState(prefix + std::to_string(++made), log)); }
    std::string prefix;
    std::string log;
    int made = 0;
    GQMUndoController chain{true};
};

} // namespace

TEST(GQMUndoController, ElevenChangesLeaveTenStatesBeforeTheCurrent)
{
    Document doc("s");
    // The first call only gives the starting state s1; the other eleven are the changes. Twelve
    // states less the dropped s1 and the current s12 leave ten before it.
    for (int i = 0; i < 12; ++i)
        doc.Change();
    EXPECT_EQ(doc.chain.CountBefore(), 10);
    EXPECT_EQ(doc.chain.CountAfter(), 0);
    EXPECT_EQ(doc.log, "s1;") << "the first change's state is gone";
    EXPECT_EQ(Chain(doc.chain), "s2 s3 s4 s5 s6 s7 s8 s9 s10 s11 [s12]");
}

TEST(GQMUndoController, ChangingAfterUndoDropsTheRedoStates)
{
    Document doc("s");
    for (int i = 0; i < 4; ++i)
        doc.Change();
    ASSERT_NE(doc.chain.StepBack(), nullptr);
    ASSERT_NE(doc.chain.StepBack(), nullptr);
    EXPECT_EQ(Chain(doc.chain), "s1 [s2] s3 s4");
    EXPECT_TRUE(doc.chain.CanRedo());
    doc.Change();
    // The redo states go from the newest end inwards, s4 before s3.
    EXPECT_EQ(doc.log, "s4;s3;");
    EXPECT_FALSE(doc.chain.CanRedo());
    EXPECT_EQ(Chain(doc.chain), "s1 s2 [s5]");

    EXPECT_EQ(doc.chain.StepForward(), nullptr) << "nothing after the newest";
    EXPECT_EQ(doc.chain.RemoveState(doc.chain.Current()), 0) << "the current state stays";
    // Stepping back from s5 makes it a redo state, so the two drops have s5 and s1 to remove
    // around s2.
    doc.chain.StepBack();
    doc.chain.DropRedoStates();
    doc.chain.DropUndoStates();
    EXPECT_EQ(Chain(doc.chain), "[s2]");
    EXPECT_FALSE(doc.chain.CanUndo());
}

TEST(GQMUndoController, TheCallbackFreesTheBackgroundDocumentFirst)
{
    Document active("a");
    Document background("b");
    for (int i = 0; i < 4; ++i)
        active.Change();
    for (int i = 0; i < 5; ++i)
        background.Change();
    background.chain.StepBack(); // b1 b2 b3 [b4] b5
    active.chain.SetActive();    // a1 a2 a3 [a4]
    // One row per call, each freeing one state. The background chain loses its undo states from
    // the oldest, then its redo state b5; only then does the active chain give up a1 and a2. It
    // keeps a3, one step of undo, and the call answers 0.
    const struct {
        int result;
        const char* active;
        const char* background;
    } calls[] = {
        {1, "a1 a2 a3 [a4]", "b2 b3 [b4] b5"},
        {1, "a1 a2 a3 [a4]", "b3 [b4] b5"},
        {1, "a1 a2 a3 [a4]", "[b4] b5"},
        {1, "a1 a2 a3 [a4]", "[b4]"},
        {1, "a2 a3 [a4]", "[b4]"},
        {1, "a3 [a4]", "[b4]"},
        {0, "a3 [a4]", "[b4]"},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.active);
        EXPECT_EQ(GQMUndoController::FreeMemoryCallback(1), call.result);
        EXPECT_EQ(Chain(active.chain), call.active);
        EXPECT_EQ(Chain(background.chain), call.background);
    }
    EXPECT_EQ(background.log, "b1;b2;b3;b5;");
}

TEST(GQMUndoController, DestroyingTheActiveControllerClearsIt)
{
    Document background("b");
    background.Change();
    background.Change();
    {
        Document active("a");
        active.Change();
        active.Change();
        active.Change();
        active.chain.SetActive();
        EXPECT_EQ(GQMUndoController::GetActive(), &active.chain);
    }
    EXPECT_EQ(GQMUndoController::GetActive(), nullptr);
    // b1 is the only state that can go, so a second call finds nothing.
    EXPECT_EQ(GQMUndoController::FreeMemoryCallback(2), 1);
    EXPECT_EQ(Chain(background.chain), "[b2]");
    EXPECT_EQ(GQMUndoController::FreeMemoryCallback(2), 0) << "no active controller: nothing more";
}

TEST(GQMUndoController, AnUnregisteredChainIsNeverFreed)
{
    std::string log;
    GQMUndoController chain(false);
    chain.AddState(new NamedState("x1", log));
    chain.AddState(new NamedState("x2", log));
    EXPECT_FALSE(chain.IsRegistered());
    EXPECT_EQ(GQMUndoController::FreeMemoryCallback(1), 0);
    EXPECT_EQ(log, "");
}
