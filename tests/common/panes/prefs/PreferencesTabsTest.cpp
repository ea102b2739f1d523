/*
 * Works the preference pages as a user would and reads back what reached the store, the managers
 * or the sound service. A test usually prepares the stored value first, builds the page from it,
 * then operates a control and compares. Changes sent with sendNotificationSync are checked
 * straight away, while those that travel as messages are checked after a pump(). Plain switches go
 * through checkToggles with a table of their keys. The sound service and the default look and feel
 * are shared by the whole process, so the tests that install their own clear them before they end.
 */
#include "tests/common/panes/prefs/PrefsFixture.h"
#include "tests/common/gui/InterfaceLanguage.h"

#include "common/app/CPKCpuSelector.h"
#include "common/app/SearchTabs.h"
#include "common/panes/prefs/CPKAudioSettingPane.h"
#include "common/panes/prefs/CPKPreferencesGeneralPane.h"
#include "common/panes/prefs/CPKPreferencesHardwarePane.h"
#include "common/panes/prefs/CPKPreferencesRecordingPane.h"
#include "common/panes/prefs/CPKPreferencesSmallTabs.h"
#include "common/panes/prefs/CPKSoundSystemChoice.h"
#include "common/panes/shell/CPKAlertPanes.h"
#include "common/widgets/CPKComboBox.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKToggleButton.h"

#include <sys/resource.h>
#include <thread>

namespace
{
using PreferencesTabsTest = PrefsFixture;

// One row of a switch table: the child's name on the page, and the section, group and key under
// which its value is stored.
struct ToggleCase
{
    const char* control;
    const char* section;
    const char* group;
    const char* key;
    bool inverted;   // the switch shows the inverse of the stored value
};

// Clicks each switch twice and reads back what was stored after each click.
template <typename Pane>
void checkToggles (Pane& pane, std::initializer_list<ToggleCase> cases)
{
    for (const auto& c : cases)
    {
        auto* toggle = dynamic_cast<juce::Button*> (pane.child (c.control));
        // ASSERT leaves this helper, not the calling test: a missing switch skips the rest of its
        // table, and the caller carries on.
        ASSERT_NE (toggle, nullptr) << c.control;
        // Two clicks cover both positions whatever the switch starts with, and leave it as it was.
        for (int round = 0; round < 2; ++round)
        {
            PrefsFixture::click (toggle);
            const bool on = toggle->getToggleState();
            // A plain switch that is on gives true != false, so "1" is expected; an inverted one
            // that is on gives true != true, so "0".
            const auto expected = (on != c.inverted) ? "1" : "0";
            EXPECT_EQ (PrefsFixture::stored (c.section, c.group, c.key), expected) << c.control << " round " << round;
        }
    }
}
} // namespace

TEST_F (PreferencesTabsTest, GeneralSwitchesWriteTheirKeys)
{
    CPKPreferencesGeneralContent content;
    checkToggles (content, { { "ButtonAskWhenDeleting", "Confirmation", "Settings", "ListItemDeleteWarning", false },
                             { "ButtonAskPerformanceSetting", "Confirmation", "Settings", "VisualFxSettingWarning", false },
                             { "ButtonAskGuitarProgramOverwrite", "Confirmation", "Settings", "GuitarProgramOverwriteWarning", false },
                             { "ButtonAskSieveProgramOverwrite", "Confirmation", "Settings", "SieveProgramOverwriteWarning", false },
                             { "ButtonAutoStartOnOff", "Start", "Settings", "AutoStart", false } });
    // The manager-held switches change the managers, not the store.
    const bool hints = guiManager->getShowHints();
    // Compared with the value read before the click, so the test does not depend on how the
    // manager starts out.
    click (content.child ("ButtonShowHints"));
    EXPECT_NE (guiManager->getShowHints(), hints);
    const bool song = CPKAutoloadManager::instance()->canLoad ("Music");
    click (content.child ("ButtonAutoloadSong"));
    EXPECT_NE (CPKAutoloadManager::instance()->canLoad ("Music"), song);
}

