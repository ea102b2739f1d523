#include "PedalPaneFixture.h"

#include "common/panes/pedal/CPKExpPedalMeter.h"
#include "common/panes/pedal/CPKPedalCalibrationPane.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKModalBasePane.h"
#include "common/widgets/CPKTextButton.h"
#include "tests/support/TestSupport.h"
#include "tests/common/widgets/DrawnTextContrast.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace
{
struct PedalCalibration : PedalPaneFixture
{
    juce::Component host;
    juce::Component::SafePointer<CPKPedalCalibrationPane> pane;
    juce::Component::SafePointer<CPKModalBasePane> cover;

    void SetUp() override
    {
        PedalPaneFixture::SetUp();
        CPKCommandManager::getInstance();
        host.setSize (970, 681);
    }

    // Opened as the pedal settings pane opens it, with the pedal settings window wanted.
    void open()
    {
        guiManager->setPedalSettingsShown (true);
        guiManager->suspendFloatingWindows();
        auto* p = new CPKPedalCalibrationPane();
        cover = CPKModalBasePane::showOverMainPane (p, &host);
        p->setCover (cover.getComponent());
        pane = p;
    }
    // A raw reading from the device's thread; the manager reports only changes.
    void pedal (int raw)
    {
        devices->pedalValueChanged (nullptr, 0, raw == 77 ? 78 : 77);
        devices->pedalValueChanged (nullptr, 0, raw);
    }
    // Opened and walked to the result, the pedal moved to each reading given (none: not moved).
    void walkToResult (std::optional<int> maximum, std::optional<int> minimum)
    {
        open();
        pane->setStep (1);
        if (maximum)
            pedal (*maximum);
        pane->setStep (2);
        if (minimum)
            pedal (*minimum);
        pane->setStep (3);
        guiManager->tick();
    }
    juce::String noteText() { return pane->getNoteLabel()->getText(); }
    static juce::String text (const char* key) { return CMBXResource::instance()->getString (key); }
    bool commandsOn() { return CPKCommandManager::instance()->commandsEnabled; }
};
} // namespace

TEST (CPKExpPedalMeter, BarCountIsTheTruncatedShareOf45)
{
    const std::pair<int, int> rows[] = { { -5, 0 }, { 0, 0 }, { 2, 0 }, { 3, 1 }, { 64, 22 }, { 126, 44 }, { 127, 45 }, { 300, 45 } };
    for (auto [position, bars] : rows)
        EXPECT_EQ (CPKExpPedalMeter::barCountFor (position), bars) << position;
}

TEST_F (PedalCalibration, MeterFillsUpwardFromRow91AndHalvesItsOpacityWhenDisabled)
{
    CPKExpPedalMeter meter;
    ASSERT_EQ (meter.getWidth(), 7);
    ASSERT_EQ (meter.getHeight(), 94);
    meter.setPosition (64);
    ASSERT_EQ (meter.getBarCount(), 22);
    const auto blue = juce::Colour (0, 100, 255);
    auto shot = meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (3, 91), blue);
    EXPECT_EQ (shot.getPixelAt (4, 91), blue);
    EXPECT_NE (shot.getPixelAt (3, 90), blue) << "a gap between bars";
    EXPECT_EQ (shot.getPixelAt (3, 91 - 2 * 21), blue) << "the 22nd bar";
    EXPECT_NE (shot.getPixelAt (3, 91 - 2 * 22), blue) << "no 23rd bar";
    meter.setEnabled (false);
    shot = meter.createComponentSnapshot (meter.getLocalBounds());
    EXPECT_NE (shot.getPixelAt (3, 91), blue);
    EXPECT_LT (shot.getPixelAt (3, 91).getAlpha(), 255) << "drawn at half opacity";
    EXPECT_GT (shot.getPixelAt (3, 91).getBlue(), shot.getPixelAt (3, 90).getBlue()) << "the bars still show";
    meter.setEnabled (true);
    EXPECT_EQ (meter.createComponentSnapshot (meter.getLocalBounds()).getPixelAt (3, 91), blue);
}

