/*
 * Shows the hardware page over a real device manager that plays through a virtual interface, then
 * moves switches and pedal, changes the buffer size or pulls the interface off the bus. Changes
 * made on the device arrive on its own threads and reach the page at a GUI tick. The fixture
 * therefore stops the automatic ticking and lets tickUntil tick by hand until the expected text
 * appears. Picking a buffer size goes the other way, from the page to the manager, and answers
 * within the call.
 */
#include "tests/common/gui/GuiShellFixture.h"
#include "tests/device/api/ApiFixture.h"

#include "common/audio/CPKAudioDeviceManager.h"
#include "common/audio/CPKDeviceInterfaceEventSource.h"
#include "common/debug/CPKDebugHardwarePane.h"

// The Hardware tab over the virtual interface, driven by the real device manager and GUI tick.
namespace
{
struct HardwareTab : ApiFixture
{
    // Declared first so that it is destroyed last: JUCE stays initialised while the other members
    // go away.
    juce::ScopedJuceInitialiser_GUI gui;
    RecordingDialogs dialogs;
    CPKAudioDeviceManager* manager = nullptr;
    CPKGuiManager* guiManager = nullptr;
    // Titles of the failures the manager reported, in order. GoogleTest builds a new fixture
    // object per test, so the list starts empty each time.
    std::vector<juce::String> failures;

    void SetUp() override
    {
        ignoreXErrorsAsTheProgramDoes();
        ApiFixture::SetUp();
        auto* prefs = CPKPreferences::getInstance();
        // Turned off before anything is loaded or changed, so the buffer sizes picked here are not
        // saved.
        prefs->setSavingEnabled (false);
        prefs->load();
        CPKDialogService::install (&dialogs);
        guiManager = CPKGuiManager::getInstance();
        // From here on a tick happens only where a test asks for one, which keeps "before the
        // tick" and "after the tick" apart.
        guiManager->stopTicking();
        // Set before the manager is fetched, so that the device it opens can already use this
        // event source.
        CPKAudioIODevice::setEventSourceFactory (
            [] { return std::make_unique<CPKDeviceInterfaceEventSource> (plektra::device::interfaceClassGuid); });
        manager = CPKAudioDeviceManager::getInstance();
        manager->setFailureReporter ([this] (const juce::String& title, const juce::String&) { failures.push_back (title); });
        // The tests start from a playing device; "Connected" and "Stop" on the page depend on it.
        ASSERT_TRUE (waitFor ([this] { return manager->getDevice()->isPlaying(); }));
    }
    void TearDown() override
    {
        // The manager goes first, because its failure reporter captures this fixture and its
        // device uses the event source factory. The dialog service is reset while the dialogs
        // member still exists.
        CPKAudioDeviceManager::releaseInstance();
        CPKAudioIODevice::setEventSourceFactory (nullptr);
        CPKGuiManager::releaseInstance();
        CPKDialogService::install (nullptr);
        CPKPreferences::releaseInstance();
        ApiFixture::TearDown();
    }
    // GUI ticks until the page shows what the device's threads reported (each tick shows what was
    // reported before it).
    bool tickUntil (const std::function<bool()>& shown)
    {
        return waitFor ([&] {
            guiManager->tick();
            return shown();
        });
    }
    static juce::String text (juce::Label* l) { return l->getText(); }
};
} // namespace

TEST_F (HardwareTab, SwitchesHeadphonesAndPedalShowAfterTheNextTick)
{
    CPKDebugHardwarePane page;
    page.resized();
    EXPECT_EQ (text (page.getStatusLabel()), "Connected");
    EXPECT_TRUE (page.getStreamButton()->isEnabled());
    EXPECT_EQ (page.getStreamButton()->getButtonText(), "Stop");
    EXPECT_EQ (text (page.getSwitchLabel (0)), "0");
    EXPECT_EQ (text (page.getPedalValueLabel()), "0");
    EXPECT_EQ (page.getBufferSizeBox()->getText(), juce::String (manager->getDevice()->getCurrentBufferSizeSamples()));

    // 0x05 is binary 101, so bits 0 and 2 are set: labels 0 and 2 turn to "1" while label 1 stays
    // at "0".
    device->setFootSwitches (0x05); // switch 1 and the headphones
    ASSERT_TRUE (tickUntil ([&] { return text (page.getSwitchLabel (0)) == "1"; }));
    EXPECT_EQ (text (page.getSwitchLabel (1)), "0");
    EXPECT_EQ (text (page.getSwitchLabel (2)), "1");

    device->setPedal (100);
    // The raw label repeats the 100 given to the device. The value label shows the manager's
    // converted position, so it is compared with the manager, and the check that it is not 0
    // proves that the pedal really moved it.
    ASSERT_TRUE (tickUntil ([&] { return text (page.getPedalRawLabel()) == "100"; }));
    EXPECT_EQ (text (page.getPedalValueLabel()), juce::String (manager->getPedalPosition()));
    EXPECT_NE (manager->getPedalPosition(), 0);

    // The button shows the device state and a click changes nothing on the device.
    page.getStreamButton()->triggerClick();
    // triggerClick only posts the click; running the message loop for 20 ms delivers it before the
    // device is looked at.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (manager->getDevice()->isPlaying());
}

TEST_F (HardwareTab, PickingASizeReopensTheDeviceAndARefusedSizeIsReportedAndUndone)
{
    CPKDebugHardwarePane page;
    auto* box = page.getBufferSizeBox();
    // With the synchronous notification the page's handler runs inside this call, so the device
    // has been reopened with 128 samples by the time the next line reads it.
    box->setSelectedItemIndex (CPKDebugHardwarePane::findBufferSizeIndex (128), juce::sendNotificationSync);
    EXPECT_TRUE (manager->getDevice()->isPlaying());
    EXPECT_EQ (manager->getDevice()->getCurrentBufferSizeSamples(), 128);
    EXPECT_EQ (manager->getBufferSize(), 128);
    EXPECT_TRUE (failures.empty());

    // 20 frames is not a size the interface takes: the manager's report, then back to 128.
    box->setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (failures.size(), 1u);
    EXPECT_TRUE (manager->getDevice()->isPlaying());
    EXPECT_EQ (manager->getBufferSize(), 128);
    // The box had moved to the refused entry, so the page must set it back as well as the manager
    // keeping its size.
    EXPECT_EQ (box->getText(), "128");
}

TEST_F (HardwareTab, RemovingTheInterfaceShowsDisconnectedAfterTheNextTick)
{
    CPKDebugHardwarePane page;
    page.resized();
    // Takes the interface off its bus port. The page learns of it through the device's threads, so
    // the label changes only at a later tick.
    bus.detach (busPort);
    ASSERT_TRUE (tickUntil ([&] { return text (page.getStatusLabel()) == "Disconnected"; }));
    EXPECT_FALSE (page.getStreamButton()->isEnabled());
    EXPECT_EQ (page.getStreamButton()->getButtonText(), "Start");
}
