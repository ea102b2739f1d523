#pragma once

#include "common/gui/CPKCommandManager.h"
#include "marlow_juce/common/CMBXResource.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Ends a pane shown on a modal cover (CPKModalBasePane over the main pane) whatever way it goes:
// closing deletes the cover after the present call has returned, never inside a click or key
// handler of the pane; and when the main pane goes first (shutdown) the cover is deleted with it,
// so the pane's destructor still gives back what it took (commands, floating windows, audio).
class CPKModalCoverGuard : private juce::ComponentListener
{
public:
    CPKModalCoverGuard() = default;
    ~CPKModalCoverGuard() override { stopWatching(); }

    // The cover that holds the pane; watches the component the cover lies on.
    void setCover (juce::Component* newCover)
    {
        stopWatching();
        cover = newCover;
        parent = newCover != nullptr ? newCover->getParentComponent() : nullptr;
        if (parent != nullptr)
            parent->addComponentListener (this);
    }
    juce::Component* getCover() const noexcept { return cover.getComponent(); }
    bool isClosing() const noexcept { return closing; }

    // [message] Deletes the cover, and with it the pane, from the message loop; false when there
    // is no cover or a close is already on its way.
    bool closeLater()
    {
        if (cover == nullptr || closing)
            return false;
        closing = true;
        juce::Component::SafePointer<juce::Component> target (cover);
        juce::MessageManager::callAsync ([target] { delete target.getComponent(); });
        return true;
    }

private:
    void stopWatching()
    {
        if (parent != nullptr)
            parent->removeComponentListener (this);
        parent = nullptr;
    }
    void componentBeingDeleted (juce::Component&) override
    {
        stopWatching();
        closing = true;
        // Deleting the cover deletes the pane that owns this guard: nothing of it is touched after.
        delete cover.getComponent();
    }

    juce::Component::SafePointer<juce::Component> cover, parent;
    bool closing = false;
};

// What the covered panes share besides the guard.
namespace CPKCoveredPane
{
// A skin picture of the program's resources; a null image when it is missing.
inline juce::Image loadPicture (const char* name)
{
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->loadImage (name, "png") : juce::Image();
}

// Every menu command and shortcut on or off, the menus told at once.
inline void setCommandsEnabled (bool enabled)
{
    if (auto* commands = CPKCommandManager::instance())
    {
        commands->commandsEnabled = enabled;
        commands->commandStatusChanged();
    }
}
} // namespace CPKCoveredPane