// Every step's picture above its text is drawn, not an empty framed box: the pedal with its amber
// grip and hinge fills the lower part (with the cable to the interface before starting, the arrow
// and the travel gauge in the later steps), and each step shows a picture of its own.
TEST_F (PedalCalibration, EveryStepShowsAPictureOfItsOwn)
{
    open();
    ASSERT_NE (pane.getComponent(), nullptr);
    // The picture stands at (90, 70), 186 x 129; its top rows carry the plate's rule and caption.
    const juce::Rectangle<int> picture (90, 70, 186, 129);
    const juce::Rectangle<int> lower = picture.withTrimmedTop (24).withTrimmedBottom (4);
    std::vector<juce::Image> steps;
    for (int step = 0; step < 4; ++step)
    {
        SCOPED_TRACE (step);
        pane->setStep (step);
        const auto image = drawntext::render (*pane);
        drawntext::saveArtefact (image, "panes/pedal", "calibration_step" + juce::String (step + 1) + ".png");
        EXPECT_GT (drawntext::warmInk (image, lower), 60) << "no pedal grip or hinge in the picture";
        for (const auto& part : { lower, lower.withWidth (93), lower.withTrimmedLeft (120) })
            EXPECT_GT (drawntext::luminanceSpread (image, part), 0.04) << "the picture is an empty box at " << part.toString();
        steps.push_back (image.getClippedImage (picture).createCopy());
    }
    pane->setStep (0);
    for (size_t a = 0; a < steps.size(); ++a)
        for (size_t b = a + 1; b < steps.size(); ++b)
            EXPECT_GT (drawntext::differingPixels (steps[a], steps[b]), 400) << "steps " << a + 1 << " and " << b + 1 << " look alike";
}

TEST_F (PedalCalibration, ReadingsBecomeEndsFiveUnitsInsideOrTheErrorText)
{
    struct Row
    {
        std::optional<int> maximum, minimum; // readings in steps 1 and 2; none: the pedal did not move
        bool valid;
        bool polarity;
        int min, max;
    };
    const Row rows[] = {
        { 230, 20, true, true, 25, 225 },
        { 12, 231, true, false, 226, 17 }, // a pedal mounted the other way round
        { 120, 100, true, true, 105, 115 },   // 20 apart: still a range after the insets
        { 119, 100, false },                   // closer: refused rather than a range of nothing
        { {}, 100, false },                    // Next without moving the pedal in step 1
        { 230, {}, false },
        { 0, 100, false },                     // a maximum of 0 counts as untouched
        { 100, 255, false },                   // as does a minimum of 255
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.maximum.value_or (-1)) + " / " + juce::String (row.minimum.value_or (-1)));
        devices->setPedalPolarity (true);
        devices->setPedalCalibrationMin (10);
        devices->setPedalCalibrationMax (255);
        walkToResult (row.maximum, row.minimum);
        EXPECT_EQ (noteText(), text (row.valid ? "Calibration_Message_Step4_Completed" : "Calibration_Message_Step4_Error"));
        EXPECT_EQ (pane->getPrimaryButton()->getButtonText(), "Quit");
        EXPECT_EQ (pane->getSecondaryButton()->getButtonText(), "Retry");
        EXPECT_EQ (devices->getPedalPolarity(), row.valid ? row.polarity : true);
        EXPECT_EQ (devices->getCalibrationMin(), row.valid ? row.min : 10);
        EXPECT_EQ (devices->getCalibrationMax(), row.valid ? row.max : 255);
        if (row.valid && std::abs (*row.maximum - *row.minimum) - 2 * CPKPedalCalibrationPane::inset >= 127)
        {
            // A full travel reaches 0 and 127, the reversed pedal too.
            EXPECT_EQ (CPKAudioDeviceManager::pedalPositionFor (*row.minimum, devices->getCalibrationMin(), devices->getCalibrationMax(),
                                                                devices->getPedalPolarity()),
                       0);
            EXPECT_EQ (CPKAudioDeviceManager::pedalPositionFor (*row.maximum, devices->getCalibrationMin(), devices->getCalibrationMax(),
                                                                devices->getPedalPolarity()),
                       127);
        }
        pane->getPrimaryButton()->triggerClick(); // Quit
        pump();
        pump();
        EXPECT_EQ (pane.getComponent(), nullptr);
    }
}