TEST_F (PreferencesTabsTest, KnobModeOutsideItsChoicesShowsLinearAndIsNeverStoredAsMinusOne)
{
    // Written before the page is built, so that the page meets the odd value while it fills its
    // controls.
    prefs().setIntValue ("BasicOperation", "Settings", "KnobMode", 5);
    CPKPreferencesGeneralContent content;
    pump();
    auto* box = dynamic_cast<juce::ComboBox*> (content.child ("ComboBoxKnobMode"));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getSelectedItemIndex(), 0);
    // A combo box without a selection reports index -1; showing the page must not carry that into
    // the store.
    EXPECT_NE (stored ("BasicOperation", "Settings", "KnobMode"), "-1");
    // The synchronous notification runs the listeners inside this call, so the store can be read
    // without a pump.
    box->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (stored ("BasicOperation", "Settings", "KnobMode"), "1");
}

TEST_F (PreferencesTabsTest, UrlFieldStoresOnlyUsableTemplatesAndEscapeRestoresTheStore)
{
    const auto before = "https://tabs.example/search?title=@query";
    prefs().setTabSearchUrl (before);
    CPKPreferencesGeneralContent content;
    // A free-standing editor will do, because the page's callbacks get the editor as their
    // argument.
    juce::TextEditor editor;
    struct Case
    {
        const char* typed;
        bool kept;
    };
    // The refused texts fail in different ways: two have @query but no web scheme, one has a web
    // scheme but no @query, and one is empty.
    for (const auto& c : { Case { "https://tabs.example/s?q=@query&x=1", true }, Case { "file:///etc/passwd?q=@query", false },
                           Case { "javascript:alert(1)//?q=@query", false }, Case { "http://tabs.example/s?q=plain", false },
                           Case { "", false } })
    {
        // Each case starts from the same template, since an accepted text replaces the stored one.
        prefs().setTabSearchUrl (before);
        editor.setText (c.typed, false);
        content.osTextEditorTextChanged (editor);
        // For a refused text the store still holds the earlier template, so the comparison gives
        // false, the same as kept.
        EXPECT_EQ (prefs().getTabSearchUrl() == juce::String (c.typed), c.kept) << c.typed;
        // Matters most for the accepted text, which is already stored by now and has to give way
        // to the earlier template again.
        content.osTextEditorEscapeKeyPressed (editor);
        EXPECT_EQ (prefs().getTabSearchUrl(), before) << c.typed;
    }
    click (content.child ("ButtonInitializeURL"));
    EXPECT_EQ (prefs().getTabSearchUrl(), SearchTabs::getDefaultUrl());
}

TEST_F (PreferencesTabsTest, AWriteFromAnotherThreadReachesTheControlsOnTheMessageThread)
{
    CPKPreferencesGeneralContent content;
    auto* toggle = dynamic_cast<juce::Button*> (content.child ("ButtonAskWhenDeleting"));
    ASSERT_NE (toggle, nullptr);
    EXPECT_TRUE (toggle->getToggleState());
    // join() makes sure the write is finished before the next check, so an unchanged switch there
    // is not a matter of timing.
    std::thread ([] { CPKPreferences::instance()->setIntValue ("Confirmation", "Settings", "ListItemDeleteWarning", 0); }).join();
    EXPECT_TRUE (toggle->getToggleState());   // not touched on the writer's thread
    pump();
    EXPECT_FALSE (toggle->getToggleState());
}

TEST_F (PreferencesTabsTest, SieveAndPlayerSwitchesWriteTheirKeysSomeInverted)
{
    CPKPreferencesSievePane sieve;
    checkToggles (sieve, { { "ButtonInterlock", "SieveHelper", "Settings", "InterlockDirectionAndPan", false },
                           { "ButtonShowEditPane", "SieveHelper", "Settings", "AutoShowEditPane", false } });
    // The last two rows are inverted: with ButtonGlobalPitchChange on, "0" is stored under
    // GlobalPitchChange.
    CPKPreferencesMusicPlayerPane player;
    checkToggles (player, { { "ButtonAutoPitchOn", "Player", "Settings", "AutoPitchOn", false },
                            { "ButtonAutoTempoOn", "Player", "Settings", "AutoTempoOn", false },
                            { "ButtonGlobalPitchChange", "Player", "Settings", "GlobalPitchChange", true },
                            { "ButtonTempoPitchChange", "Player", "Settings", "GlobalTempoChange", true } });
}

