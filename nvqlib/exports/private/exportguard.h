#pragma once
// Nothing thrown leaves a function the library exports with C linkage: its
// caller may not be C++ at all. The body closes and frees what it opened
// (owning objects, or the codec's pools); Guarded turns anything still thrown
// into the export's failure value.
namespace nvq {

template <typename Result, typename Body> Result Guarded(Result failure, Body body) noexcept
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

} // namespace nvq