// The result's picture shows the travel the readings measured on its gauge (heel at the bottom, toe
// at the top): the span between them lit, a mark at each end taken, nothing for an end never taken.
TEST_F (PedalCalibration, TheResultsGaugeShowsTheTravelMeasured)
{
    struct Row
    {
        const char* what;
        std::optional<int> maximum, minimum;
        double lowerLit, upperLit; // the lit share of the gauge's lower and upper halves, give or take 0.1
        int marks;
    };
    const Row rows[] = {
        { "the whole travel", 255, 0, 1.0, 1.0, 2 },
        { "the heel half", 128, 0, 1.0, 0.0, 2 },
        { "the toe half", 255, 128, 0.0, 1.0, 2 },
        { "a pedal the other way round: toe upwards still", 12, 231, 0.8, 0.95, 2 },
        { "two readings too close for a range", 140, 122, 0.05, 0.05, 2 },
        { "the pedal not moved", {}, {}, 0.0, 0.0, 0 },
        { "only the toe taken", 230, {}, 0.0, 0.0, 1 },
    };
    const auto gauge = CPKPedalCalibrationPane::gaugeBounds();
    // The marks point at the gauge: near their tips they are a few rows high, so that two close
    // ends still make two marks there.
    const int inside = gauge.getX() + gauge.getWidth() / 2, markTips = gauge.getX() - 6;
    const int top = gauge.getY() + 3, bottom = gauge.getBottom() - 3, middle = (top + bottom) / 2;
    auto amber = [] (juce::Colour c) { return c.getRed() > 150 && c.getBlue() < 60 && c.getGreen() > 110; };
    auto green = [] (juce::Colour c) { return c.getGreen() > 150 && c.getRed() < 110 && c.getBlue() < 110; };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        walkToResult (row.maximum, row.minimum);
        const auto image = drawntext::render (*pane);
        drawntext::saveArtefact (image, "panes/pedal", juce::String ("calibration_result_") + row.what + ".png");
        int lower = 0, upper = 0, marks = 0;
        for (int y = top; y < bottom; ++y)
            (y >= middle ? lower : upper) += amber (image.getPixelAt (inside, y)) ? 1 : 0;
        for (int y = gauge.getY() - 8; y < gauge.getBottom() + 8; ++y)
            marks += green (image.getPixelAt (markTips, y)) && ! green (image.getPixelAt (markTips, y - 1)) ? 1 : 0;
        EXPECT_NEAR ((double) lower / (bottom - middle), row.lowerLit, 0.1);
        EXPECT_NEAR ((double) upper / (middle - top), row.upperLit, 0.1);
        EXPECT_EQ (marks, row.marks);
        pane->close();
        pump();
        pump();
    }
}

TEST_F (PedalCalibration, RetryStartsAgainAndStepsZeroAndThreeTakeNoReading)
{
    open();
    pedal (200);
    EXPECT_EQ (pane->getMaximumReading(), CPKPedalCalibrationPane::untouchedMaximum);
    pane->getPrimaryButton()->triggerClick();
    pump();
    guiManager->tick();
    EXPECT_EQ (pane->getStep(), 1);
    EXPECT_EQ (noteText(), text ("Calibration_Message_Step2_SetMaxValue"));
    pedal (210);
    EXPECT_EQ (pane->getMaximumReading(), 210);
    pane->getSecondaryButton()->triggerClick(); // Retry
    pump();
    guiManager->tick();
    EXPECT_EQ (pane->getStep(), 0);
    EXPECT_EQ (pane->getMaximumReading(), CPKPedalCalibrationPane::untouchedMaximum);
    EXPECT_EQ (pane->getMinimumReading(), CPKPedalCalibrationPane::untouchedMinimum);
    EXPECT_EQ (noteText(), text ("Calibration_Message_Step1_BeforeStarting"));
    EXPECT_EQ (pane->getPrimaryButton()->getButtonText(), "Start");
    EXPECT_EQ (pane->getSecondaryButton()->getButtonText(), "Cancel");
    pane->setStep (3);
    pedal (30);
    EXPECT_EQ (pane->getMinimumReading(), CPKPedalCalibrationPane::untouchedMinimum);
}