TEST_F (PreferencesTabsTest, SnapshotPeriodIsNeverStoredAsZero)
{
    auto* snapshots = CPKSnapshotManager::instance();
    // 0 and 31 lie outside the 1 to 7 days the box can show, and 3 lies inside.
    for (int storedDays : { 0, 31, 3 })
    {
        snapshots->saveDays = storedDays;
        CPKPreferencesGuitarProgramPane pane;
        pump();
        auto* box = dynamic_cast<juce::ComboBox*> (pane.child ("ComboBoxStoragePeriod"));
        ASSERT_NE (box, nullptr);
        // Item ids are the days themselves, and id 0 means that nothing is selected: 3 selects id
        // 3, while 31 leaves the box at 0.
        EXPECT_EQ (box->getSelectedId(), storedDays >= 1 && storedDays <= 7 ? storedDays : 0);
        // For 0 and 31 the box reports id 0 here. Taking that over would turn a stored 31 into 0;
        // with 3 selected the value stays 3 in either case.
        pane.comboBoxChanged (box);   // an announcement with nothing selected
        EXPECT_EQ (snapshots->saveDays, storedDays);
        box->setSelectedId (5, juce::sendNotificationSync);
        EXPECT_EQ (snapshots->saveDays, 5);
    }
    CPKPreferencesGuitarProgramPane pane;
    const bool kept = snapshots->saveEnabled;
    auto* quitting = dynamic_cast<juce::Button*> (pane.child ("ButtonClearWhenQuitting"));
    // The switch speaks of clearing while the manager holds saving, so the two are opposites. If
    // saveEnabled was true, the click makes it false and the switch shows on, which equals the old
    // value.
    click (quitting);
    EXPECT_EQ (snapshots->saveEnabled, ! kept);
    EXPECT_EQ (quitting->getToggleState(), kept);
}

TEST_F (PreferencesTabsTest, RecordingControlsWriteTheirKeysAndTheMixer)
{
    // 7 is no entry of the format box, so the page has to fall back to the first one.
    prefs().setIntValue ("Recording", "Settings", "Format", 7);
    CPKPreferencesRecordingPane pane;
    pump();
    EXPECT_EQ (pane.getWidth(), 610);
    EXPECT_EQ (pane.getHeight(), 268);
    EXPECT_EQ (pane.getFormatBox().getSelectedItemIndex(), 0);   // Format 7 reads as WAV
    EXPECT_FALSE (pane.getBitRateBox().isEnabled());
    pane.getFormatBox().setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (stored ("Recording", "Settings", "Format"), "2");
    // The stored key is there at once; the state of the bit rate box is read after the messages
    // have run.
    pump();
    EXPECT_TRUE (pane.getBitRateBox().isEnabled());
    // The list position is not what gets stored: index 6 is written as its length in minutes,
    // "120".
    pane.getMaxTimeBox().setSelectedItemIndex (6, juce::sendNotificationSync);
    EXPECT_EQ (stored ("Recording", "Settings", "MaxRecTimeAsMinutes"), "120");

    auto* engine = CPKEffectManager::instance();
    // Ends with off, so the metronome flag is left at 0 in the mixer.
    for (bool on : { true, false })
    {
        // The state is set silently and the handler then called by hand, so that it runs once per
        // round with the new state already in place.
        pane.getMetronomeToggle().setToggleState (on, juce::dontSendNotification);
        pane.buttonClicked (&pane.getMetronomeToggle());
        EXPECT_EQ (stored ("Recording", "Settings", "RecMetronome"), on ? "1" : "0");
        EXPECT_EQ (engine->getParameterValue (CPKPreferencesRecordingPane::metronomeMixerKind,
                                              CPKPreferencesRecordingPane::metronomeRecordFlag, -1),
                   on ? 1.0f : 0.0f);
    }
    pane.getThresholdSlider().setValue (0.8, juce::sendNotificationSync);
    // The stored text is compared with what the slider reports after setting, not with the 0.8
    // passed in, because a slider may round to its own steps.
    const double shown = pane.getThresholdSlider().getValue();
    EXPECT_NEAR (shown, 0.8, 1e-6);
    EXPECT_EQ (stored ("Recording", "Settings", "Threhold"), juce::String::formatted ("%.9g", shown));
}

