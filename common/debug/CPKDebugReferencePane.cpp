/*
 * Builds a fixed page of links and labels, each link made with an address or with an action of its
 * own. The constructor makes the eight children and sets the size last, since resized() uses them
 * all unchecked. The documentation link goes through the replaceable folderOpener() when clicked,
 * while its folder is settled when the page is built.
 */
#include "common/debug/CPKDebugReferencePane.h"

#include "common/debug/CPKDebugStyle.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/Processes.h"

using namespace CPKDebugStyle;

const char* const CPKDebugReferencePane::juceApiAddress = "https://docs.juce.com/master/index.html";
const char* const CPKDebugReferencePane::juceForumAddress = "https://forum.juce.com/";

juce::String CPKDebugReferencePane::brandSiteAddress()
{
    // Without a resource instance the address is empty, and the brand link is still made.
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->getString ("URL_ALDORSITE") : juce::String();
}

juce::File CPKDebugReferencePane::documentationFolder()
{
    return juce::File (getManualsFolder());
}

std::function<bool (const juce::File&)>& CPKDebugReferencePane::folderOpener()
{
    // One opener serves the whole program and is made on the first call. Callers get a reference,
    // so assigning to it also changes what pages already built will use.
    static std::function<bool (const juce::File&)> opener = [] (const juce::File& folder) {
        return plektra::platform::processes::openFolder (folder);
    };
    return opener;
}

CPKDebugReferencePane::CPKDebugReferencePane() : juce::Component ("DebugReferencePane")
{
    // The wiki of the original lived on a private-network server; the installed manuals stand in.
    const auto docs = documentationFolder();
    adopt (*this, apiLink, std::make_unique<CPKDebugLink> ("JUCE API", juceApiAddress));
    // The folder is captured by value because a click comes after the constructor has ended. The
    // opener is fetched at the click, and an empty one makes the click do nothing.
    adopt (*this, wikiLink, std::make_unique<CPKDebugLink> ("Plektra WIKI", docs.getFullPathName(), [docs] {
               if (auto& open = folderOpener())
                   open (docs);
           }));
    adopt (*this, forumLink, std::make_unique<CPKDebugLink> ("JUCE FORUM", juceForumAddress));
    adopt (*this, brandLink, std::make_unique<CPKDebugLink> (" ALDOR UK", brandSiteAddress()));
    adopt (*this, titleLabel, makeLabel ("LabelPlaybaskBuffer", "LINK", 18.0f, true));
    adopt (*this, hintLabel, makeLabel ("new label", "Click the next link if you want to know a change of Plektra.", 15.0f));
    adopt (*this, captionLabel, makeLabel ("new label", "for development", 15.0f));
    adopt (*this, changelistLink, std::make_unique<CPKDebugLink> ("Changelist", juceApiAddress));
    setSize (450, 350);
}

CPKDebugReferencePane::~CPKDebugReferencePane()
{
    apiLink.reset();
    wikiLink.reset();
    forumLink.reset();
    brandLink.reset();
    titleLabel.reset();
    hintLabel.reset();
    captionLabel.reset();
    changelistLink.reset();
}

CPKDebugLink* CPKDebugReferencePane::getLink (int member) const noexcept
{
    // Numbers follow the member order from 1, so 5 to 7 are the labels and give null.
    switch (member)
    {
        case 1: return apiLink.get();
        case 2: return wikiLink.get();
        case 3: return forumLink.get();
        case 4: return brandLink.get();
        case 8: return changelistLink.get();
        default: return nullptr;
    }
}

void CPKDebugReferencePane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (0x1a000000));
    // At a height of 350 the panel is 350 * 0.8857, about 310, so it ends at y 340, ten pixels
    // above the bottom.
    g.fillRoundedRectangle (10.0f, 30.0f, (float) proportionOfWidth (0.95f), (float) proportionOfHeight (0.8857f), 10.0f);
}

void CPKDebugReferencePane::resized()
{
    apiLink->setBounds (30, 140, 50, 18);
    wikiLink->setBounds (260, 140, 75, 18);
    forumLink->setBounds (100, 140, 70, 18);
    brandLink->setBounds (195, 140, 45, 18);
    titleLabel->setBounds (5, 5, proportionOfWidth (0.2222f), 25);
    // Ends at y -75 + 24 = -51, above the page, so it is clipped from view; changelistLink, which
    // ends at -32, is too.
    hintLabel->setBounds (10, -75, 395, 24);
    captionLabel->setBounds (25, 115, 150, 24);
    changelistLink->setBounds (15, -50, 65, 18);
}
