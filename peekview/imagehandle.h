#pragma once
// An open flat-interface image that is closed on every way out of the
// function holding it, unless the function closes it itself with Release.
#include "nvqlib/exports/nvqflat.h"

#include <utility>

class ImageHandle {
public:
    explicit ImageHandle(HNVQIMAGE image) : image_(image) {}
    ~ImageHandle()
    {
        if (image_)
            NVQ_CloseImage(image_);
    }
    ImageHandle(const ImageHandle&) = delete;
    ImageHandle& operator=(const ImageHandle&) = delete;

    HNVQIMAGE Get() const { return image_; }
    HNVQIMAGE Release() { return std::exchange(image_, nullptr); }

private:
    HNVQIMAGE image_;
};
