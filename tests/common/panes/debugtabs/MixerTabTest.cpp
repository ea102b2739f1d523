/*
 * Checks the mixer page against the two mixer units behind it, the stored audition level and the
 * real output of the audio processor. The page tests change a control, let messages run where a
 * click was queued, and then read the unit, the processor flag or the preferences instead of
 * trusting the page. Other tests push samples through a bare mixer, through the processor with a
 * playing song, and through the processor on a second thread. Tests that link the processor to a
 * player or engine must clear processingEnabled and the links before those locals go, because the
 * processor is a shared instance that outlives them.
 */
#include "tests/common/panes/debugtabs/DebugTabFixture.h"
#include "tests/common/player/PlayerTestUtil.h"

#include "common/audio/CPKAudioProcessor.h"
#include "common/debug/CPKDebugMixerPane.h"
#include "common/widgets/CPKDragEditLabel.h"
#include "effects/utility/CMixerVstBase.h"
#include "effects/utility/CMixer5chVst.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// The audition level is read from unit 7 as parameter 4, while the post processing type is read
// from unit 8, so a test must ask the right one.
constexpr int inputMixer = 7, outputMixer = 8, auditionVolume = 4;

// Adds to the common fixture the shared processor and two ways to read the audition level: as
// stored and as the unit holds it.
struct MixerTab : DebugTabs
{
    // Borrowed from instance() and never deleted here; whatever a test links into it stays linked
    // until the test unlinks it.
    CPKAudioProcessor* processor = nullptr;
    void SetUp() override
    {
        DebugTabs::SetUp();
        processor = CPKAudioProcessor::instance();
    }
    // The default fallback of -1.0 lies outside the slider's range, so a missing entry cannot pass
    // for a stored 0.0.
    double storedLevel (double fallback = -1.0) const
    {
        return CPKPreferences::instance()->getDoubleValue ("Mixer2", "Settings", "AuditionLevel", fallback);
    }
    float unitLevel() const { return CPKDebugMixerPane::mixerUnit (inputMixer)->getParameter (auditionVolume); }
};
} // namespace

