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

    // The tray's window on the default screen; 0 without a tray (or a display). Asked now and then
    // on the message thread: it also learns from the server whether the tray's window has gone.
    unsigned long owner();

    // How many trays have held the selection so far, as the looks through owner() saw them. A
    // tray started again soon after its end (a panel restart between two looks) can own it through
    // a window of the same id as before, since the server hands a new client the ids of one that
    // ended: the window's end, which the server tells, tells the two trays apart.
    unsigned long traysSeen() const noexcept { return trays; }

    // Gives an icon window the minimum size it is to be shown at. A tray takes the size from the
    // window's size hints at the moment it embeds it and never looks again; without a minimum there
    // it gives the icon one pixel's width.
    void setIconSize (unsigned long window, int size) const;

    // Whether a tray holds the window (it is no longer a child of the root window).
    bool isEmbedded (unsigned long window) const;

private:
    void* display = nullptr;
    unsigned long selection = 0;
    unsigned long watched = 0; // the owner whose end the server is to tell
    unsigned long trays = 0;
};
} // namespace plektra::tools::pkexec
