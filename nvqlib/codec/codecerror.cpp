/*
 * Turns libjpeg's fatal errors into a longjmp to the caller's recovery point instead of ending the
 * process, drops message text and counts warnings.
 */
#include "codecerror.h"

namespace nvq {

namespace {

void CodecErrorExit(j_common_ptr cinfo)
{
    // cinfo->err points at manager.pub, so this cast needs pub to stay the first member.
    auto* manager = reinterpret_cast<CodecErrorManager*>(cinfo->err);
    std::longjmp(manager->recovery, 1);
}

void CodecMessageSink(j_common_ptr) {}

void CodecEmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        ++cinfo->err->num_warnings;
}

} // namespace

jpeg_error_mgr* InitCodecErrorManager(CodecErrorManager& manager)
{
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = CodecErrorExit;
    manager.pub.output_message = CodecMessageSink;
    manager.pub.emit_message = CodecEmitMessage;
    return &manager.pub;
}

} // namespace nvq
