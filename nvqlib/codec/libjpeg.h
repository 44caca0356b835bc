#pragma once
// The JPEG library's interface; its header needs these declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>
