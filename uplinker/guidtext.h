#pragma once
// A new GUID in the registry's text form: braces around 32 upper-case
// hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by '-' (38
// characters). A random (version 4) GUID; empty when no randomness is to be had.
#include <string>

std::string NewGuidText();