TEST_F (MixerTab, ANewTabShowsTheUnitsStateAndStoresTheSlidersLevelMovedOrNot)
{
    {
        // The page lives in its own block because the stored level is read after the page has been
        // destroyed.
        CPKDebugMixerPane mixer;
        EXPECT_EQ (mixer.getName(), "DebugMixerPane");
        const TabRow rows[] = {
            { "new label", nullptr, 80, 255, 80, 24 },
            { "ToggleButtonSaturation", "Saturation", 10, 94, 150, 24 },
            { "ToggleButtonBypassMixer", "Bypass Mixer (only Player, Pitch Shift, Time Stretch, Sieve)", 10, 150, 465, 24 },
            { "ToggleButtonClipper", "Clipper", 10, 74, 150, 24 },
            { "ToggleButtonNone", "None", 10, 54, 150, 24 },
            { "new label", "Select the post processing type.", 5, 30, 270, 24 },
            { "LabelTitle", "Mixer", 5, 5, 100, 25 },
            { "new label", "If true, you can check only the player's sound.", 10, 130, 355, 24 },
            { "new slider", nullptr, 10, 215, 240, 24 },
            { "new label", "Audition Volume", 10, 195, 150, 24 },
            { "new label", nullptr, 260, 215, 85, 24 },
        };
        // Same order as the rows above. Where a row has nullptr for its text, the two labels'
        // texts are checked separately below: "0.0" for the drag label, the engine's wording for
        // the level label.
        juce::Component* children[] = { mixer.getDragEditLabel(), mixer.getSaturationToggle(), mixer.getBypassToggle(),
                                        mixer.getClipperToggle(), mixer.getNoneToggle(), mixer.getPromptLabel(),
                                        mixer.getTitleLabel(), mixer.getHintLabel(), mixer.getAuditionSlider(),
                                        mixer.getCaptionLabel(), mixer.getLevelLabel() };
        for (int i = 0; i < 11; ++i)
            expectRow (children[i], rows[i], i);
        expectDebugLabel (*mixer.getTitleLabel(), 18.0f, true);
        expectDebugLabel (*mixer.getPromptLabel(), 15.0f, false);
        EXPECT_EQ (mixer.getDragEditLabel()->getText(), "0.0");

        // The units' state from the start: Clipper, the mixer on, the default audition level.
        EXPECT_TRUE (mixer.getClipperToggle()->getToggleState());
        EXPECT_FALSE (mixer.getNoneToggle()->getToggleState() || mixer.getSaturationToggle()->getToggleState());
        EXPECT_FALSE (mixer.getBypassToggle()->getToggleState());
        EXPECT_TRUE (mixer.getNoneToggle()->isEnabled());
        // The unit holds 0.795276 while the slider, which works in coarser steps, shows 0.80.
        EXPECT_FLOAT_EQ (unitLevel(), 0.795276f);
        EXPECT_EQ (mixer.getAuditionSlider()->getTextFromValue (mixer.getAuditionSlider()->getValue()), "0.80");
        juce::String text;
        // The expected text comes from the engine, so the label must agree with the unit's own
        // wording and no number is fixed here.
        engine->getParameterValueText (text, inputMixer, auditionVolume, 0);
        EXPECT_EQ (mixer.getLevelLabel()->getText(), text);
        EXPECT_TRUE (text.endsWith ("dB"));
        EXPECT_GT (inkedPixels (shoot (mixer, "mixer")), 300);
    }
    // It is the slider's value that is stored: 0.795276 would miss 0.8 by about 0.0047, far more
    // than the 1e-9 allowed.
    EXPECT_NEAR (storedLevel(), 0.8, 1e-9) << "a first visit stores the level the untouched slider shows";

    {
        CPKDebugMixerPane mixer;
        // The synchronous notification runs the listeners before setValue returns, so the unit can
        // be read on the next line without pumping messages.
        mixer.getAuditionSlider()->setValue (0.5, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (unitLevel(), 0.5f);
    }
    EXPECT_DOUBLE_EQ (storedLevel(), 0.5);

    // A stored level beyond the range reaches the unit, which holds it at 1; the page, left alone,
    // stores the level it took.
    CPKPreferences::instance()->setDoubleValue ("Mixer2", "Settings", "AuditionLevel", 1.5);
    {
        CPKDebugMixerPane mixer;
        EXPECT_FLOAT_EQ (unitLevel(), 1.0f);
        EXPECT_DOUBLE_EQ (mixer.getAuditionSlider()->getValue(), 1.0);
    }
    EXPECT_DOUBLE_EQ (storedLevel(), 1.0);

    // Set again because the page before has just replaced the 1.5 with 1.0. This time the slider
    // is moved before the page closes.
    CPKPreferences::instance()->setDoubleValue ("Mixer2", "Settings", "AuditionLevel", 1.5);
    {
        CPKDebugMixerPane mixer;
        EXPECT_FLOAT_EQ (unitLevel(), 1.0f);
        EXPECT_DOUBLE_EQ (mixer.getAuditionSlider()->getValue(), 1.0);
        mixer.getAuditionSlider()->setValue (0.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (unitLevel(), 0.0f);
        juce::String text;
        engine->getParameterValueText (text, inputMixer, auditionVolume, 0);
        EXPECT_EQ (mixer.getLevelLabel()->getText(), text);
    }
    // Zero is a real level and has to be stored as such; a missing entry would read as -1.0.
    EXPECT_DOUBLE_EQ (storedLevel(), 0.0);
}

TEST_F (MixerTab, TheRadioButtonsSetTheTypeAndBypassSwitchesTheProcessorsMixer)
{
    CPKDebugMixerPane mixer;
    auto* output = CPKDebugMixerPane::mixerUnit (outputMixer);
    ASSERT_NE (output, nullptr);
    // A new page starts on Clipper, so None comes first to make the first click a real change. The
    // second Clipper click checks that a button already chosen stays on and keeps type 1.
    const struct
    {
        juce::ToggleButton* button;
        int type;
    } cases[] = { { mixer.getNoneToggle(), 0 }, { mixer.getSaturationToggle(), 2 }, { mixer.getClipperToggle(), 1 },
                  { mixer.getClipperToggle(), 1 } };
    for (auto& c : cases)
    {
        // triggerClick only queues the click; without the pump the old type would still be read.
        c.button->triggerClick();
        pump();
        EXPECT_EQ (output->getPostProcessType(), c.type);
        EXPECT_TRUE (c.button->getToggleState());
    }

    mixer.getBypassToggle()->triggerClick();
    pump();
    // The two are opposites: the toggle switched on means outputMixerOn is false.
    EXPECT_FALSE (processor->outputMixerOn.load());
    EXPECT_TRUE (mixer.getBypassToggle()->getToggleState());
    for (auto* t : { mixer.getNoneToggle(), mixer.getClipperToggle(), mixer.getSaturationToggle() })
        EXPECT_FALSE (t->isEnabled());
    mixer.getBypassToggle()->triggerClick();
    pump();
    EXPECT_TRUE (processor->outputMixerOn.load());
    EXPECT_FALSE (mixer.getBypassToggle()->getToggleState());
    EXPECT_TRUE (mixer.getSaturationToggle()->isEnabled());
}

// The output mixer on a sum beyond full scale: Clipper holds it at ±1, None passes it, Saturation
// bends the unclipped sum with tanh.
TEST (CMixerPostProcess, EachTypeTreatsASumBeyondFullScaleItsOwnWay)
{
    // At 0.01 radians a frame, 4096 frames make about 6.5 cycles, so the sine reaches its crest of
    // 1.8 on both sides of zero.
    constexpr int frames = 4096;
    std::vector<float> loud (frames), quiet (frames, 0.0f);
    for (int i = 0; i < frames; ++i)
        loud[(size_t) i] = 1.8f * (float) std::sin (0.01 * i);
    // Builds a new mixer for each type, so no state carries over from one run to the next. The
    // loud signal feeds the first two of the ten inputs and the other eight get silence. Four
    // output buffers are supplied, but the first alone is returned.
    auto run = [&] (int type) {
        CMixer5chVst m (nullptr);
        m.setSampleRate (44100.0f);
        m.setPostProcessType (type);
        std::vector<float> l (frames), r (frames), l2 (frames), r2 (frames);
        float* in[10] = { loud.data(), loud.data() };
        for (int k = 2; k < 10; ++k)
            in[k] = quiet.data();
        float* out[] = { l.data(), r.data(), l2.data(), r2.data() };
        m.processReplacing (in, out, frames);
        return l;
    };
    // The None run is the reference for the other two. Where it gives 1.3, Clipper must give 1.0
    // and Saturation tanh(1.3), about 0.862.
    const auto clipped = run (1), open = run (0), bent = run (2);
    float peakOpen = 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        const size_t k = (size_t) i;
        // ASSERT stops at the first bad frame, where EXPECT could print thousands of failures.
        ASSERT_LE (std::abs (clipped[k]), 1.0f) << i;
        ASSERT_FLOAT_EQ (clipped[k], std::clamp (open[k], -1.0f, 1.0f)) << i;
        ASSERT_NEAR (bent[k], std::tanh (open[k]), 1e-6f) << i;
        ASSERT_LT (std::abs (bent[k]), 1.0f) << i;
        peakOpen = std::max (peakOpen, std::abs (open[k]));
    }
    // Guards the loop above: if the sum stayed within full scale, the clamp would change nothing
    // and a Clipper that did nothing would pass.
    EXPECT_GT (peakOpen, 1.2f) << "the sum really goes beyond full scale";
    // This mixer has had no type set, so the 1 read back is also the type a new unit starts with.
    CMixer5chVst m (nullptr);
    m.setPostProcessType (7);
    EXPECT_EQ (m.getPostProcessType(), 1) << "an unknown type is refused";
}

// "Bypass Mixer" with a song playing and a guitar ramp at the input: the outputs carry the player's
// signal alone, frame for frame; numpy compares them with the song.
TEST_F (MixerTab, BypassedOutputsCarryThePlayersSignalAndNoGuitar)
{
    // Declared before the player so that it is destroyed after it; the song file lies in this
    // folder.
    playertest::ScratchFolder scratch;
    // 120 blocks of 512 are 61440 frames, about 1.4 of the song's 3 seconds, so the song does not
    // run out during the test.
    constexpr int songFrames = 3 * 44100, block = 512, blocks = 120;
    std::vector<float> songL (songFrames), songR (songFrames);
    // The channels differ in pitch and level, so swapped or mixed channels would not match the
    // song.
    for (int i = 0; i < songFrames; ++i)
    {
        songL[(size_t) i] = 0.4f * (float) std::sin (2.0 * 3.141592653589793 * 330.0 * i / 44100.0);
        songR[(size_t) i] = 0.3f * (float) std::sin (2.0 * 3.141592653589793 * 495.0 * i / 44100.0);
    }
    const auto file = scratch.folder.getChildFile ("song.wav");
    playertest::writeFloatWav (file, songL, songR);
    auto player = playertest::makePlayer();
    ASSERT_TRUE (playertest::loadAndWait (*player, file));
    player->startRecordingAndPlay();

    // The processor gets a bare pointer while the unique owner stays here, so the links must be
    // cleared before player goes out of scope.
    processor->setLinks (player.get(), nullptr, engine, nullptr);
    processor->setSampleRate (44100.0);
    processor->setBlockSize (2 * block);
    processor->prepare();
    // Switched on last, after the links, rate, block size and prepare are in place.
    processor->processingEnabled = true;

    CPKDebugMixerPane mixer;
    mixer.getBypassToggle()->triggerClick();
    pump();
    // An ASSERT, since comparing the output with the song means nothing while the mixer is still
    // on.
    ASSERT_FALSE (processor->outputMixerOn.load());

    // 2000 frames a ramp, from -0.9 up to just under 0.9. It is unlike either sine, so leaked
    // guitar can be told from the song.
    std::vector<float> guitar (blocks * block), outL, outR;
    for (size_t i = 0; i < guitar.size(); ++i)
        guitar[i] = -0.9f + 1.8f * (float) (i % 2000) / 2000.0f; // a rising ramp, again and again
    std::vector<float> l (block), r (block);
    // The header has no increment: b moves on at the end of the body, once a block has really been
    // played.
    for (int b = 0; b < blocks;)
    {
        // The device's buffers arrive holding the input, as an in-place device hands them over.
        std::copy_n (guitar.begin() + b * block, block, l.begin());
        // Refilled on each pass, a retry included, because process writes its result over these
        // same buffers.
        std::copy_n (guitar.begin() + b * block, block, r.begin());
        const float* in[] = { guitar.data() + b * block, guitar.data() + b * block };
        float* out[] = { l.data(), r.data() };
        // Read before the call, so that a change afterwards shows that this very block was
        // skipped. Its output is then not kept and the same b runs again, which keeps the output
        // in step with the song.
        const auto skipped = player->getSkippedBlocks();
        processor->process (in, 2, out, 2, block);
        if (player->getSkippedBlocks() != skipped)
            continue; // the player's thread held its lock: the block moved nothing; played again
        outL.insert (outL.end(), l.begin(), l.end());
        outR.insert (outR.end(), r.begin(), r.end());
        ++b;
        // No device clock paces this loop, so it waits for the player's ring to fill again before
        // the next block. Near the end of the file the ring may never reach 12000, hence the
        // second way out of the wait.
        if (player->getSieveRingFill() < 12000)
            playertest::waitFor ([&] { return player->getSieveRingFill() >= 12000 || player->isReadAheadAtEnd(); }, 2.0);
    }
    // Processing is switched off before the links are taken away, the reverse of the set-up.
    processor->processingEnabled = false;
    processor->setLinks (nullptr, nullptr, nullptr, nullptr);

    const auto dir = juce::File (juce::String (plektra::test::freshDir ("bypass").string()));
    // Writes the bare floats with no header, so the reader must know the sample type and take the
    // length from the file size.
    auto dump = [&] (const char* name, const std::vector<float>& v) {
        dir.getChildFile (name).replaceWithData (v.data(), v.size() * sizeof (float));
    };
    dump ("song_l.f32", songL);
    dump ("song_r.f32", songR);
    dump ("guitar.f32", guitar);
    dump ("out_l.f32", outL);
    dump ("out_r.f32", outR);
    juce::ChildProcess python;
    // Both streams are captured so that a Python error is printed with the failed check.
    ASSERT_TRUE (python.start (juce::StringArray { PLEKTRA_PYTHON, juce::String (DEBUG_TABS_TEST_DIR) + "/bypass_oracle.py",
                                                   dir.getFullPathName() },
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // Read before waiting: this call drains the pipe until the script ends, while a script with
    // much to say could block on a full pipe if it were waited for first.
    const auto said = python.readAllProcessOutput();
    python.waitForProcessToFinish (60000);
    EXPECT_EQ (python.getExitCode(), 0u) << said;
}

// Type, bypass and level change from the message thread while blocks run on another: every block
// sees whole values (run under ThreadSanitizer by the tsan preset).
TEST_F (MixerTab, TogglingTypeBypassAndLevelWhileBlocksRunIsSafe)
{
    constexpr int block = 256;
    // No player is linked here; the sine made in the audio thread is the input.
    processor->setLinks (nullptr, nullptr, engine, nullptr);
    processor->setSampleRate (44100.0);
    processor->setBlockSize (2 * block);
    processor->prepare();
    processor->processingEnabled = true;
    CPKDebugMixerPane mixer;

    // These three atomics are the test's own shared state. The sample buffers belong to the audio
    // thread's lambda alone.
    std::atomic<bool> stop { false };
    std::atomic<int> blocksRun { 0 }, badSamples { 0 };
    std::thread audio ([&] {
        std::vector<float> in (block), l (block), r (block);
        for (int i = 0; i < block; ++i)
            in[(size_t) i] = 0.9f * (float) std::sin (0.05 * i);
        while (! stop.load())
        {
            const float* ins[] = { in.data(), in.data() };
            float* outs[] = { l.data(), r.data() };
            processor->process (ins, 2, outs, 2, block);
            for (int i = 0; i < block; ++i)
                if (! std::isfinite (l[(size_t) i]) || ! std::isfinite (r[(size_t) i]))
                    ++badSamples;
            ++blocksRun;
        }
    });
    juce::ToggleButton* types[] = { mixer.getNoneToggle(), mixer.getClipperToggle(), mixer.getSaturationToggle() };
    // Bypass is clicked at k = 0, 7, 14 up to 294, 43 times in all, and the level climbs from 0.00
    // to 0.99 three times over.
    for (int k = 0; k < 300; ++k)
    {
        // The type buttons are disabled while bypass is on, so their turns in those rounds are
        // passed over.
        if (types[k % 3]->isEnabled())
            types[k % 3]->triggerClick();
        if (k % 7 == 0)
            mixer.getBypassToggle()->triggerClick();
        mixer.getAuditionSlider()->setValue ((k % 100) / 100.0, juce::sendNotificationSync);
        pump (1);
    }
    stop = true;
    // The join comes before the links are cleared, so no block is running when the engine is taken
    // away. Nothing between starting the thread and this line may return early, as an ASSERT
    // would: destroying a std::thread that is still joinable ends the program.
    audio.join();
    processor->processingEnabled = false;
    processor->setLinks (nullptr, nullptr, nullptr, nullptr);
    // Without a minimum number of blocks, zero bad samples would also be the result of a thread
    // that hardly ran.
    EXPECT_GT (blocksRun.load(), 10);
    EXPECT_EQ (badSamples.load(), 0);
}
