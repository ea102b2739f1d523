#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The tray icon as desktops of today take it: an item object on the user's session bus that the
// desktop's watcher is told about, with its menu as a menu object beside it. All bus work runs on
// the item's own thread, which never waits on anything but its socket and its wake-up, so the
// message thread is never held up by a slow or missing bus, and a quit ends it at any time.
namespace plektra::tools::pkexec
{
// The picture as tray hosts read an item's pixmap: per pixel alpha, red, green, blue, each a byte,
// most significant first, colours not multiplied by alpha.
std::vector<std::uint8_t> toArgb32NetworkOrder (const juce::Image& image);

// The session bus as the desktop announces it; empty when there is none.
std::string sessionBusAddress();

class StatusNotifierItem
{
public:
    enum class Event
    {
        shown,       // the watcher took the item: the desktop shows it
        notShown,    // no watcher answered, or it went away: another icon has to stand in
        activate,    // the icon's primary action (a double click on most desktops)
        contextMenu, // a desktop without menu support asks for the menu at (x, y)
        about,
        quit
    };

    struct Texts
    {
        std::string id, title, about, quit;
    };

    // [item thread] Told of each event; shown and notShown only when that changes.
    using Listener = std::function<void (Event, int x, int y)>;

    // Starts at once on `busAddress` (an empty one: notShown straight away).
    StatusNotifierItem (std::string busAddress, Texts texts, Listener listener);
    // Ends the item's thread whatever it waits for; the listener is not called afterwards.
    ~StatusNotifierItem();

    // [any] The picture and tooltip the desktop shows; a change is announced to it.
    void setIcon (const juce::Image& image, const std::string& tooltip);

    // The item's object paths; the menu's is the one its Menu property names.
    static constexpr const char* itemPath = "/StatusNotifierItem";
    static constexpr const char* menuPath = "/MenuBar";

    // What the item's thread does; the class above only hands over to it.
    struct Connection;

private:
    void run();
    void wake();

    const std::string address;
    const Texts texts;
    const Listener listener;

    std::mutex lock; // guards the picture and tooltip and their change marks
    struct Picture
    {
        int width = 0, height = 0;
        std::vector<std::uint8_t> argb;
        std::string tooltip;
        bool iconChanged = false, tooltipChanged = false;
    } picture;

    std::atomic<bool> stopping{false};
    int wakeFd = -1;
    std::thread thread;
};
} // namespace plektra::tools::pkexec
