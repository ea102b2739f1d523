#include "common/debug/CPKDebugCalyxPane.h"

#include "common/debug/CPKDebugStyle.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKDialogService.h"
#include "platform/SafeFile.h"

using namespace CPKDebugStyle;

namespace
{
struct ModelChangeMessage : juce::Message
{
    ModelChangeMessage (int id, void* target) : messageId (id), pointer (target) {}
    int messageId;
    void* pointer;
};

std::unique_ptr<juce::Label> calyxLabel (const char* text, float height, juce::Justification justification)
{
    auto label = makeLabel ("new label", text, height);
    label->setJustificationType (justification);
    return label;
}
} // namespace

CPKDebugCalyxPane::CPKDebugCalyxPane() : juce::Component ("DebugCalyxPane")
{
    engine = CPKEffectManager::instance();
    const auto left = juce::Justification::centredLeft;
    adopt (*this, instructionsGroup, std::make_unique<juce::GroupComponent> ("new group", juce::String()));
    adopt (*this, titleLabel, calyxLabel ("Voicing for Calyx\n", 24.1f, left));
    auto& loadNow = adopt (*this, loadButton, std::make_unique<juce::TextButton> ("new button"));
    loadNow.setButtonText ("Load");
    loadNow.setConnectedEdges (juce::Button::ConnectedOnRight);
    loadNow.addListener (this);
    auto& saveNow = adopt (*this, saveButton, std::make_unique<juce::TextButton> ("new button"));
    saveNow.setButtonText ("Save");
    saveNow.setConnectedEdges (juce::Button::ConnectedOnLeft);
    saveNow.addListener (this);
    adopt (*this, reverbNameLabel, calyxLabel ("Reverb Name : ", 15.0f, juce::Justification::centredRight));
    dressTextEditor (adopt (*this, reverbNameEditor, std::make_unique<juce::TextEditor> ("new text editor")));
    adopt (*this, parameterNameLabel, calyxLabel ("Parameter Name", 15.0f, left));
    adopt (*this, hdRoomNoteLabel, calyxLabel ("NOTE: This window works, only when HD-Room is selected.", 12.9f, left));
    adopt (*this, fileLabel, calyxLabel ("FILE : ", 15.0f, left));
    adopt (*this, checkLine, calyxLabel ("- Please check the parameters you want to adopt as editable parameters by users.\n", 13.5f, left));
    adopt (*this, decideLine, calyxLabel ("- Please decide on reverb name and parameter names.\n", 13.5f, left));
    adopt (*this, limitLine, calyxLabel ("- The paramters you can select are up to 7 or less.", 13.5f, left));
    adopt (*this, reopenNoteLabel, calyxLabel ("NOTE: Reopen this window after selecting HD-ROOM.", 12.9f, left));
    buildRows();
    setSize (600, 400);
    if (engine != nullptr)
        engine->addListener (this);
}

CPKDebugCalyxPane::~CPKDebugCalyxPane()
{
    if (engine != nullptr)
        engine->removeListener (this);
    instructionsGroup.reset();
    titleLabel.reset();
    loadButton.reset();
    saveButton.reset();
    reverbNameLabel.reset();
    reverbNameEditor.reset();
    parameterNameLabel.reset();
    hdRoomNoteLabel.reset();
    fileLabel.reset();
    checkLine.reset();
    decideLine.reset();
    limitLine.reset();
    reopenNoteLabel.reset();
    const auto emptyFromTheBack = [] (auto& list) {
        while (! list.empty())
            list.pop_back();
    };
    emptyFromTheBack (toggles);
    emptyFromTheBack (nameEditors);
    emptyFromTheBack (sliders);
    emptyFromTheBack (nameLabels);
    emptyFromTheBack (valueLabels);
}

juce::Component* CPKDebugCalyxPane::getFixedChild (int index) const noexcept
{
    juce::Component* all[] = { instructionsGroup.get(), titleLabel.get(), loadButton.get(), saveButton.get(),
                               reverbNameLabel.get(), reverbNameEditor.get(), parameterNameLabel.get(),
                               hdRoomNoteLabel.get(), fileLabel.get(), checkLine.get(), decideLine.get(),
                               limitLine.get(), reopenNoteLabel.get() };
    return index >= 0 && index < 13 ? all[index] : nullptr;
}

