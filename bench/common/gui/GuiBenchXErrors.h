#pragma once

// Xlib errors let pass as the program does (a server without window manager refuses some requests).

#include <dlfcn.h>

namespace guibench
{
inline void letXErrorsPass()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<int (* (*) (int (*) (void*, void*))) (void*, void*)> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}
} // namespace guibench
