#pragma once
// Commands (menu items, tool-bar buttons) travel by id along a chain of
// targets: the active view, its document, the document's template, the child
// frame, the main frame, the application. Each target answers from its own
// table of handlers and passes on what it does not handle.
#include <functional>
#include <unordered_map>

namespace platform {

class CommandUpdate;

enum class CommandPhase {
    Execute, // run the command's handler
    Update,  // let the command's update handler set its enabled and checked state
    Probe,   // only ask whether some target has a handler for the command
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    // Offers the command to this target and those it passes commands on to;
    // true when one of them handled it. update is given in the Update phase.
    virtual bool OnCmdMsg(unsigned id, CommandPhase phase, CommandUpdate* update);

    // Runs the command; false when no target along the chain handles it.
    bool RouteCommand(unsigned id) { return OnCmdMsg(id, CommandPhase::Execute, nullptr); }

protected:
    void OnCommand(unsigned id, std::function<void()> handler);
    void OnUpdateCommand(unsigned id, std::function<void(CommandUpdate&)> handler);
    // This target's own table only.
    bool HandleOwn(unsigned id, CommandPhase phase, CommandUpdate* update);

private:
    struct Entry {
        std::function<void()> command;
        std::function<void(CommandUpdate&)> update;
    };
    std::unordered_map<unsigned, Entry> table_;
};

} // namespace platform