void CPKDebugCalyxPane::buildRows()
{
    if (! sliders.empty() || ! nameLabels.empty() || ! valueLabels.empty() || engine == nullptr)
        return;
    // The rows of the model current now; a model chosen later keeps them.
    const int count = engine->getNumParameters (0, reverbModule, -1);
    reverbNameEditor->addListener (this);
    for (int i = 0; i < count; ++i)
    {
        juce::String name;
        engine->getParameterName (name, 0, i, reverbModule);

        auto toggle = std::make_unique<juce::ToggleButton> ("new toggle button");
        toggle->addListener (this);
        addAndMakeVisible (*toggle);
        toggles.push_back (std::move (toggle));

        auto editor = std::make_unique<juce::TextEditor> (name);
        dressTextEditor (*editor);
        editor->addListener (this);
        addAndMakeVisible (*editor);
        nameEditors.push_back (std::move (editor));

        auto nameLabel = makeLabel (name, name, 14.0f);
        nameLabel->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*nameLabel);
        nameLabels.push_back (std::move (nameLabel));

        auto valueLabel = makeLabel (name, name, 14.0f);
        addAndMakeVisible (*valueLabel);
        valueLabels.push_back (std::move (valueLabel));

        auto slider = std::make_unique<juce::Slider> (name);
        const double lo = engine->getParameterMin (0, i, reverbModule, -1);
        double hi = engine->getParameterMax (0, i, reverbModule, -1);
        if (! (hi > lo))
            hi = lo + 1.0; // a range the toolkit accepts, for a parameter the unit describes badly
        slider->setRange (lo, hi, juce::jmax (0.0, (double) engine->getParameterStepSize (0, i, reverbModule)));
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 30);
        slider->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        slider->setColour (juce::Slider::thumbColourId, juce::Colour (0xffbbbbbb));
        slider->addListener (this);
        addAndMakeVisible (*slider);
        sliders.push_back (std::move (slider));
    }
}

void CPKDebugCalyxPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void CPKDebugCalyxPane::resized()
{
    instructionsGroup->setBounds (8, 72, 480, 88);
    titleLabel->setBounds (8, 8, 272, 24);
    loadButton->setBounds (52, 43, 96, 24);
    saveButton->setBounds (148, 43, 96, 24);
    reverbNameLabel->setBounds (0, 172, 112, 24);
    reverbNameEditor->setBounds (128, 172, 192, 24);
    parameterNameLabel->setBounds (44, 204, 128, 24);
    hdRoomNoteLabel->setBounds (256, 8, 336, 24);
    fileLabel->setBounds (8, 44, 64, 24);
    checkLine->setBounds (19, 106, 568, 24);
    decideLine->setBounds (19, 85, 568, 24);
    limitLine->setBounds (19, 126, 568, 24);
    reopenNoteLabel->setBounds (256, 24, 336, 24);
    refresh();
}

bool CPKDebugCalyxPane::isHdRoomSelected()
{
    auto* e = CPKEffectManager::instance();
    return e != nullptr && e->getCurrentModel (reverbModule) == hdRoomModel;
}

