/*
 * Shows one engine parameter as a row of a fixed text table and lets the user change it from a
 * pop-up menu or with the arrow keys. The base constructor settles the entry count, loads the
 * icons and builds the menu once; each derived constructor supplies its table and layout numbers
 * and starts listening last. A menu pick goes through writeEntry and a key through stepValue; both
 * write to the engine and then call refreshDisplay, which finds the row again through
 * currentEntry. The sound selector overrides those three, because one of its rows covers two
 * parameter values.
 */
#include "common/panes/side/CPKValueSelector.h"

#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/side/CPKSideHelpers.h"
#include "common/widgets/CPKCustomMenuItem.h"
#include "common/widgets/CPKImageManager.h"

#include <cmath>

namespace
{
constexpr int iconGroup = 34;

// The icon and picture names can stay empty because the beat selector passes picture group -1, so
// neither the icon loop nor the menu reads them.
const SelectorEntry beatEntries[] = {
    { "0", "0", "", "" }, { "1", "1", "", "" }, { "2", "2", "", "" }, { "3", "3", "", "" }, { "4", "4", "", "" },
    { "5", "5", "", "" }, { "6", "6", "", "" }, { "7", "7", "", "" }, { "8", "8", "", "" }, { "9", "9", "", "" },
};

const SelectorEntry rhythmEntries[] = {
    { "1/4", "1/4", "Icon_Rhythm14", "Metronome_Rhythm14" },
    { "1/8", "1/8", "Icon_Rhythm18", "Metronome_Rhythm18" },
    { "1/8T", "1/8T", "Icon_Rhythm18T", "Metronome_Rhythm18T" },
    { "1/8T Mid Beat Omitted", "1/8T M", "Icon_Rhythm18TMBO", "Metronome_Rhythm18TMBO" },
    { "1/16", "1/16", "Icon_Rhythm116", "Metronome_Rhythm116" },
    { "1/16 Mid Beat Omitted", "1/16 M", "Icon_Rhythm116MBO", "Metronome_Rhythm116MBO" },
};

const SelectorEntry soundEntries[] = {
    { "Click", "Click", "Icon_Click", "Metronome_Click" },
    { "Side Stick", "Side Stick", "Icon_SideStick", "Metronome_SideStick" },
    { "Cowbell", "Cowbell", "Icon_Cowbell", "Metronome_Cowbell" },
    { "Hi-Hat", "Hi-Hat", "Icon_HiHat", "Metronome_HiHat" },
};

const SelectorEntry pickupTypeEntries[] = {
    { "Humbucker > Single", "Hum > Single", "Icon_PickupSingle", "Pickup_Single" },
    { "Single > Humbucker", "Single > Hum", "Icon_PickupHumbacker", "Pickup_Humbacker" },
    { "Half Tone", "Half Tone", "Icon_PickupHalfTone", "Pickup_HalfTone" },
    { "Phase Out", "Phase Out", "Icon_PickupPhaseOut", "Pickup_PhaseOut" },
};

// Takes the row count from the array's type, so the tableRows limit follows the table when rows
// are added or removed.
template <size_t N>
constexpr int rows (const SelectorEntry (&)[N])
{
    return (int) N;
}

// Turns a parameter value into a valid row index, dropping the fraction: with 6 rows, 2.9 gives 2,
// 7 gives 5 and -3 gives 0. An empty table or a NaN gives 0. The inner limit comes before the cast
// because converting a float beyond int's range is undefined.
int truncatedRow (float value, int count)
{
    if (count <= 0 || std::isnan (value))
        return 0;
    return juce::jlimit (0, count - 1, (int) std::trunc (juce::jlimit (-1.0e6f, 1.0e6f, value)));
}
} // namespace

CPKValueSelector::CPKValueSelector (const Config& c)
    : config (c),
      guiManager (CPKGuiManager::instance()),
      effectManager (CPKEffectManager::instance()),
      imageManager (CPKImageManager::instance())
{
    setName (config.componentName);
    valueLabel = std::make_unique<CPKLabel> (config.labelName, juce::String());
    addAndMakeVisible (*valueLabel);
    valueLabel->setFont (CPKSide::font (5));
    valueLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    valueLabel->setJustificationType (juce::Justification::centredLeft);
    valueLabel->setEditable (false, false);

    // A fixed count wins, then the engine's step count, then the whole table when there is no
    // engine. The limit below keeps every later config.entries[i] inside the table, even if the
    // engine reports more steps than there are rows.
    entryCount = config.fixedCount > 0 ? config.fixedCount
                 : effectManager != nullptr ? effectManager->getParameterStepCount (config.kind, config.parameter, -1)
                                            : config.tableRows;
    entryCount = juce::jlimit (0, config.tableRows, entryCount);
    // Icon i belongs to entry i, so a picture that was not found must keep its place as a null
    // pointer, which paintIcon skips.
    if (config.pictureGroup >= 0)
        for (int i = 0; i < entryCount; ++i)
            icons.push_back (CPKSide::image (iconGroup, config.entries[i].iconName));

    setWantsKeyboardFocus (true);
    valueLabel->setWantsKeyboardFocus (false);
    // A press on the label is a press on the selector.
    valueLabel->setInterceptsMouseClicks (false, false);
    buildMenu();
    // Setting the size runs resized, which places and fills the label, so the label and the entry
    // count must exist by now.
    setSize (config.width, 18);
}