TEST_F (PreferencesTabsTest, BufferSizePositions)
{
    juce::SparseSet<int> sizes;
    // addRange takes a half-open range, so { s, s + 1 } adds the single size s.
    for (int s : { 48, 64, 96, 128, 160, 192, 224, 256, 288, 320, 384, 448, 512 })
        sizes.addRange ({ s, s + 1 });
    // Positions count from 0 through the sizes offered: 48 is at 0 and 256, the eighth, at 7. 1024
    // is not among them and gets 3, the place of 128.
    EXPECT_EQ (CPKPreferencesHardwarePane::positionFor (sizes, 256), 7);
    EXPECT_EQ (CPKPreferencesHardwarePane::positionFor (sizes, 48), 0);
    EXPECT_EQ (CPKPreferencesHardwarePane::positionFor (sizes, 1024), 3);
    // The other page counts differently: 256 is at 5 here against 7 above, and both 160 and 0 give
    // 2.
    EXPECT_EQ (CPKAudioSettingPane::positionFor (256), 5);
    EXPECT_EQ (CPKAudioSettingPane::positionFor (160), 2);
    EXPECT_EQ (CPKAudioSettingPane::positionFor (0), 2);
}

TEST_F (PreferencesTabsTest, OpeningTheHardwarePageAppliesAndStoresNothing)
{
    CPKCpuSelector::getInstance();
    // With the section emptied, a value written while the page opens would show up in place of
    // "<missing>".
    prefs().removeSectionElements ("Performance");
    CPKPreferencesHardwarePane pane;
    pump();
    EXPECT_EQ (stored ("Performance", "Settings", "CpuSelect"), "<missing>");
    EXPECT_EQ (stored ("Performance", "Settings", "ProcessPriority"), "<missing>");
    // The one "all processors" item is the mask the program started with, never processor 1 alone.
    const auto* cpus = CPKCpuSelector::instance();
    // The last item has the whole affinity mask as its id. On four processors that is binary 1111,
    // so 15, whereas 1 would mean the first processor alone.
    EXPECT_EQ (pane.getCpuBox().getItemId (pane.getCpuBox().getNumItems() - 1), (int) cpus->getProcessAffinityMask());
    EXPECT_EQ (pane.getCpuBox().getSelectedId(), (int) cpus->getProcessAffinityMask());
    // cpus points to this instance, so the release comes after its last use.
    CPKCpuSelector::releaseInstance();
}

TEST_F (PreferencesTabsTest, ARefusedPriorityIsSaidNotStoredAndTheSwitchGoesBack)
{
    prefs().removeSectionElements ("Performance");
    CPKPreferencesHardwarePane pane;
    auto& toggle = pane.getPriorityToggle();
    // The switch is put on before the handler is called, as a click would do, so that a refusal
    // has something to turn back.
    toggle.setToggleState (true, juce::dontSendNotification);
    pane.buttonClicked (&toggle);
    // The outcome depends on the rights of the run, so the system is asked. A lower nice value is
    // a higher priority, and going below 0 normally takes privileges.
    const int nice = getpriority (PRIO_PROCESS, 0);
    if (nice < 0)
    {
        // Allowed here (a privileged run): stored, no refusal; back to normal afterwards.
        EXPECT_EQ (stored ("Performance", "Settings", "ProcessPriority"), "2");
        EXPECT_TRUE (pane.getRefusalText().isEmpty());
        // Priority belongs to the whole process, so without this the remaining tests would run
        // with the raised one.
        toggle.setToggleState (false, juce::dontSendNotification);
        pane.buttonClicked (&toggle);
        return;
    }
    EXPECT_EQ (stored ("Performance", "Settings", "ProcessPriority"), "<missing>");
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (pane.getRefusalText(), CMBXResource::instance()->getString ("Preferences_Hardware_Refused"));
}

