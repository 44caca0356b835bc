#pragma once
// The camera control: 60 methods by dispatch id, each handed to the one
// camera object. Results are the camera's codes (resultcodes.h); only a
// wrong call (unknown id, wrong count or kind of arguments, a missing or too
// small buffer) answers a dispatch error. Buffers travel with their sizes:
// texts are cut to them and always terminated.
#include "lensmateserialcamera.h"

#include "platform/control/control.h"
#include "platform/control/dispatch.h"

#include <span>

class CLensmateCtrl : public platform::control::Control {
public:
    // Talks to the simulated camera unless the container installed a camera kit.
    CLensmateCtrl();

    platform::control::HResult IdOfName(std::string_view name, platform::control::DispId& id) const override;
    platform::control::HResult Invoke(platform::control::DispId id, platform::control::InvokeKind kind,
                                      std::span<platform::control::Value> args,
                                      platform::control::Value* result) override;

    // The member names, dispatch id = position.
    static std::span<const platform::control::MemberName> Members();

private:
    platform::control::HResult Call(platform::control::DispId id, std::span<platform::control::Value> args,
                                    platform::control::Value& answer);

    LensmateSerialCamera camera_;
};
