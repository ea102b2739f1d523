#pragma once

// Real input and what the X server shows, for tests that drive components on a display of their own
// (OwnXServer): the pointer, the wheel and the keys through xdotool, the screen through ImageMagick.

#include "tests/support/TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace plektra::test
{
// Turns of the message loop until the condition holds or the deadline passes.
inline bool settleUntil (const std::function<bool()>& condition, int seconds = waitSeconds)
{
    return waitUntil (condition, seconds, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (10); });
}

// The same, waking the window manager meanwhile when one runs (see RunningWindowManager::waitUntil).
inline bool settleUntil (const std::function<bool()>& condition, const RunningWindowManager* windowManager, int seconds = waitSeconds)
{
    if (windowManager == nullptr)
        return settleUntil (condition, seconds);
    return windowManager->waitUntil (condition, seconds, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (10); });
}

inline void settle (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// xdotool's wait for the move never ends when the pointer is already there: move it once per place.
inline void pointerTo (juce::Point<int> screen)
{
    runXInput ({ "xdotool", "mousemove", "--sync", std::to_string (screen.x), std::to_string (screen.y) });
}

// X buttons: 1 left, 3 right, 4 wheel up, 5 wheel down.
inline void pressButton (int button, int times = 1)
{
    runXInput ({ "xdotool", "click", "--repeat", std::to_string (times), "--delay", "60", std::to_string (button) });
}

// The X window of the component's peer (the window it lies in), as xdotool names it; empty when it
// is on no desktop.
inline std::string windowOf (const juce::Component& c)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return {};
    return std::to_string ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());
}

// How this process's own windows wait for the focus: with turns of the message loop.
inline KeyPressing turningTheLoop()
{
    return { .between = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); } };
}

// Presses keys through the X server once the window `target` lies in has the input focus (see
// pressKeys); whether it had it.
inline bool pressKeys (const juce::Component& target, const std::vector<std::string>& keys)
{
    return pressKeys (windowOf (target), keys, turningTheLoop());
}

inline bool pressKey (const juce::Component& target, const std::string& key) { return pressKeys (target, { key }); }

// Types `text` through the X server once the window `target` lies in has the input focus; whether it
// had it.
inline bool typeText (const juce::Component& target, const std::string& text)
{
    if (! focusWindow (windowOf (target), turningTheLoop()))
        return false;
    runXInput ({ "xdotool", "type", "--delay", "40", text });
    return true;
}

// Presses keys once any window of this process has the focus, which it keeps (a menu takes its keys
// through the window it opened from); whether one had it.
inline bool pressKeysInFocus (const std::vector<std::string>& keys)
{
    return pressKeysInFocus (::getpid(), keys, turningTheLoop());
}

// What the screen shows in an area, read back from a screenshot of the root window; the file stays
// in the build tree's artefacts for a look after a failure.
inline juce::Image screenArea (juce::Rectangle<int> area, const std::string& name)
{
    const auto folder = binaryDir() / "artefacts" / "screen";
    std::filesystem::create_directories (folder);
    const auto path = folder / name;
    std::filesystem::remove (path);
    const auto geometry = std::to_string (area.getWidth()) + "x" + std::to_string (area.getHeight()) + "+" + std::to_string (area.getX())
                          + "+" + std::to_string (area.getY());
    if (runProgram ({ "import", "-window", "root", "-crop", geometry, "+repage", path.string() }) != 0)
        return {};
    return juce::ImageFileFormat::loadFrom (juce::File (juce::String (path.string())));
}

// Whether two images show the same pixels, each channel within `levels` of the other's.
inline bool samePixels (const juce::Image& a, const juce::Image& b, int levels = 0)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) > levels || std::abs (p.getGreen() - q.getGreen()) > levels
                || std::abs (p.getBlue() - q.getBlue()) > levels || std::abs (p.getAlpha() - q.getAlpha()) > levels)
                return false;
        }
    return true;
}

// A picture can come out a level apart in a few pixels from one repaint to the next: the renderer
// rounds them after the area each repaint covers. The same rows drawn by different repaints agree
// within this.
constexpr int repaintRoundingLevels = 2;
} // namespace plektra::test
