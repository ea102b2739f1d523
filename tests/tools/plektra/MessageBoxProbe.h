#pragma once

// The companion programs' message boxes as a user meets them on a display of the test's own: found
// by their caption, checked for what is drawn, and answered with the keyboard.
#include "tests/common/gui/ScreenInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace plektra::test::messagebox
{
// The id of the first visible window of that exact name, "" after the generous wait; `other`, when
// given, is a window id that does not count (a box that was answered and may not be gone yet).
inline std::string visibleWindow (const std::string& name, const std::string& other = {})
{
    std::string id;
    waitUntil ([&] {
        std::string out;
        runProgram ({ "xdotool", "search", "--onlyvisible", "--name", "^" + name + "$" }, &out);
        id.clear();
        for (const auto& line : juce::StringArray::fromLines (juce::String (out)))
            if (line.isNotEmpty() && line.toStdString() != other)
            {
                id = line.toStdString();
                break;
            }
        return ! id.empty();
    });
    return id;
}

inline juce::Rectangle<int> geometry (const std::string& window)
{
    std::string out;
    runProgram ({ "xdotool", "getwindowgeometry", "--shell", window }, &out);
    const juce::String text (out);
    auto value = [&] (const char* key) { return text.fromFirstOccurrenceOf (key, false, false).getIntValue(); };
    return { value ("X="), value ("Y="), value ("WIDTH="), value ("HEIGHT=") };
}

// Drawn: the box's face over most of its area (an undrawn window shows the root's black) and its
// text in light strokes on it.
inline bool drawnWithText (const juce::Image& image)
{
    int face = 0, text = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            face += c.getARGB() != 0xff000000 ? 1 : 0;
            text += c.getPerceivedBrightness() > 0.7f ? 1 : 0;
        }
    return face > image.getWidth() * image.getHeight() / 2 && text > 50;
}

// Presses Return in the window, which answers a box's only button, once the window has the focus;
// whether it had it.
inline bool answer (const std::string& window)
{
    return pressKeys (window, { "Return" });
}
} // namespace plektra::test::messagebox