CPKValueSelector::~CPKValueSelector()
{
    stopListening();
    valueLabel.reset();
}

// The flag keeps a second call from registering twice. Without an engine it stays false, which
// lets stopListening use effectManager without a null check.
void CPKValueSelector::startListening()
{
    if (effectManager != nullptr && ! listening)
        effectManager->addListener (this);
    listening = effectManager != nullptr;
}

void CPKValueSelector::stopListening()
{
    if (listening)
        effectManager->removeListener (this);
    listening = false;
}

void CPKValueSelector::setHintText (const juce::String& text)
{
    hintText = text;
    valueLabel->setHintText (text);
}

// Adds the distance between the lower right corners of selector and label, so one offset from that
// corner means the same point for both. A label ending at x = 68 in a selector 72 wide gets dx +
// 4. The label's bounds are read now, so a later layout does not carry over.
void CPKValueSelector::setTooltipOffset (int dx, int dy)
{
    CPKTooltipCustomizer::setTooltipOffset (dx, dy);
    const auto b = valueLabel->getBounds();
    valueLabel->setTooltipOffset (dx + getWidth() - b.getRight(), dy + getHeight() - b.getBottom());
}

// Item IDs are the row plus 1, since a menu result of 0 means dismissed. No item is ticked, so the
// menu need not be rebuilt when the value changes.
void CPKValueSelector::buildMenu()
{
    popupMenu.clear();
    for (int i = 0; i < entryCount; ++i)
    {
        const auto& row = config.entries[i];
        if (config.pictureGroup < 0)
            popupMenu.addItem (i + 1, row.menuText, true, false);
        else
            popupMenu.addCustomItem (i + 1,
                                     std::make_unique<CPKCustomMenuItem> (CPKSide::image (config.pictureGroup, row.pictureName),
                                                                          row.menuText, config.menuItemKind),
                                     nullptr, row.menuText);
    }
}

// Blocks in a modal loop until the menu closes. Where modal loops are not permitted it returns 0,
// which mouseDown treats as dismissed.
int CPKValueSelector::showPopupMenu()
{
#if JUCE_MODAL_LOOPS_PERMITTED
    return popupMenu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));
#else
    return 0;
#endif
}

void CPKValueSelector::mouseDown (const juce::MouseEvent&)
{
    const int result = showPopupMenu();
    if (result <= 0 || result > entryCount)
        return;
    writeEntry (result - 1);
}

void CPKValueSelector::writeEntry (int entry)
{
    if (effectManager != nullptr)
        effectManager->setParameterValue (config.kind, config.parameter, entry, -1, true);
    repaint();
    // Reads the engine back instead of showing the requested entry, so the label shows the value
    // the engine holds after the write.
    refreshDisplay();
}

bool CPKValueSelector::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
        stepValue (false);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
        stepValue (true);
    // The key counts as not consumed even after a step, so JUCE goes on to offer it to the parent
    // components.
    return false;
}

void CPKValueSelector::stepValue (bool up)
{
    if (effectManager == nullptr)
        return;
    const float lo = effectManager->getParameterMin (config.kind, config.parameter, -1, -1);
    const float hi = effectManager->getParameterMax (config.kind, config.parameter, -1, -1);
    const float step = effectManager->getParameterStepSize (config.kind, config.parameter, -1);
    const float current = effectManager->getParameterValue (config.kind, config.parameter, -1);
    const float next = up ? current + step : current - step;
    // Limits the step to the parameter's range, with the minimum winning if the two ends ever
    // cross. With a range of 0 to 9 and a step of 1, stepping up from 9 gives 10 and writes 9.
    const float value = lo > next ? lo : juce::jmin (hi, next);
    effectManager->setParameterValue (config.kind, config.parameter, value, -1, true);
    repaint();
    refreshDisplay();
}

int CPKValueSelector::currentEntry() const
{
    const float v = effectManager != nullptr ? effectManager->getParameterValue (config.kind, config.parameter, -1) : 0.0f;
    return truncatedRow (v, entryCount);
}

void CPKValueSelector::refreshDisplay()
{
    // currentEntry returns 0 for an empty table too, so this check has to come before the row is
    // read.
    if (entryCount <= 0)
        return;
    const auto& row = config.entries[currentEntry()];
    const juce::String shown = row.labelText;
    const juce::String tip = config.longTextInTooltip ? juce::String (row.menuText) : shown;
    valueLabel->setText (shown, false);
    setTooltip ((hintText.isNotEmpty() ? hintText : getName()) + "\n" + tip);
    valueLabel->setTooltip (tip);
}

