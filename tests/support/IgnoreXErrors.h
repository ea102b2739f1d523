#pragma once

// The program lets Xlib errors pass (JUCE installs its handler only in a standalone application);
// a test process would otherwise end at the first request a server without window manager refuses.

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

inline void ignoreXErrorsAsTheProgramDoes()
{
    juce::Desktop::getInstance();
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
    }
}
