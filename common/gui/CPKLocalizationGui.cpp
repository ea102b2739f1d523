/*
 * Looks texts up in the string table and puts them onto controls by their concrete type. All three
 * public functions share one lookup, which gives an empty text when no table exists. They differ
 * in what an empty result does: hints and captions are overwritten with it, while a tab keeps the
 * name it had.
 */
#include "common/gui/CPKLocalizationGui.h"

#include "common/app/CPKTextHelpers.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKToggleButton.h"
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
    // The first kind that matches takes the text, even an empty one (that clears the hint); each
    // kind's own setter decides whether "##" becomes a line break.
    const auto text = localisedText (key);
    // A null component fails every cast, so it passes through here without effect.
    if (auto* button = dynamic_cast<CPKTextButton*> (component))
        button->setHintText (text);
    else if (auto* knob = dynamic_cast<CPKKnob*> (component))
        knob->setHintText (text);
    else if (auto* slider = dynamic_cast<CPKSlider*> (component))
        slider->setHintText (text);
    else if (auto* toggle = dynamic_cast<CPKToggleButton*> (component))
        toggle->setHintText (text);
    else if (auto* label = dynamic_cast<CPKLabel*> (component))
        label->setHintText (text);
}

void localizeComponentText (juce::Component* component)
{
    if (component == nullptr || component->getName().isEmpty())
        return;
    // The name is only read, so a repeated call looks up the same key again.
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
        // The translation replaces the key as the tab's name, so a later call looks up the
        // translated text instead.
        if (text.isNotEmpty())
            tabs->setTabName (i, text);
    }
}
