// Compiled without the shared precompiled header: the toolkit's X connection is declared only when
// its X headers are asked for before the toolkit's own header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "common/widgets/CPKFixedSizeWindow.h"

#include "platform/X11Windows.h"

namespace
{
// Every window whose hints are held, on the message thread.
std::vector<CPKFixedSizeHints*>& holders()
{
    static std::vector<CPKFixedSizeHints*> all;
    return all;
}

// Shorter than the toolkit's three seconds after which it lets an idle window's picture go.
constexpr juce::uint32 idleBeforeRedrawnMs = 2000;
} // namespace

CPKFixedSizeHints::CPKFixedSizeHints (juce::Component& w, Holds h) : window (w), holds (h)
{
    window.addComponentListener (this);
    holders().push_back (this);
}

CPKFixedSizeHints::~CPKFixedSizeHints()
{
    cancelPendingUpdate();
    window.removeComponentListener (this);
    auto& all = holders();
    all.erase (std::remove (all.begin(), all.end(), this), all.end());
}

void CPKFixedSizeHints::painted()
{
    lastPainted = juce::Time::getMillisecondCounter();
    write();
}

void CPKFixedSizeHints::aboutToPaint()
{
    const auto now = juce::Time::getMillisecondCounter();
    // A hidden window is not painted, and its hints are written again as it shows.
    for (auto* h : holders())
        if (h->window.isShowing() && (! h->lastPainted || now - *h->lastPainted >= idleBeforeRedrawnMs))
            h->write();
}

void CPKFixedSizeHints::write()
{
    auto* peer = window.getPeer();
    if (peer == nullptr || &peer->getComponent() != &window)
        return;
    const auto size = peer->getBounds();
    const double scale = peer->getPlatformScaleFactor();
    // The toolkit's own connection: its rewrite of the hints and this one arrive in the order made.
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto handle = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
    if (holds == Holds::limits)
    {
        auto* constrainer = peer->getConstrainer();
        if (constrainer == nullptr)
            return;
        // Reckoned as the toolkit reckons them when it reads a notice: the constrainer's limits
        // are the frame's, the hints the content's.
        const auto& known = peer->getFrameSizeIfPresent();
        const auto frame = known ? *known : juce::BorderSize<int>();
        const auto content = [scale] (int limit, int border) { return juce::jmax (1, juce::roundToInt (limit * scale) - border); };
        const int across = frame.getLeftAndRight(), down = frame.getTopAndBottom();
        plektra::platform::x11::limitSize (display, handle, content (constrainer->getMinimumWidth(), across),
                                           content (constrainer->getMinimumHeight(), down), content (constrainer->getMaximumWidth(), across),
                                           content (constrainer->getMaximumHeight(), down));
        return;
    }
    plektra::platform::x11::holdSize (display, handle, juce::roundToInt (size.getWidth() * scale), juce::roundToInt (size.getHeight() * scale));
    const int style = peer->getStyleFlags();
    plektra::platform::x11::offerNeitherResizeNorMaximise (display, handle, (style & juce::ComponentPeer::windowHasTitleBar) != 0,
                                                           (style & juce::ComponentPeer::windowHasCloseButton) != 0,
                                                           (style & juce::ComponentPeer::windowHasMinimiseButton) != 0);
}
