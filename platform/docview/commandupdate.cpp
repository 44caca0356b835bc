/*
 * Runs the update handlers first; one that sets only check or text still leaves enabling to the
 * Probe.
 */
#include "commandupdate.h"

#include "commandtarget.h"

namespace platform {

void CommandUpdate::DoUpdate(CommandTarget& target)
{
    target.OnCmdMsg(id_, CommandPhase::Update, this);
    if (!enableChanged_)
        enabled_ = target.OnCmdMsg(id_, CommandPhase::Probe, nullptr);
}

} // namespace platform
