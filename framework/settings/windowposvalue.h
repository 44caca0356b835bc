#pragma once
// The stored form of the main window's placement, "Settings"/"WindowPos":
// twelve numbers "%u %u %u %u %d %d %d %d %d %d %d %d": screen width and
// height when saved, flags, show command, minimised x y, maximised x y, and
// the normal rectangle's left, top, right, bottom.
#include "platform/ui/windowplacement.h"

#include <QSize>

#include <string>

std::string FormatWindowPos(QSize screen, const platform::WindowPlacement& placement);
// False unless all twelve numbers are there.
bool ParseWindowPos(const std::string& value, QSize& screen, platform::WindowPlacement& placement);
