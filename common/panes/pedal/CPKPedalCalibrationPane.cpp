/*
 * Walks the user through four steps, records the pedal's raw readings during the middle two and
 * sends the result to the audio device manager. The buttons move an atomic step; the device
 * callback looks at that step to decide which reading a raw value belongs to, so the two sides
 * share no lock here. A step change reaches the label and buttons through a deferred update, while
 * painting loads the step and the readings itself. Construction switches the menu commands off and
 * destruction switches them on again; closing only schedules the deletion.
 */
#include "common/panes/pedal/CPKPedalCalibrationPane.h"

#include "common/audio/CPKAudioDeviceManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/panes/side/CPKSideHelpers.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKModalBasePane.h"
#include "common/widgets/CPKSkinCaption.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXResource.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using CPKCoveredPane::loadPicture;
using CPKCoveredPane::setCommandsEnabled;

constexpr int paneWidth = 366, paneHeight = 360;

struct StepTexts
{
    const char* note;
    const char* primary;
    const char* secondary;
};
// Indexed by the step, so the rows must stay in the order 0 to 3. The secondary text is Cancel on
// step 0, where buttonClicked closes the pane, and Retry on the others, where it goes back to step
// 0. The error note of step 3 is not in the table; showStepTexts swaps it in.
constexpr StepTexts stepTexts[] = {
    { "Calibration_Message_Step1_BeforeStarting", "Common_Action_Start", "Common_Action_Cancel" },
    { "Calibration_Message_Step2_SetMaxValue", "Common_Action_Next", "Common_Action_Retry" },
    { "Calibration_Message_Step3_SetMinValue", "Common_Action_Next", "Common_Action_Retry" },
    { "Calibration_Message_Step4_Completed", "Common_Action_Quit", "Common_Action_Retry" },
};

// The step pictures: where they stand, the captions printed in the band under their top rule.
const juce::Point<int> picturePlace { 90, 70 };
// Relative to the picture, not to the pane: paintPictureTexts adds picturePlace, which puts the
// band at x 96, y 76.
const juce::Rectangle<int> captionBand { 6, 6, 174, 14 };
constexpr const char* pictureCaptions[] = { "Calibration_Picture_Step1_ConnectPedal", "Calibration_Picture_Step2_PedalForward",
                                            "Calibration_Picture_Step3_PedalBack", "Calibration_Picture_Step4_Range" };

// What the travel gauge of steps 1 to 3 lights, as shares of the travel from the heel (0) to the
// toe (1), and the ends it marks.
struct Travel
{
    bool lit = false;
    float low = 0.0f, high = 0.0f;
    std::vector<float> marks;
};

// Step 3's gauge: the readings taken, the toe upwards whichever way round the pedal is mounted.
// A reading still untouched marks nothing, and without both there is no travel to light.
Travel measuredTravel (int minimumReading, int maximumReading)
{
    const bool hasMinimum = minimumReading != CPKPedalCalibrationPane::untouchedMinimum;
    const bool hasMaximum = maximumReading != CPKPedalCalibrationPane::untouchedMaximum;
    // A pedal mounted the other way round reads higher at the heel than at the toe. With 200 at
    // the heel and 40 at the toe the shares become 1 - 200/255 = 0.22 and 1 - 40/255 = 0.84, so
    // the toe still lands higher on the gauge.
    const bool reversed = hasMinimum && hasMaximum && minimumReading > maximumReading;
    auto share = [reversed] (int raw) {
        const float s = (float) juce::jlimit (0, 255, raw) / 255.0f;
        return reversed ? 1.0f - s : s;
    };
    Travel t;
    if (hasMinimum)
        t.marks.push_back (share (minimumReading));
    if (hasMaximum)
        t.marks.push_back (share (maximumReading));
    if (hasMinimum && hasMaximum)
    {
        t.lit = true;
        t.low = share (minimumReading);
        t.high = share (maximumReading);
    }
    return t;
}