// The label is two thirds of the height and centred, then shifted. For the beat selector without a
// GUI manager, a height of 18 gives a label 12 high at y = 9 - 6 - 1 + 2 = 4.
void CPKValueSelector::resized()
{
    const int lh = juce::roundToInt (0.6667 * getHeight());
    const int lw = config.labelProportion > 0.0f ? juce::roundToInt (config.labelProportion * getWidth()) : config.labelWidth;
    const int offset = guiManager != nullptr ? guiManager->adjustTextOffset (-1) : -1;
    const int y = getHeight() / 2 - lh / 2 + offset + config.labelYExtra;
    valueLabel->setBounds (config.labelX, y, lw, lh);
    refreshDisplay();
}

void CPKValueSelector::paint (juce::Graphics& g)
{
    if (hasKeyboardFocus (false))
    {
        g.setColour (CPKSide::focusColour().withAlpha (0.35f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    }
    if (config.pictureGroup >= 0)
        paintIcon (g);
}

void CPKValueSelector::paintIcon (juce::Graphics& g)
{
    const int i = currentEntry();
    if (i < 0 || i >= (int) icons.size() || icons[(size_t) i] == nullptr)
        return;
    const auto& icon = *icons[(size_t) i];
    // Images are drawn with the alpha of the current colour, so without this the 0.35 of the focus
    // box would fade the icon.
    g.setOpacity (1.0f);
    g.drawImageAt (icon, config.iconX, (getHeight() - icon.getHeight()) / 2 + config.iconYExtra);
}

CPKMetronomeBeatSelector::CPKMetronomeBeatSelector()
    : CPKValueSelector ({ "PKMetronomeBeatSelector", "LabelBeat", 3, 1, beatEntries, rows (beatEntries), 0, 40, 5, 0.9483f, 0,
                          2, 6, 0, -1, 0, false })
{
    startListening();
}

CPKMetronomeBeatSelector::~CPKMetronomeBeatSelector() { stopListening(); }

CPKMetronomeRhythmSelector::CPKMetronomeRhythmSelector()
    : CPKValueSelector ({ "PKMetronomeRhythmSelector", "LabeRhythm", 3, 2, rhythmEntries, rows (rhythmEntries), 0, 72, 18,
                          0.6944f, 0, 2, 6, 0, 38, 2, false })
{
    startListening();
}

CPKMetronomeRhythmSelector::~CPKMetronomeRhythmSelector() { stopListening(); }

// The fixed count of 4 replaces the engine's step count, which counts parameter values and not
// rows.
CPKMetronomeSoundSelector::CPKMetronomeSoundSelector()
    : CPKValueSelector ({ "PKMetronomeSoundSelector", "LabelSound", 3, 5, soundEntries, rows (soundEntries), 4, 122, 20,
                          0.7869f, 0, 1, 6, 0, 38, 4, false })
{
    startListening();
}

CPKMetronomeSoundSelector::~CPKMetronomeSoundSelector() { stopListening(); }

// Halving maps both values of a pair to one row: 4 and 5 each give row 2.
int CPKMetronomeSoundSelector::currentEntry() const
{
    const float v = effectManager != nullptr ? effectManager->getParameterValue (3, 5, -1) : 0.0f;
    return truncatedRow (v * 0.5f, entryCount);
}

// Entry 2 writes 4 to parameter 5 and 5 to parameters 6 to 9. Only parameter 5 is read back by
// currentEntry, so all five must be written together to match what is shown.
void CPKMetronomeSoundSelector::writeEntry (int entry)
{
    entry = juce::jlimit (0, 3, entry);
    if (effectManager != nullptr)
    {
        effectManager->setParameterValue (3, 5, 2 * entry, -1, true);
        for (int p = 6; p <= 9; ++p)
            effectManager->setParameterValue (3, p, 2 * entry + 1, -1, true);
    }
    repaint();
    refreshDisplay();
}

// Steps by whole rows through writeEntry. The base version would change parameter 5 alone and
// leave 6 to 9 on the previous sound.
void CPKMetronomeSoundSelector::stepValue (bool up)
{
    const int i = currentEntry();
    writeEntry (juce::jlimit (0, 3, up ? i + 1 : i - 1));
}

// A label proportion of 0 selects the fixed label width of 100, and the last flag puts the long
// menu text in the tooltips.
CPKPickupTypeSelector::CPKPickupTypeSelector()
    : CPKValueSelector ({ "PKPickupTypeSelector", "LabelType", 2, 0, pickupTypeEntries, rows (pickupTypeEntries), 0, 119, 24,
                          0.0f, 100, 2, 2, 1, 35, 1, true })
{
    startListening();
}

CPKPickupTypeSelector::~CPKPickupTypeSelector() { stopListening(); }
