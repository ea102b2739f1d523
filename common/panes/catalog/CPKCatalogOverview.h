#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CPKEffectManager;

// The "OVERVIEW" box of a catalog: a read-only scrolling text of the current model's description
// (of the current amp and cabinet in the combination catalog), prepared once per model.
class CPKCatalogOverview : public juce::Component
{
public:
    static constexpr juce::uint32 textColour = 0xFFB79339;

    CPKCatalogOverview();
    ~CPKCatalogOverview() override;

    void setOwnerPane (juce::Component* pane) noexcept { ownerPane = pane; }
    void rebuildTexts (bool showNow);
    const std::vector<juce::String>& getTexts() const noexcept { return texts; }
    juce::TextEditor& getTextEditor() const noexcept { return *textEditor; }

    // The description text as shown: each "##" a line break.
    static juce::String withLineBreaks (const juce::String& text) { return text.replace ("##", "\n"); }

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    CPKEffectManager* effectManager;
    juce::Component* ownerPane = nullptr;
    std::vector<juce::String> texts;
    std::unique_ptr<juce::TextEditor> textEditor;
};
