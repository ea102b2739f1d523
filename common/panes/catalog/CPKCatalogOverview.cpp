/*
 * Shows the description of the model currently chosen in a catalog, in a text editor that cannot
 * be edited. rebuildTexts fetches the descriptions from the effect manager into texts, one entry
 * per model or per combination, and resized picks the entry for the engine's current model.
 * Calling resized is therefore enough after a change of model, while another pane or module needs
 * rebuildTexts. The owner pane must be a CPKCatalogBasePane, otherwise no text is built or chosen.
 */
#include "common/panes/catalog/CPKCatalogOverview.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/catalog/CPKCatalogBasePane.h"
#include "common/widgets/CPKFontManager.h"

CPKCatalogOverview::CPKCatalogOverview() : effectManager (CPKEffectManager::instance())
{
    setName ("CatalogOverview");
    textEditor = std::make_unique<juce::TextEditor> ("TextEditor");
    addAndMakeVisible (*textEditor);
    textEditor->setMultiLine (true, true);
    textEditor->setReturnKeyStartsNewLine (false);
    textEditor->setReadOnly (true);
    textEditor->setScrollbarsShown (true);
    textEditor->setCaretVisible (false);
    textEditor->setPopupMenuEnabled (false);

    const juce::Colour clear (0x00000000u);
    textEditor->setColour (juce::TextEditor::textColourId, juce::Colour (textColour));
    textEditor->setColour (juce::TextEditor::backgroundColourId, clear);
    textEditor->setColour (juce::TextEditor::highlightColourId, clear);
    textEditor->setColour (juce::TextEditor::shadowColourId, clear);
    textEditor->setColour (juce::CaretComponent::caretColourId, clear);
    textEditor->setText ({}, false);
    // A selection cannot be seen.
    textEditor->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (textColour));
    textEditor->setColour (juce::TextEditor::outlineColourId, clear);
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, clear);

    if (auto* fonts = CPKFontManager::instance())
        textEditor->setFont (fonts->getFont (25));
    textEditor->setScrollBarThickness (10);
    setWantsKeyboardFocus (false);
    // ownerPane is still null here, so this call returns early; the texts come from a later
    // rebuildTexts, after setOwnerPane.
    rebuildTexts (true);
    // setSize leads to resized, which uses textEditor, so the editor has to exist by now.
    setSize (206, 400);
}

CPKCatalogOverview::~CPKCatalogOverview() { textEditor.reset(); }

void CPKCatalogOverview::rebuildTexts (bool showNow)
{
    auto* pane = dynamic_cast<CPKCatalogBasePane*> (ownerPane);
    if (pane == nullptr || effectManager == nullptr)
        return;
    // Cleared before the module check, so a pane without modules does not keep the texts of an
    // earlier build.
    texts.clear();
    const auto modules = pane->getModules();
    if (modules.empty())
        return;
    const int m0 = modules[0];
    auto description = [this] (int module, int model) {
        juce::String text;
        effectManager->getModelCatalogOverviewText (text, module, model, false);
        return withLineBreaks (text);
    };
    auto name = [this] (int module, int model) {
        juce::String text;
        effectManager->getModelName (text, module, model, false);
        return text.toUpperCase();
    };
    // Kind 4 pairs an amp with a cabinet, so an entry's index is the combination number, 0 to 19,
    // and not a model. The amp's module must come first in the pane's list; with a single module
    // the plain branch is taken.
    if (pane->getCatalogKind() == 4 && modules.size() > 1)
    {
        const int m1 = modules[1];
        for (int c = 0; c < 20; ++c)
        {
            int amp = 0, cabinet = 0;
            effectManager->getCombiModels (c, amp, cabinet);
            texts.push_back ("[AMP : " + name (m0, amp) + "]\n" + description (m0, amp) + "\n\n" + "[CAB : "
                             + name (m1, cabinet) + "]\n" + description (m1, cabinet));
        }
    }
    else
    {
        for (int i = 0; i < effectManager->getModelCount (m0); ++i)
            texts.push_back (description (m0, i));
    }
    if (showNow)
        resized();
}

void CPKCatalogOverview::resized()
{
    auto* pane = dynamic_cast<CPKCatalogBasePane*> (ownerPane);
    if (pane != nullptr && effectManager != nullptr && ! texts.empty())
    {
        const auto& modules = pane->getModules();
        // A negative answer from findCombi becomes 0, so a pair it does not know shows the text of
        // combination 0.
        int n = 0;
        if (pane->getCatalogKind() == 4 && modules.size() > 1)
            n = juce::jmax (0, effectManager->findCombi (effectManager->getCurrentModel (modules[0]),
                                                         effectManager->getCurrentModel (modules[1])));
        else if (! modules.empty())
            n = effectManager->getCurrentModel (modules[0]);
        // The engine never reports a model outside the module's list; should it, the text stays.
        if (n >= 0 && n < (int) texts.size() && textEditor->getText() != texts[(size_t) n])
            textEditor->setText (texts[(size_t) n], false);
    }
    textEditor->setBounds (getLocalBounds());
}
