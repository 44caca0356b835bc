#pragma once
// For a test that wraps a C library function with a definition of its own (of
// the same name, in the test program): the definition it wraps, to call on.
#include <dlfcn.h>

namespace zvtest {

template <typename F>
F NextDefinition(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace zvtest
