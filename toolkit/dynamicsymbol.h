// SPDX-License-Identifier: GPL-3.0-or-later
// A function of a library opened at run time (libcups at the first print, the libxcb that
// Qt's X11 platform has loaded), looked up by name into a pointer of its own type.
#pragma once

#include <dlfcn.h>

// Sets `function` to the symbol `name` of `library`; false, and null, where it has none.
template <class F> bool ResolveSymbol(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}
