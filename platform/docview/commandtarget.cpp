/*
 * Holds the handlers a target registers by command id and answers each phase from them. The base
 * OnCmdMsg stops at this table; overrides extend the chain.
 */
#include "commandtarget.h"

namespace platform {

// Registering an id again replaces its command handler and keeps its update handler.
void CommandTarget::OnCommand(unsigned id, std::function<void()> handler) { table_[id].command = std::move(handler); }

void CommandTarget::OnUpdateCommand(unsigned id, std::function<void(CommandUpdate&)> handler)
{
    table_[id].update = std::move(handler);
}

bool CommandTarget::HandleOwn(unsigned id, CommandPhase phase, CommandUpdate* update)
{
    auto it = table_.find(id);
    // A plain find adds no empty entries for ids that merely pass through.
    if (it == table_.end())
        return false;
    switch (phase) {
    case CommandPhase::Execute:
        if (!it->second.command)
            return false;
        it->second.command();
        return true;
    case CommandPhase::Update:
        if (!it->second.update || !update)
            return false;
        it->second.update(*update);
        return true;
    case CommandPhase::Probe:
        return static_cast<bool>(it->second.command);
    }
    return false;
}

bool CommandTarget::OnCmdMsg(unsigned id, CommandPhase phase, CommandUpdate* update)
{
    return HandleOwn(id, phase, update);
}

} // namespace platform