TEST_F (PedalCalibration, EveryWayOutBringsBackCommandsAndFloatingWindows)
{
    using Way = std::function<void (CPKPedalCalibrationPane&)>;
    const std::pair<const char*, Way> ways[] = {
        { "Cancel", [] (CPKPedalCalibrationPane& p) { p.getSecondaryButton()->triggerClick(); } },
        { "Quit", [] (CPKPedalCalibrationPane& p) { p.setStep (3); p.getPrimaryButton()->triggerClick(); } },
        { "close box", [] (CPKPedalCalibrationPane& p) { p.getCloseButton()->triggerClick(); } },
        { "Escape", [] (CPKPedalCalibrationPane& p) { EXPECT_FALSE (p.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); } },
        { "e", [] (CPKPedalCalibrationPane& p) { EXPECT_FALSE (p.keyPressed (juce::KeyPress ('e'))); } },
        { "Shift+E (X11 gives 69)", [] (CPKPedalCalibrationPane& p) {
             EXPECT_FALSE (p.keyPressed (juce::KeyPress ('E', juce::ModifierKeys::shiftModifier, 'E')));
         } },
        { "Ctrl+W", [] (CPKPedalCalibrationPane& p) {
             EXPECT_FALSE (p.keyPressed (juce::KeyPress ('w', juce::ModifierKeys::ctrlModifier, 0)));
         } },
        { "shutdown: the main pane goes", nullptr },
    };
    for (const auto& [name, way] : ways)
    {
        SCOPED_TRACE (name);
        auto* parent = new juce::Component();
        parent->setSize (970, 681);
        guiManager->setPedalSettingsShown (true);
        guiManager->suspendFloatingWindows();
        auto* p = new CPKPedalCalibrationPane();
        auto* c = CPKModalBasePane::showOverMainPane (p, parent);
        p->setCover (c);
        pane = p;
        EXPECT_FALSE (commandsOn());
        EXPECT_FALSE (guiManager->isPedalSettingsShown());
        if (way)
            way (*p);
        else
            delete parent;
        pump();
        pump();
        EXPECT_EQ (pane.getComponent(), nullptr);
        EXPECT_TRUE (commandsOn());
        EXPECT_TRUE (guiManager->isPedalSettingsShown());
        if (way)
            delete parent;
    }
    // Other keys leave it open.
    open();
    EXPECT_FALSE (pane->keyPressed (juce::KeyPress ('w')));
    EXPECT_FALSE (pane->keyPressed (juce::KeyPress ('x')));
    pump();
    EXPECT_NE (pane.getComponent(), nullptr);
    EXPECT_FALSE (commandsOn());
}

// Opened while another window of the program lies over the main window (the preferences): the main
// window comes to the front, so the X server draws the calibration pane over that window.
TEST_F (PedalCalibration, OpensAboveAnotherWindowOfTheProgram)
{
    ASSERT_TRUE (plektra::test::hasProgram ("xwininfo")) << "scripts/deps.sh installs x11-utils";
    host.setBounds (0, 0, 970, 681);
    host.addToDesktop (0);
    host.setVisible (true);
    juce::DocumentWindow preferences ("Preferences", juce::Colours::grey, 0, true);
    preferences.setBounds (200, 150, 500, 400);
    preferences.setVisible (true);
    preferences.toFront (false);
    pump (100);
    // Bottom to top, as the server stacks the root's children.
    auto stackedAbove = [] (juce::Component& upper, juce::Component& lower) {
        std::string out;
        plektra::test::runProgram ({ "xwininfo", "-root", "-children" }, &out);
        auto at = [&] (juce::Component& c) {
            const auto id = juce::String::toHexString ((juce::pointer_sized_int) c.getPeer()->getNativeHandle());
            const auto found = out.find ("0x" + id.toStdString() + " ");
            return found == std::string::npos ? std::string::npos : found;
        };
        const auto u = at (upper), l = at (lower);
        // xwininfo lists the top window first.
        return u != std::string::npos && l != std::string::npos && u < l;
    };
    ASSERT_TRUE (stackedAbove (preferences, host));
    open();
    EXPECT_TRUE (plektra::test::waitUntil ([&] { pump (20); return stackedAbove (host, preferences); }, 20));
    host.removeFromDesktop();
}