TEST_F (PreferencesTabsTest, SoundSystemChoiceIsStoredAndRestartsOnlyTheProgramsOwnDaemon)
{
    const auto choices = CPKSoundSystem::choicesFor ({ "default", "null2" });
    // The two names passed in, plus auto, jack and null, make five. The order matters, because the
    // box is operated by position below.
    ASSERT_EQ (choices.size(), 5u);
    EXPECT_EQ (choices.front().value, "auto");
    EXPECT_EQ (choices[1].value, "jack");
    EXPECT_EQ (choices[2].value, "alsa:default");
    EXPECT_EQ (choices.back().value, "null");

    auto& service = CPKSoundSystem::service();
    // Captured by reference, so that setting it later changes what the page is told about the
    // daemon.
    bool owns = false;
    juce::StringArray restarts;
    service.ownsDaemon = [&] { return owns; };
    service.describeRunning = [] { return juce::String ("JACK server \"default\" at 48000 Hz"); };
    // Reports success before it returns, so no pump is needed before the restarts are read.
    service.restart = [&] (const juce::String& v, std::function<void (bool, const juce::String&)> done) {
        restarts.add (v);
        done (true, "restarted");
    };
    prefs().setStringValue ("AudioDevice", "SoundSystem", "Port", "auto");
    CPKPreferencesHardwarePane pane;
    auto& box = pane.getSoundSystemBox();
    // Ids count from 1 in the order of the choices: auto is 1, jack is 2, and the last id, equal
    // to the number of items, is null.
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (pane.getSoundStatusText(), "JACK server \"default\" at 48000 Hz");

    box.setSelectedId (box.getNumItems(), juce::sendNotificationSync);   // None, daemon not ours
    EXPECT_EQ (stored ("AudioDevice", "SoundSystem", "Port"), "null");
    // A daemon the program does not own is left running: the choice is stored, and the status line
    // says that it counts from the next start.
    EXPECT_TRUE (restarts.isEmpty());
    EXPECT_EQ (pane.getSoundStatusText(), CMBXResource::instance()->getString ("Preferences_Hardware_SoundSystem_NextStart"));

    owns = true;
    box.setSelectedId (2, juce::sendNotificationSync);   // JACK, our daemon
    EXPECT_EQ (stored ("AudioDevice", "SoundSystem", "Port"), "jack");
    EXPECT_EQ (restarts, juce::StringArray ("jack"));
    // Drops the lambdas that refer to this test's locals, as the service lives on after it.
    service = {};
}

// The bit rate's longest entry, "Standard Quality (128 kbps)", in English and German, is drawn clear
// of the box's arrow: background columns lie between the text's last ink and the arrow's first.
TEST_F (PreferencesTabsTest, TheRecordingBitRateTextStaysClearOfTheArrow)
{
    // Declared ahead of the loop, so the language is put back after the panes and looks of both
    // rounds are gone.
    ScopedInterfaceLanguage languages;
    for (const char* language : { "en", "de" })
    {
        SCOPED_TRACE (language);
        languages.use (language);
        // The program's look, over the language's resources, as start-up installs it.
        CPKLookAndFeel look (CMBXResource::instance());
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        // Format 2 is one that enables the bit rate box, so the text is drawn as in use and not
        // greyed out.
        prefs().setIntValue ("Recording", "Settings", "Format", 2);
        CPKPreferencesRecordingPane pane;
        pump();
        auto& box = pane.getBitRateBox();
        const auto wanted = CMBXResource::instance()->getString ("Menu_Preferences_Recording_BitRate_128kbps");
        // Finds the entry by its text, trimmed on both sides, so neither its position nor padding
        // matters.
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i).trim() == wanted.trim())
                box.setSelectedItemIndex (i, juce::dontSendNotification);
        // The loop above says nothing when no entry matches; this stops the test before it
        // measures some other text.
        ASSERT_EQ (box.getText().trim(), wanted.trim());
        juce::Image shot (juce::Image::RGB, box.getWidth(), box.getHeight(), true);
        {
            juce::Graphics g (shot);
            box.paintEntireComponent (g, true);
        }
        savePng (shot, juce::String ("bitrate_128_") + language + ".png");
        // Ink: a pixel much brighter than the box's face at the same row's left end.
        auto inked = [&] (int x) {
            // The four rows at the top and bottom are left out so that the frame does not count as
            // ink.
            for (int y = 4; y < shot.getHeight() - 4; ++y)
                if (shot.getPixelAt (x, y).getBrightness() > shot.getPixelAt (2, y).getBrightness() + 0.35f)
                    return true;
            return false;
        };
        // From inside the right frame leftwards: the arrow, then the gap, then the text.
        int arrow = shot.getWidth() - 8;
        // The first loop stops at the arrow's right edge, the second at its left edge. In a box
        // 100 wide the search starts at 92; with the arrow on columns 80 to 88 it stops at 88,
        // then at 80.
        while (arrow > 0 && ! inked (arrow))
            --arrow;
        while (arrow > 0 && inked (arrow - 1))
            --arrow;
        int gap = 0;
        // Counts empty columns left of the arrow. With the arrow at 80 and the text ending at 70,
        // columns 79 to 71 give a gap of 9, and arrow - gap - 1 is 70 again.
        while (arrow - 1 - gap > 0 && ! inked (arrow - 1 - gap))
            ++gap;
        // Without any ink the first loop runs down to 0, and with the text alone it would stop far
        // from the right edge; both fail here.
        EXPECT_GT (arrow, shot.getWidth() - 30) << "no arrow found";
        EXPECT_GE (gap, 4) << "the text's last ink is at " << arrow - gap - 1 << ", the arrow begins at " << arrow;
        // look ends with this round, so the default must not go on pointing to it.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
}

