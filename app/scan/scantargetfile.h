#pragma once
// The file a scanner source is asked to write a picture to: its full path.
#include "framework/text/gqstring.h"

class GQFileSpec {
public:
    explicit GQFileSpec(const GQString& path) : path_(path) {}
    virtual ~GQFileSpec() = default;
    // The path's text; null when it has none.
    const char* GetPath() const { return path_.IsEmpty() ? nullptr : path_.CStr(); }

private:
    GQString path_;
};
