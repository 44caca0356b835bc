#pragma once
// A control: an object that a shared library makes on request (module.h) and
// that a container finds by class id or ProgID (loader.h) and drives by
// dispatch id through one Invoke. Everything a control offers goes through
// Invoke, so a container needs no header of the control itself.
#include "results.h"
#include "value.h"

#include <cstdint>
#include <span>
#include <string_view>

class QWidget;

namespace platform::control {

using DispId = int32_t;

// The dispatch id of the About box of every control.
inline constexpr DispId kDispIdAboutBox = -552;

enum class InvokeKind {
    Method, // call a method
    Get,    // read a property
    Put,    // write a property (one argument: the new value)
};

class Control {
public:
    // Counts the live objects of the library the control lives in, so that
    // DllCanUnloadNow can tell when the library is unused.
    Control();
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The dispatch id of a member name; names ignore case. kUnknownName when none.
    virtual HResult IdOfName(std::string_view name, DispId& id) const = 0;

    // Calls member `id`. Arguments come first to last (not reversed, as raw
    // automation passed them). `result` may be null when the caller wants no
    // answer. An unknown id, a kind the member lacks, or a wrong count or kind
    // of arguments answers a dispatch error (results.h) and does nothing.
    virtual HResult Invoke(DispId id, InvokeKind kind, std::span<Value> args, Value* result) = 0;

    // The control's drawing inside a container's window: a new widget that the
    // container owns, or null for controls that are invisible at run time.
    // Only controls that link Qt Widgets return one.
    virtual QWidget* CreateWindow(QWidget* parent) { return nullptr; }

    // The live Control objects of the calling library.
    static long LiveObjects();
};

} // namespace platform::control
