/*
 * Checks that one DispatchIdle call runs each living handler once, in the order the handlers were
 * created, even when some are destroyed between passes or in the middle of one. A Handler appends
 * its name to a shared log and then runs its optional action, so the log text shows which handlers
 * ran and in what order.
 */
#include "gqmidleeventhandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

struct Handler : GQMIdleEventHandler {
    Handler(std::string name, std::string& log) : name(std::move(name)), log(log) {}
    void OnIdle() override
    {
        log += name;
        if (action)
            action();
    }
    std::string name;
    std::string& log;
    std::function<void()> action;
};

} // namespace

TEST(IdleHandlers, RunOncePerPassInCreationOrder)
{
    std::string log;
    GQMIdleEventHandler::DispatchIdle(); // none registered: nothing happens
    EXPECT_EQ(log, "");
    Handler h1("1", log);
    auto h2 = std::make_unique<Handler>("2", log);
    Handler h3("3", log);
    GQMIdleEventHandler::DispatchIdle();
    GQMIdleEventHandler::DispatchIdle();
    EXPECT_EQ(log, "123123");
    h2.reset();
    log.clear();
    GQMIdleEventHandler::DispatchIdle();
    EXPECT_EQ(log, "13");
}

TEST(IdleHandlers, HandlerDestroyedDuringAPassLeavesTheRestRunning)
{
    std::string log;
    Handler h1("1", log);
    auto h2 = std::make_unique<Handler>("2", log);
    auto h3 = std::make_unique<Handler>("3", log);
    Handler h4("4", log);
    // 2 deletes itself and the not yet run 3; 4 still runs once.
    h2->action = [&] {
        // h2 must go last: its destructor also destroys this running action, so no capture may be
        // used afterwards.
        h3.reset();
        h2.reset();
    };
    GQMIdleEventHandler::DispatchIdle();
    EXPECT_EQ(log, "124");
    log.clear();
    GQMIdleEventHandler::DispatchIdle();
    EXPECT_EQ(log, "14");
}