void CPKDebugCalyxPane::refresh()
{
    if (engine == nullptr)
        return;
    const bool working = isHdRoomSelected();
    reverbNameEditor->setText (engine->getCalyxVoicingName(), false);
    reverbNameEditor->setEnabled (working);
    loadButton->setEnabled (working);
    saveButton->setEnabled (working);
    for (size_t k = 0; k < sliders.size(); ++k)
    {
        const int i = static_cast<int> (k);
        const int top = 235 + 20 * i;
        toggles[k]->setEnabled (working);
        toggles[k]->setBounds (15, 230 + 20 * i, 24, 24);
        toggles[k]->setToggleState (engine->isCalyxValueUsable (i), juce::dontSendNotification);
        nameEditors[k]->setEnabled (working);
        nameEditors[k]->setBounds (45, top, 100, 16);
        nameEditors[k]->setText (engine->getCalyxValueName (i), false);
        nameLabels[k]->setEnabled (working);
        nameLabels[k]->setBounds (135, top, 125, 15);
        valueLabels[k]->setEnabled (working);
        valueLabels[k]->setBounds (525, top, 80, 15);
        sliders[k]->setEnabled (working);
        sliders[k]->setBounds (250, top, 250, 16);
        if (working)
        {
            sliders[k]->setValue (engine->getParameterValue (0, i, reverbModule), juce::dontSendNotification);
            juce::String text;
            engine->getParameterValueText (text, 0, i, reverbModule);
            valueLabels[k]->setText (text, juce::dontSendNotification);
        }
    }
}

void CPKDebugCalyxPane::modelChanged (CPKEffectManager*, int, int)
{
    postMessage (new ModelChangeMessage (modelChangeMessageId, this));
}

void CPKDebugCalyxPane::handleMessage (const juce::Message& message)
{
    if (auto* m = dynamic_cast<const ModelChangeMessage*> (&message))
        if (m->messageId == modelChangeMessageId && m->pointer == this)
            refresh();
}

void CPKDebugCalyxPane::sliderValueChanged (juce::Slider* slider)
{
    for (size_t k = 0; k < sliders.size(); ++k)
        if (sliders[k].get() == slider && engine != nullptr)
        {
            // Stored as the unit keeps it: single precision.
            engine->setParameterValue (0, static_cast<int> (k), (double) (float) slider->getValue(), reverbModule, true);
            refresh();
            return;
        }
}

void CPKDebugCalyxPane::textEditorTextChanged (juce::TextEditor& editor)
{
    if (engine == nullptr)
        return;
    if (&editor == reverbNameEditor.get())
    {
        engine->setCalyxVoicingName (editor.getText());
        return;
    }
    for (size_t k = 0; k < nameEditors.size(); ++k)
        if (nameEditors[k].get() == &editor)
            engine->setCalyxValueName (static_cast<int> (k), editor.getText());
}

void CPKDebugCalyxPane::buttonClicked (juce::Button* button)
{
    if (button == loadButton.get())
        return load();
    if (button == saveButton.get())
        return save();
    for (size_t k = 0; k < toggles.size(); ++k)
        if (toggles[k].get() == button && engine != nullptr)
            engine->setCalyxValueUsable (static_cast<int> (k), button->getToggleState());
}

void CPKDebugCalyxPane::load()
{
    const auto file = CPKDialogService::get().chooseFile (
        { {}, "*.calyx", "Open calyx file", "Please choose a calyx file that you want to open...", "calyx files", false });
    if (engine == nullptr || ! file.existsAsFile())
        return;
    const auto root = juce::XmlDocument::parse (file);
    // The engine reads only a whole voicing of values within the HD-ROOM ranges; anything else
    // leaves the voicing as it was.
    if (root != nullptr)
        engine->loadCalyxVoicingXml (root.get());
}

juce::String CPKDebugCalyxPane::voicingDocumentText (const juce::XmlElement& element)
{
    auto body = element.toString (juce::XmlElement::TextFormat().withoutHeader());
    if (! body.endsWith ("\r\n"))
        body << "\r\n";
    return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n") + body;
}

void CPKDebugCalyxPane::save()
{
    auto& dialogs = CPKDialogService::get();
    // The question before an existing voicing is replaced is about the name with its extension.
    const auto file = dialogs.chooseFileToReplace ({ {}, "*.calyx", "Save calyx file", {}, "calyx files", true }, ".calyx");
    if (engine == nullptr || file == juce::File())
        return;
    const std::unique_ptr<juce::XmlElement> element (engine->createCalyxVoicingXml());
    juce::String error;
    if (! plektra::platform::safefile::writeAtomically (file, voicingDocumentText (*element), 0644, &error))
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "Save calyx file",
                             "The voicing could not be saved as \"" + file.getFullPathName() + "\"; the file is unchanged.\n" + error,
                             "OK");
}
