// The size hints a window leaves with the window manager right after the toolkit places it: the
// toolkit's own placement writes the place and size alone, and a maximise asked for before the next
// notice it reads made a window of fixed width as wide as the screen.
// Google Test first: the X headers' macros (None, Bool, Status) would rewrite its names.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include <dlfcn.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "common/widgets/CPKFixedSizeWindow.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "tests/support/IgnoreXErrors.h"
#include "tests/support/TestSupport.h"

namespace
{
struct Limits
{
    long flags = 0;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// WM_NORMAL_HINTS as the server holds them once the toolkit's requests so far have reached it.
Limits hintsOf (juce::Component& window)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto w = (Window) (juce::pointer_sized_uint) window.getWindowHandle();
    // The toolkit loads Xlib itself and offers no reader of these hints.
    auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    using Get = Status (*) (Display*, Window, XSizeHints*, long*);
    auto get = xlib != nullptr ? reinterpret_cast<Get> (dlsym (xlib, "XGetWMNormalHints")) : nullptr;
    Limits read;
    if (get == nullptr)
        return read;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSync (display, False);
    XSizeHints hints {};
    long supplied = 0;
    if (get (display, w, &hints, &supplied) != 0)
    {
        read.flags = hints.flags;
        read.minWidth = hints.min_width;
        read.minHeight = hints.min_height;
        read.maxWidth = hints.max_width;
        read.maxHeight = hints.max_height;
    }
    return read;
}

bool until (const std::function<bool()>& condition)
{
    return plektra::test::waitUntil (condition, plektra::test::waitSeconds,
                                     [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (10); });
}

// A window with a native title bar, a fixed size or the main window's shape (one width, a range of
// heights), its hints held, shown at 100, 120.
struct HintedWindow
{
    juce::DocumentWindow window { "hints", juce::Colours::black, juce::DocumentWindow::closeButton, false };
    std::unique_ptr<CPKFixedSizeHints> hints;

    explicit HintedWindow (CPKFixedSizeHints::Holds holds)
    {
        const bool resizable = holds == CPKFixedSizeHints::Holds::limits;
        window.setUsingNativeTitleBar (true);
        window.setResizable (resizable, false);
        if (resizable)
            window.setResizeLimits (420, 200, 420, 600);
        hints = std::make_unique<CPKFixedSizeHints> (window, holds);
        window.setBounds (100, 120, 420, 250);
        window.addToDesktop();
        window.setVisible (true);
    }
    ~HintedWindow()
    {
        hints.reset();
        window.removeFromDesktop();
    }
};
} // namespace

TEST (CPKFixedSizeHints, TheLimitsStandRightAfterEachPlacement)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ignoreXErrorsAsTheProgramDoes();
    struct Case
    {
        const char* what;
        CPKFixedSizeHints::Holds holds;
        Limits wanted;
    };
    const Case cases[] = {
        // A box: its size as it stands, whatever it was placed at.
        { "fixed size", CPKFixedSizeHints::Holds::size, { PMinSize | PMaxSize, 420, 250, 420, 250 } },
        // The main window's shape: one width, a range of heights.
        { "limits", CPKFixedSizeHints::Holds::limits, { PMinSize | PMaxSize, 420, 200, 420, 600 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HintedWindow shown (c.holds);
        auto& window = shown.window;
        ASSERT_TRUE (until ([&] { return window.isShowing(); }));
        // Placed again as a start, a put-back or a restore does: read before any notice of it.
        for (const auto place : { juce::Point<int> (30, 40), juce::Point<int> (200, 90) })
        {
            window.setTopLeftPosition (place);
            const auto read = hintsOf (window);
            EXPECT_EQ (read.flags & (PMinSize | PMaxSize), c.wanted.flags) << "at " << place.toString();
            EXPECT_EQ (read.minWidth, c.wanted.minWidth);
            EXPECT_EQ (read.maxWidth, c.wanted.maxWidth);
            EXPECT_EQ (read.minHeight, c.wanted.minHeight);
            EXPECT_EQ (read.maxHeight, c.wanted.maxHeight);
            // The place the toolkit gave stays with them, which a window manager reads as the window maps.
            EXPECT_NE (read.flags & USPosition, 0);
        }
    }
}

// The toolkit places the window afresh, hints and all, as it paints a window whose picture it had
// let go, and the paint itself can take a second on a slow machine: the limits are back before it
// (the program's look and feel makes the paint's graphics context) and after it (the window's own
// paint).
TEST (CPKFixedSizeHints, APaintGivesTheLimitsBackAtOnce)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ignoreXErrorsAsTheProgramDoes();
    CPKLookAndFeel look;
    const std::pair<const char*, std::function<void (CPKFixedSizeHints&)>> triggers[] = {
        { "the paint's graphics context",
          [&look] (CPKFixedSizeHints&) {
              juce::Image picture (juce::Image::ARGB, 16, 16, true);
              look.createGraphicsContext (picture, {}, juce::RectangleList<int> (picture.getBounds()));
          } },
        { "the window's paint", [] (CPKFixedSizeHints& hints) { hints.painted(); } },
    };
    for (const auto& [what, trigger] : triggers)
    {
        SCOPED_TRACE (what);
        HintedWindow shown (CPKFixedSizeHints::Holds::limits);
        auto& window = shown.window;
        ASSERT_TRUE (until ([&] { return window.isShowing(); }));
        ASSERT_TRUE (until ([&] { return (hintsOf (window).flags & PMaxSize) != 0; }));
        // The place and size alone, as the toolkit writes them.
        auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        using Set = void (*) (Display*, Window, XSizeHints*);
        auto set = xlib != nullptr ? reinterpret_cast<Set> (dlsym (xlib, "XSetWMNormalHints")) : nullptr;
        ASSERT_NE (set, nullptr);
        XSizeHints bare {};
        bare.flags = USPosition | USSize;
        bare.x = 100;
        bare.y = 120;
        bare.width = 420;
        bare.height = 250;
        set (juce::XWindowSystem::getInstance()->getDisplay(), (Window) (juce::pointer_sized_uint) window.getWindowHandle(), &bare);
        ASSERT_EQ (hintsOf (window).flags & PMaxSize, 0);
        trigger (*shown.hints);
        const auto read = hintsOf (window);
        EXPECT_EQ (read.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
        EXPECT_EQ (read.maxWidth, 420);
        EXPECT_EQ (read.maxHeight, 600);
        EXPECT_NE (read.flags & USPosition, 0);
    }
}