// Texts that name the original platform's choices stand in Linux's words wherever the user reads
// them, in every language: the FAQ link of the hardware page and of the animations alert, the
// general page's warning switch and the line that names the silent sound port.
TEST_F (PreferencesTabsTest, TheTextsOfThePlatformChoicesNameLinuxInEveryLanguage)
{
    ScopedInterfaceLanguage languages;
    for (const char* language : { "en", "de", "fr", "ja", "es" })
    {
        SCOPED_TRACE (language);
        languages.use (language);
        auto text = [] (const char* key) { return CMBXResource::instance()->getString (key); };
        // The panes are built after the language is switched, so that their texts come from its
        // resources.
        CPKPreferencesGeneralContent general;
        CPKPreferencesHardwarePane hardware;
        CPKVisualFxSettingAlertPane alert;
        auto* warn = dynamic_cast<juce::Button*> (general.child ("ButtonAskPerformanceSetting"));
        auto* faq = dynamic_cast<juce::Button*> (hardware.child ("Pop/Click Noise FAQ"));
        juce::Button* alertLink = nullptr;
        // Looks through the alert's direct children by component name, which stays the same while
        // the button's text changes with the language.
        for (auto* c : alert.getChildren())
            if (c->getName() == "Pop/Click Noise FAQ")
                alertLink = dynamic_cast<juce::Button*> (c);
        ASSERT_NE (warn, nullptr);
        ASSERT_NE (faq, nullptr);
        ASSERT_NE (alertLink, nullptr);
        struct Shown
        {
            const char* what;
            // text is what the user reads and original is what it must differ from: for the first
            // three rows the plain resource entry, for the last the bare port value "null".
            juce::String text, original;
        };
        for (const auto& s : { Shown { "warning switch", warn->getButtonText(), text ("Preferences_General_View_AskWhenBestPerformanceIsUnselected") },
                               Shown { "hardware FAQ link", faq->getButtonText(), text ("Preferences_Hardware_Response_PopClickNoiseNoteURL") },
                               Shown { "alert FAQ link", alertLink->getButtonText(), text ("Preferences_Hardware_Response_PopClickNoiseNoteURL") },
                               Shown { "silent port", text ("Preferences_Hardware_SoundSystem_NullPort"), "null" } })
        {
            SCOPED_TRACE (s.what);
            EXPECT_TRUE (s.text.isNotEmpty());
            EXPECT_NE (s.text, s.original);
            EXPECT_FALSE (s.text.containsIgnoreCase ("Windows")) << s.text;
        }
        // The page and the alert are separate panes, so a wording changed in one of them alone is
        // caught here.
        EXPECT_EQ (faq->getButtonText(), alertLink->getButtonText());
        EXPECT_TRUE (faq->getButtonText().contains ("Linux")) << faq->getButtonText();
    }
}
