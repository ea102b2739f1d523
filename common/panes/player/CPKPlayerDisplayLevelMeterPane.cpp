/*
 * Lays out two meter bars with their channel and scale labels and feeds them from the effect
 * manager. On each GUI tick the pane passes the tick to both meters, then reads the two recorder
 * channels, and hands each reading to its meter before letting it fall by one step. The pane is
 * the GUI manager's listener here, so the meters get their ticks through it. Both managers may be
 * null: without the first no tick is registered, without the second no levels are read.
 */
#include "common/panes/player/CPKPlayerDisplayLevelMeterPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/player/CPKPlayerDisplayLevelMeter.h"
#include "common/panes/player/CPKPlayerPaneText.h"
#include "common/widgets/CPKLabel.h"

namespace
{
// The five-channel output mixer, its single instance, and the pair the recorder receives.
constexpr int mixerKind = 8, mixerModule = -1, recordLeft = 12, recordRight = 13;

// Adds the label to the parent as a child, but ownership stays with the returned pointer, so the
// caller must keep it for as long as the label should show. The border is emptied because the
// boxes are only 12 pixels high.
std::unique_ptr<CPKLabel> makeMeterLabel (juce::Component& parent, const char* name, const char* text, const juce::Font& font)
{
    auto label = std::make_unique<CPKLabel> (name, text);
    parent.addAndMakeVisible (*label);
    label->setColour (juce::Label::textColourId, juce::Colour (0xFF222222));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setFont (font);
    label->setBorderSize ({});
    return label;
}
} // namespace

CPKPlayerDisplayLevelMeterPane::CPKPlayerDisplayLevelMeterPane()
    : juce::Component ("PlayerDisplayLevelMeterPane"),
      guiManager (CPKGuiManager::instance()),
      effects (CPKEffectManager::instance())
{
    const auto channelFont = CPKPlayerPaneText::literalFont ("Helvetica", 10.0f, true);
    const auto scaleFont = CPKPlayerPaneText::font (45);
    leftLabel = makeMeterLabel (*this, "LabelL", "L", channelFont);
    rightLabel = makeMeterLabel (*this, "LabelR", "R", channelFont);
    leftMeter = std::make_unique<CPKPlayerDisplayLevelMeter>();
    addAndMakeVisible (*leftMeter);
    rightMeter = std::make_unique<CPKPlayerDisplayLevelMeter>();
    addAndMakeVisible (*rightMeter);
    scale0Upper = makeMeterLabel (*this, "LabelL", "0", scaleFont);
    scale0Lower = makeMeterLabel (*this, "LabelR", "0", scaleFont);
    scale6Upper = makeMeterLabel (*this, "LabelL", "+6", scaleFont);
    scale6Lower = makeMeterLabel (*this, "LabelR", "+6", scaleFont);
    scaleDbUpper = makeMeterLabel (*this, "LabelL", "dB", scaleFont);
    scaleDbLower = makeMeterLabel (*this, "LabelR", "dB", scaleFont);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    // Stays after the creation of every child: the size change calls resized, which dereferences
    // them all without a null test.
    setSize (378, 54);
}

CPKPlayerDisplayLevelMeterPane::~CPKPlayerDisplayLevelMeterPane()
{
    if (guiManager != nullptr)
        guiManager->removeListener (this);
}

void CPKPlayerDisplayLevelMeterPane::resized()
{
    leftLabel->setBounds (19, 25, 16, 12);
    rightLabel->setBounds (19, 35, 16, 12);
    leftMeter->setBounds (35, 28, 307, 6);
    rightMeter->setBounds (35, 35, 307, 6);
    scale0Upper->setBounds (317, 18, 16, 12);
    scale0Lower->setBounds (317, 42, 16, 12);
    scale6Upper->setBounds (332, 18, 16, 12);
    scale6Lower->setBounds (332, 42, 16, 12);
    scaleDbUpper->setBounds (345, 18, 16, 12);
    scaleDbLower->setBounds (345, 42, 16, 12);
}

void CPKPlayerDisplayLevelMeterPane::guiTick (CPKGuiManager* manager)
{
    // A song change resets the meters whether or not they are shown.
    leftMeter->guiTick (manager);
    rightMeter->guiTick (manager);
    // While the pane is hidden the meters neither rise nor fall, so without a song change they
    // carry on from their old level when shown again.
    if (! isVisible() || effects == nullptr)
        return;
    const float left = effects->getMeterValue (mixerKind, recordLeft, mixerModule);
    const float right = effects->getMeterValue (mixerKind, recordRight, mixerModule);
    // Readings go in before the fall, so a full-scale reading is drawn at -0.4 dB while its peak
    // mark stays at 0 dB.
    leftMeter->setLevel (left, true);
    rightMeter->setLevel (right, true);
    leftMeter->decay();
    rightMeter->decay();
}