void paintGauge (juce::Graphics& g, juce::Rectangle<int> box, const Travel& travel, const juce::String& top, const juce::String& bottom)
{
    g.setColour (juce::Colour (0xFF0C0C0Eu));
    g.fillRoundedRectangle (box.toFloat(), 3.0f);
    g.setColour (juce::Colour (0xFF8A8A90u));
    g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 3.0f, 1.0f);
    // Rows count downwards, so a share is subtracted from the base. For the box of gaugeBounds (y
    // 104, height 78) the base is 179 and the inner height 73: share 0 lies on row 179 and share 1
    // on row 106, both clear of the frame.
    const int base = box.getBottom() - 3, inner = box.getHeight() - 5;
    auto rowOf = [base, inner] (float share) { return base - juce::roundToInt (inner * juce::jlimit (0.0f, 1.0f, share)); };
    if (travel.lit)
    {
        // The ends are sorted here, so low and high may come in either order; the + 1 in the
        // height includes the lower row and lights one row even when both ends are equal.
        const int upper = rowOf (juce::jmax (travel.low, travel.high)), lower = rowOf (juce::jmin (travel.low, travel.high));
        g.setColour (juce::Colour (CPKSkinCaption::amber));
        g.fillRect (box.getX() + 2, upper, box.getWidth() - 4, lower - upper + 1);
    }
    g.setColour (juce::Colour (0xFF8A8A90u));
    for (int tick = 1; tick < 8; ++tick)
        g.fillRect (box.getX() - 3, rowOf ((float) tick / 8.0f), 3, 1);
    g.setColour (juce::Colour (0xFF40D040u));
    for (const float mark : travel.marks)
    {
        const float y = (float) rowOf (mark), x = (float) box.getX();
        juce::Path arrow;
        arrow.addTriangle (x - 9.0f, y - 4.0f, x - 9.0f, y + 4.0f, x - 3.0f, y);
        g.fillPath (arrow);
    }
    const juce::Colour ink (0xFFE8E4D8u);
    // The gauge is only 15 pixels wide, so the captions get 14 more on each side, 43 in all.
    const auto labels = box.expanded (14, 0);
    CPKSkinCaption::draw (g, top, labels.withY (box.getY() - 12).withHeight (11), juce::Justification::centred, 9.0f, ink);
    CPKSkinCaption::draw (g, bottom, labels.withY (box.getBottom() + 1).withHeight (11), juce::Justification::centred, 9.0f, ink);
}
} // namespace

// The order matters: setupSkins works on the label and the buttons, and setSize calls resized,
// which places them and writes the step texts, so they must exist by then. The listeners are added
// last, so that notices meet a finished pane.
CPKPedalCalibrationPane::CPKPedalCalibrationPane()
    : juce::Component ("PKPedalCalibrationPane"),
      guiManager (CPKGuiManager::instance()),
      deviceManager (CPKAudioDeviceManager::instance())
{
    noteLabel = std::make_unique<CPKLabel> ("LabelNote", "...");
    noteLabel->setEditable (false, false);
    noteLabel->setJustificationType (juce::Justification (33));
    noteLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    noteLabel->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    noteLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (*noteLabel);

    auto makeButton = [this] (std::unique_ptr<CPKTextButton>& button, const char* name) {
        button = std::make_unique<CPKTextButton> (name, juce::String());
        button->setButtonText ({});
        button->addListener (this);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFBBBBBBu));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF444444u));
        addAndMakeVisible (*button);
    };
    makeButton (primaryButton, "ButtonNextOK");
    makeButton (closeButton, "ButtonClose");
    makeButton (secondaryButton, "ButtonCancelRedo");
    for (auto* b : { primaryButton.get(), secondaryButton.get() })
        b->setTextColour (0xFFFFFFFFu);
    closeButton->setConnectedEdges (15);

    backdrop = loadPicture ("Calibration_Backdrop");
    setupSkins();
    setSize (paneWidth, paneHeight);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (deviceManager != nullptr)
        deviceManager->addListener (this);
}

CPKPedalCalibrationPane::~CPKPedalCalibrationPane()
{
    // The singletons may already be gone at shutdown: ask for them again rather than trusting the
    // pointers taken at construction.
    if (auto* devices = CPKAudioDeviceManager::instance())
        devices->removeListener (this);
    if (auto* gui = CPKGuiManager::instance())
    {
        gui->removeListener (this);
        // close() has already resumed the windows when the wizard was ended from its own buttons
        // or keys. This covers a pane destroyed in another way, such as with the main pane.
        if (! floatingWindowsResumed)
            gui->resumeFloatingWindows();
    }
    // The primary and secondary buttons were given the address of buttonSkin, so they are
    // destroyed before releaseImages clears that image.
    noteLabel.reset();
    primaryButton.reset();
    closeButton.reset();
    secondaryButton.reset();
    backdrop = {};
    releaseImages();
}

