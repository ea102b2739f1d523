#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Tells the window manager that a window keeps its size: equal least and greatest sizes in its size
// hints, so that no maximise button and no resizing are offered. JUCE 7 writes such limits for a
// window that is not resizable and at once overwrites them with the place and size alone, each time
// it places the native window: on every move and resize, and as it paints a window whose picture it
// had let go (the first paint, and any after a few idle seconds). The hints are written again after
// each of those. A member of the window, which calls `painted` from its paint. [message]
class CPKFixedSizeHints : private juce::ComponentListener, private juce::AsyncUpdater
{
public:
    explicit CPKFixedSizeHints (juce::Component& window);
    ~CPKFixedSizeHints() override;

    void painted() { triggerAsyncUpdate(); }

private:
    void write();
    void handleAsyncUpdate() override { write(); }
    void componentMovedOrResized (juce::Component&, bool, bool) override { write(); }
    void componentVisibilityChanged (juce::Component&) override { write(); }
    // Told while a native window is replaced, before the new one exists.
    void componentParentHierarchyChanged (juce::Component&) override { triggerAsyncUpdate(); }

    juce::Component& window;
};
