#pragma once

#include <functional>

// The alert import raises when it meets a program this version cannot use. The window is the GUI's:
// the application hands it in at start-up, and without it (tests, tools) nothing is shown.
struct CPKImportAlerts
{
    std::function<void()> incompatibleProgram;

    static CPKImportAlerts& get();

    void showIncompatibleProgram() const
    {
        if (incompatibleProgram)
            incompatibleProgram();
    }
};
