#include "gqxzoomconfig.h"

#include "memory.h"

#include <algorithm>

namespace {
GQXZoomConfig* instance = nullptr;
}

GQXZoomConfig::GQXZoomConfig() { instance = this; }

GQXZoomConfig::~GQXZoomConfig()
{
    platform::Release(steps_);
    if (instance == this)
        instance = nullptr;
}

GQXZoomConfig* GQXZoomConfig::GetInstance() { return instance; }

int GQXZoomConfig::SetSteps(const GQXZoomStep* steps, int count)
{
    if (!steps || count < 1)
        return 1;
    auto* copy = static_cast<GQXZoomStep*>(platform::Allocate(sizeof(GQXZoomStep) * std::size_t(count)));
    if (!copy)
        return 3;
    std::copy(steps, steps + count, copy);
    platform::Release(steps_);
    steps_ = copy;
    count_ = count;
    return 0;
}