void CPKPedalCalibrationPane::setupSkins()
{
    paneSkin = loadPicture ("PaneBack_Calibration");
    buttonSkin = loadPicture ("Button_Calibration");
    closeButton->setButtonImage (CPKSide::image (29, "Button_ClosePane"), 1);
    for (auto* b : { primaryButton.get(), secondaryButton.get() })
        if (buttonSkin.isValid())
            b->setButtonImage (&buttonSkin, 1);
    // The names count from 1 and the array from 0. The temporary string lives until loadPicture
    // has returned, which keeps the raw pointer valid for the call.
    for (size_t i = 0; i < stepPictures.size(); ++i)
        stepPictures[i] = loadPicture (("Calibration_Step" + juce::String ((int) i + 1)).toRawUTF8());
    for (auto* b : { primaryButton.get(), secondaryButton.get() })
    {
        b->setFont (CPKSide::font (0));
        b->focusColour = CPKSide::focusColour();
    }
    noteLabel->setFont (CPKSide::font (9));
    closeButton->setWantsKeyboardFocus (false);
    closeButton->setMouseClickGrabsKeyboardFocus (false);
    // Paired with the setCommandsEnabled (true) in releaseImages, which the destructor calls.
    // Without that partner the menus would stay off after the pane has gone.
    setCommandsEnabled (false);
}

void CPKPedalCalibrationPane::releaseImages()
{
    paneSkin = {};
    buttonSkin = {};
    for (auto it = stepPictures.rbegin(); it != stepPictures.rend(); ++it)
        *it = {};
    setCommandsEnabled (true);
}

void CPKPedalCalibrationPane::resetReadings() noexcept
{
    minimumReading.store (untouchedMinimum);
    maximumReading.store (untouchedMaximum);
}

bool CPKPedalCalibrationPane::isCalibrationValid (int minimumReading, int maximumReading) noexcept
{
    // Both kinds of test are needed: the untouched pair, 255 and 0, is 255 apart and would pass
    // the distance test alone. Readings of 100 and 119 are refused and 100 and 120 accepted,
    // whichever of them is the larger.
    return minimumReading != untouchedMinimum && maximumReading != untouchedMaximum
           && std::abs (maximumReading - minimumReading) >= minimumTravel;
}

bool CPKPedalCalibrationPane::isCalibrationValid() const noexcept
{
    return isCalibrationValid (minimumReading.load(), maximumReading.load());
}

CPKPedalCalibrationPane::Calibration CPKPedalCalibrationPane::calibrationFor (int minimumReading, int maximumReading) noexcept
{
    Calibration c;
    // Polarity is true when the toe reads higher, and each end then moves 5 units towards the
    // other. A minimum of 40 and a maximum of 200 give 45 and 195 with polarity true; 200 and 40
    // give 195 and 45 with polarity false. The smallest accepted travel, 100 to 120, leaves 105 to
    // 115.
    c.polarity = minimumReading < maximumReading;
    c.min = c.polarity ? minimumReading + inset : minimumReading - inset;
    c.max = c.polarity ? maximumReading - inset : maximumReading + inset;
    return c;
}

void CPKPedalCalibrationPane::applyCalibration()
{
    // An invalid pair sends nothing, so the calibration in use stays as it was; showStepTexts
    // makes the same test to show the error note.
    if (deviceManager == nullptr || ! isCalibrationValid())
        return;
    const auto c = calibrationFor (minimumReading.load(), maximumReading.load());
    deviceManager->setPedalPolarity (c.polarity);
    deviceManager->setPedalCalibrationMin (c.min);
    deviceManager->setPedalCalibrationMax (c.max);
}

void CPKPedalCalibrationPane::setStep (int newStep)
{
    // Stored before the readings are cleared or applied: raw values that arrive after this are
    // sorted by the new step, and steps 0 and 3 record none.
    step.store (juce::jlimit (0, 3, newStep));
    if (step.load() == 0)
        resetReadings();
    else if (step.load() == 3)
        applyCalibration();
    repaintRequested = true;
    requestDeferredUpdate (0);
}

void CPKPedalCalibrationPane::showStepTexts()
{
    const int s = step.load();
    if (s == 0)
        resetReadings();
    const auto& texts = stepTexts[s];
    // Only the note changes on a failed result. The buttons keep the texts of step 3, so Retry
    // still leads back to step 0.
    const char* note = s == 3 && ! isCalibrationValid() ? "Calibration_Message_Step4_Error" : texts.note;
    noteLabel->setText (CPKSide::text (note), false);
    primaryButton->setButtonText (CPKSide::text (texts.primary));
    secondaryButton->setButtonText (CPKSide::text (texts.secondary));
}

