#include "common/gui/CPKLocalizationGui.h"

#include "common/app/CPKTextHelpers.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
juce::String localisedText (const juce::String& key)
{
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->getString (key) : juce::String();
}
} // namespace

void setLocalizedControlText (juce::Component* component, const juce::String& key)
{
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (component))
        client->setTooltip (replaceLineBreakMarkers (localisedText (key)));
}

void localizeComponentText (juce::Component* component)
{
    if (component == nullptr || component->getName().isEmpty())
        return;
    const auto text = localisedText (component->getName());
    if (auto* button = dynamic_cast<juce::Button*> (component))
        button->setButtonText (text);
    else if (auto* label = dynamic_cast<juce::Label*> (component))
        label->setText (text, juce::dontSendNotification);
}

void localizeTabNames (juce::TabbedComponent* tabs)
{
    if (tabs == nullptr)
        return;
    const auto names = tabs->getTabNames();
    for (int i = 0; i < names.size(); ++i)
    {
        const auto text = localisedText (names[i]);
        if (text.isNotEmpty())
            tabs->setTabName (i, text);
    }
}
