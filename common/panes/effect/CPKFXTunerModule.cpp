/*
 * Builds a small tuner picture on the module's button and keeps it in step with the tuner manager.
 * The constructor makes one child component per row of displayTable, and the other methods address
 * these children by row number, so the table's order and the literal indices must change together.
 * The tuner callbacks end in repaintAndUpdate(), which renews both halves of the picture: the note
 * letter, painted by paintOverlay(), and the children, which updateDisplay() places, shows and
 * fades.
 */
#include "common/panes/effect/CPKFXTunerModule.h"
#include "common/widgets/CPKFade.h"

#include "common/widgets/CPKGeneralImageComponent.h"
#include "common/widgets/CPKImageManager.h"

namespace
{
constexpr int miscGroup = 36;
// Fills both limits of rows 13 to 15, which the deviation loop in updateDisplay() does not reach.
constexpr float never = 1.0e9f;
} // namespace

// The limits are whole cents with gaps of one between neighbours, so a value strictly between two
// neighbours' limits lights no segment.
const CPKFXTunerModule::DisplayPart CPKFXTunerModule::displayTable[numParts] = {
    { "TunerModule_SegLeft5", 28, 38, false, -100.0f, -46.0f },
    { "TunerModule_SegLeft4", 31, 38, false, -45.0f, -36.0f },
    { "TunerModule_SegLeft3", 32, 38, false, -35.0f, -26.0f },
    { "TunerModule_SegLeft2", 35, 38, false, -25.0f, -16.0f },
    { "TunerModule_SegLeft1", 38, 38, false, -15.0f, -4.0f },
    { "TunerModule_SegCenter", 40, 38, false, -3.0f, 3.0f },
    { "TunerModule_SegRight1", 43, 38, false, 4.0f, 15.0f },
    { "TunerModule_SegRight2", 46, 38, false, 16.0f, 25.0f },
    { "TunerModule_SegRight3", 48, 38, false, 26.0f, 35.0f },
    { "TunerModule_SegRight4", 50, 38, false, 36.0f, 45.0f },
    { "TunerModule_SegRight5", 53, 38, false, 46.0f, 100.0f },
    { "TunerModule_ArrowDown", 28, 44, false, -100.0f, -6.0f },
    { "TunerModule_ArrowUp", 49, 44, false, 6.0f, 100.0f },
    { "TunerModule_Sharp", 50, 48, false, never, never },
    { "TunerModule_Power", 38, 65, true, never, never },
    { "TunerModule_MarlowLogo", 37, 32, true, never, never },
};

CPKFXTunerModule::CPKFXTunerModule (bool withShadow)
    : CPKFXModule (withShadow), tunerManager (CPKTunerManager::instance()), imageManager (CPKImageManager::instance())
{
    noteLetterImage = imageManager != nullptr ? imageManager->getImage (miscGroup, "Segment_Small") : nullptr;
    for (const auto& row : displayTable)
    {
        auto part = std::make_unique<CPKGeneralImageComponent> (imageManager != nullptr ? imageManager->getImage (miscGroup, row.picture)
                                                                                      : nullptr);
        part->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*part, -1);
        // addAndMakeVisible() has just shown the part, so the table's starting state must be
        // applied after it; only rows 14 and 15 stay visible.
        part->setVisible (row.visibleAtStart);
        displayParts.push_back (std::move (part));
    }
    // Registered last, because a callback leads straight to updateDisplay(), which works on the
    // finished parts.
    if (tunerManager != nullptr)
        tunerManager->addListener (this);
}

CPKFXTunerModule::~CPKFXTunerModule()
{
    // Leave the listener list before the parts go, so that no callback meets a half-emptied
    // vector.
    if (tunerManager != nullptr)
        tunerManager->removeListener (this);
    while (! displayParts.empty())
        displayParts.pop_back();
}

void CPKFXTunerModule::setBypassed (bool isBypassed)
{
    CPKFXModule::setBypassed (isBypassed);
    // Rows 14 and 15 are the power lamp and the logo. The indexing has no range check and relies
    // on the constructor having added every row.
    displayParts[14]->setVisible (! isBypassed);
    displayParts[15]->setVisible (! isBypassed);
}

int CPKFXTunerModule::letterRowOf (int note) noexcept
{
    // A sharp shares the row of the natural below it: notes 5 and 6 both give row 3, and the sharp
    // sign is a separate part.
    static constexpr int rows[12] = { 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6 };
    return note >= 0 && note < 12 ? rows[note] : 0;
}

void CPKFXTunerModule::paintOverlay (juce::Graphics& g)
{
    if (tunerManager == nullptr || ! tunerManager->hasPitch || noteLetterImage == nullptr)
        return;
    // The image is a vertical strip of seven equal rows. Note 9 gives row 5, which is copied
    // unscaled from y = 5 * h.
    const int h = noteLetterImage->getHeight() / 7;
    const int w = noteLetterImage->getWidth();
    const int r = letterRowOf (tunerManager->getNote());
    g.drawImage (*noteLetterImage, 37, 51, w, h, 0, r * h, w, h);
}

void CPKFXTunerModule::updateDisplay()
{
    if (displayParts.size() != (size_t) numParts)
        return;
    const bool signal = tunerManager != nullptr && tunerManager->hasPitch;
    const float cents = tunerManager != nullptr ? tunerManager->cents : -50.0f;
    // Several rows can be lit together: -20 cents lights row 3 (-25 to -16) and row 11 (-100 to
    // -6), while 5 cents lights row 6 alone.
    for (int i = 0; i <= 12; ++i)
    {
        auto& part = *displayParts[(size_t) i];
        const auto& row = displayTable[i];
        // Losing the pitch hides a part at once; only a change of deviation fades it.
        if (! signal)
        {
            if (part.isVisible())
                part.setVisible (false);
            continue;
        }
        if (row.litFrom <= cents && cents <= row.litTo)
        {
            if (! part.isVisible())
                CPKFade::showAgain (part);
            part.setBounds (row.x, row.y, part.getWidth(), part.getHeight());
        }
        else if (part.isVisible())
            CPKFade::fadeOut (part, 300);
    }
    auto& sharp = *displayParts[13];
    // The sharp sign depends on the note, not on the cents, and switches without a fade.
    if (signal)
    {
        sharp.setBounds (50, 48, sharp.getWidth(), sharp.getHeight());
        sharp.setVisible (isSharpNote (tunerManager->getNote()));
    }
    else if (sharp.isVisible())
        sharp.setVisible (false);
    for (int i = 14; i <= 15; ++i)
        displayParts[(size_t) i]->setBounds (displayTable[i].x, displayTable[i].y, displayParts[(size_t) i]->getWidth(),
                                             displayParts[(size_t) i]->getHeight());
}

void CPKFXTunerModule::repaintAndUpdate()
{
    repaint();
    updateDisplay();
}