void CPKPedalCalibrationPane::close()
{
    if (auto* gui = CPKGuiManager::instance())
        gui->resumeFloatingWindows();
    // Tells the destructor that the windows are already back; it runs later, when the message loop
    // deletes the cover.
    floatingWindowsResumed = true;
    coverGuard.closeLater();
}

void CPKPedalCalibrationPane::deferredUpdate (int) { showStepTexts(); }

void CPKPedalCalibrationPane::expressionPedalChanged (CPKAudioDeviceManager*, int, int raw)
{
    // Each raw value replaces the one before, so what counts is where the pedal stands when the
    // user clicks Next, not the furthest point it reached.
    switch (step.load())
    {
        case 1: maximumReading.store (raw); break;
        case 2: minimumReading.store (raw); break;
        default: break;
    }
}

void CPKPedalCalibrationPane::buttonClicked (juce::Button* button)
{
    // The pane lives on until the message loop deletes the cover; a click in between must not move
    // the step or apply a calibration.
    if (coverGuard.isClosing())
        return;
    const int s = step.load();
    if (button == closeButton.get())
        close();
    else if (button == primaryButton.get())
    {
        if (s == 3)
            close();
        else
            setStep (s + 1);
    }
    else if (button == secondaryButton.get())
    {
        if (s == 0)
            close();
        else
            setStep (0);
    }
}

bool CPKPedalCalibrationPane::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // X11 reports the capital's code under Shift or Caps Lock.
    const bool e = code == 'e' || code == 'E';
    const bool w = code == 'w' || code == 'W';
    if (code == juce::KeyPress::escapeKey || e || (w && key.getModifiers().isCommandDown()))
        close();
    // Returned for the closing keys too, so the key travels on to the parent components. The pane
    // still exists here, because close only schedules the deletion.
    return false;
}

void CPKPedalCalibrationPane::resized()
{
    const int w = getWidth(), h = getHeight();
    // At the pane's width of 366 this gives 250, and the note starts at 183 - 125 + 1 = 59.
    const int p = juce::roundToInt (w * 0.6831);
    noteLabel->setBounds (w / 2 - p / 2 + 1, h - 163, p, 69);
    primaryButton->setBounds (238, 279, 78, 23);
    closeButton->setBounds (w - 51, 43, 13, 13);
    secondaryButton->setBounds (158, 279, 78, 23);
    showStepTexts();
}

void CPKPedalCalibrationPane::paint (juce::Graphics& g)
{
    // Images are drawn with the opacity of the current fill, so it is set to full before the first
    // one.
    g.setColour (juce::Colours::black);
    g.setOpacity (1.0f);
    // The backdrop is stretched from its own size to the pane. The skin after it uses a source
    // rectangle as large as the pane, so it is drawn unscaled on top.
    if (backdrop.isValid())
        g.drawImage (backdrop, 0, 0, getWidth(), getHeight(), 0, 0, backdrop.getWidth(), backdrop.getHeight());
    if (paneSkin.isValid())
        g.drawImage (paneSkin, 0, 0, getWidth(), getHeight(), 0, 0, getWidth(), getHeight());
    const int s = juce::jlimit (0, 3, step.load());
    const auto& picture = stepPictures[(size_t) s];
    if (picture.isValid())
        g.drawImageAt (picture, picturePlace.x, picturePlace.y);
    paintPictureTexts (g, s);
}

juce::Rectangle<int> CPKPedalCalibrationPane::gaugeBounds() noexcept { return { picturePlace.x + 152, picturePlace.y + 34, 15, 78 }; }

void CPKPedalCalibrationPane::paintPictureTexts (juce::Graphics& g, int s)
{
    CPKSkinCaption::draw (g, CPKSide::text (pictureCaptions[s]), captionBand + picturePlace, juce::Justification::centred, 11.0f);
    if (s == 0)
        return;
    Travel travel;
    juce::String top = CPKSide::text ("Calibration_Picture_Max"), bottom = CPKSide::text ("Calibration_Picture_Min");
    if (s == 1)
    {
        // Steps 1 and 2 show where to put the pedal, not what was read: first the whole travel
        // with only the top caption, then the lowest 6 percent with only the bottom one, which is
        // 5 lit rows on this gauge. Step 3 draws the readings with both captions.
        travel = { true, 0.0f, 1.0f, {} };
        bottom = {};
    }
    else if (s == 2)
    {
        travel = { true, 0.0f, 0.06f, {} };
        top = {};
    }
    else
        travel = measuredTravel (minimumReading.load(), maximumReading.load());
    paintGauge (g, gaugeBounds(), travel, top, bottom);
}
