#pragma once

#include "common/debug/CPKDebugStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CPKDebugLink;

// The developer window's page of links: the toolkit's class reference and forum, the brand's site
// and the installed documentation, under "for development".
class CPKDebugReferencePane : public juce::Component
{
public:
    static const char* const juceApiAddress;
    static const char* const juceForumAddress;

    CPKDebugReferencePane();
    ~CPKDebugReferencePane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The brand's site, the same address as the Help menu's link to it.
    static juce::String brandSiteAddress();
    // The installed documentation, which "Plektra WIKI" opens in the file manager.
    static juce::File documentationFolder();
    // How a folder is opened; tests put their own in.
    static std::function<bool (const juce::File&)>& folderOpener();

    CPKDebugLink* getLink (int member) const noexcept;
    juce::Label* getTitleLabel() const noexcept { return titleLabel.get(); }
    juce::Label* getHintLabel() const noexcept { return hintLabel.get(); }
    juce::Label* getCaptionLabel() const noexcept { return captionLabel.get(); }

private:
    CPKDebugLookScope lookScope { *this };
    std::unique_ptr<CPKDebugLink> apiLink;
    std::unique_ptr<CPKDebugLink> wikiLink;
    std::unique_ptr<CPKDebugLink> forumLink;
    std::unique_ptr<CPKDebugLink> brandLink;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> hintLabel;
    std::unique_ptr<juce::Label> captionLabel;
    std::unique_ptr<CPKDebugLink> changelistLink;
};
