#pragma once

#include "common/debug/CPKDebugStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKDebugLink;

// The developer window's first page: a title and a fixed version line. A hint and a
// change-list link sit above the page's top edge, where the page clips them away.
class CPKDebugInfoPane : public juce::Component
{
public:
    // A fixed line, whatever version the build carries.
    static juce::String versionText();

    CPKDebugInfoPane();
    ~CPKDebugInfoPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label* getTitleLabel() const noexcept { return titleLabel.get(); }
    juce::Label* getHintLabel() const noexcept { return hintLabel.get(); }
    CPKDebugLink* getChangelistLink() const noexcept { return changelistLink.get(); }
    juce::Label* getVersionLabel() const noexcept { return versionLabel.get(); }

private:
    CPKDebugLookScope lookScope { *this };
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> hintLabel;
    std::unique_ptr<CPKDebugLink> changelistLink;
    std::unique_ptr<juce::Label> versionLabel;
};
