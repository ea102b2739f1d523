#pragma once

// The desktop's tray of the older kind (the window that owns the system tray selection, which embeds
// icon windows) as this program sees it, through a display connection of its own: the toolkit's
// icon asks for a place only once, when it is made, so the program has to notice a tray that comes
// (or comes again) later, and has to size its window before asking.

namespace plektra::tools::pkexec
{
class SystemTrayHost
{
public:
    SystemTrayHost();
    ~SystemTrayHost();
    SystemTrayHost (const SystemTrayHost&) = delete;
    SystemTrayHost& operator= (const SystemTrayHost&) = delete;

    // The tray's window on the default screen; 0 without a tray (or a display).
    unsigned long owner() const;

    // Gives an icon window the minimum size it is to be shown at. A tray takes the size from the
    // window's size hints at the moment it embeds it and never looks again; without a minimum there
    // it gives the icon one pixel's width.
    void setIconSize (unsigned long window, int size) const;

    // Whether a tray holds the window (it is no longer a child of the root window).
    bool isEmbedded (unsigned long window) const;

private:
    void* display = nullptr;
    unsigned long selection = 0;
};
} // namespace plektra::tools::pkexec
