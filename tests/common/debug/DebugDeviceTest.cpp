// The debug tabs with the virtual interface streaming through its file port: the CPU table against
// the processor's own load figure, and the foot switches on the Audio Player tab.
#include "tests/common/gui/GuiShellFixture.h"

#include "common/audio/CPKAudioDeviceManager.h"
#include "common/audio/CPKAudioIODevice.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/audio/CPKDeviceInterfaceEventSource.h"
#include "common/debug/CPKDebugAudioPlayerPane.h"
#include "common/debug/CPKDebugCpuUsagePane.h"
#include "common/engine/CPKEffectManager.h"
#include "device/common/DeviceProtocol.h"
#include "device/driver/InProcessDeviceIo.h"
#include "device/driver/PnpManager.h"
#include "device/usb/SimulatedBus.h"
#include "device/usb/SimulatedHid.h"
#include "device/virtual/FileSoundPort.h"
#include "device/virtual/VirtualInterface.h"
#include "tests/support/TestSupport.h"

#include <cmath>

namespace
{
namespace device = plektra::device;

// Streams a looping guitar recording through a simulated interface into the program's device
// manager and processor, so that a test can step the audio one period at a time with period() and
// compare what the debug panes show with what the processor reports.
struct StreamingInterface : GuiShellFixture
{
    // The interface is built over this same port, so the files opened on the port in SetUp are
    // what the interface plays from and records to. Members are initialised in the order of
    // declaration, so the port has to stay above the interface.
    std::shared_ptr<device::FileSoundPort> port = std::make_shared<device::FileSoundPort>();
    std::shared_ptr<device::VirtualInterface> interface = std::make_shared<device::VirtualInterface> (port);
    plektra::usb::SimulatedBus bus;
    std::unique_ptr<plektra::driver::PnpManager> pnp;
    CPKAudioDeviceManager* manager = nullptr;
    CPKAudioProcessor* processor = nullptr;
    CPKGuiManager* guiManager = nullptr;
    juce::File folder;

    void SetUp() override
    {
        GuiShellFixture::SetUp();
        guiManager = startGui();
        folder = juce::File (juce::String (plektra::test::freshDir ("debug_device").string()));
        const auto guitar = folder.getChildFile ("guitar.wav");
        // A failed ASSERT leaves SetUp early and the test body is skipped, but googletest still
        // runs TearDown, which therefore has to cope with members that were not yet set, such as a
        // null pnp.
        ASSERT_EQ (plektra::test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "1", "-b", "24",
                                                guitar.getFullPathName().toStdString(), "synth", "2", "pluck", "110" }),
                   0) << "sox (scripts/deps.sh) makes the guitar";
        ASSERT_TRUE (port->openInput (guitar.getFullPathName().toStdString())) << port->lastError();
        // The recording lasts two seconds; looping keeps the input supplied when a test streams
        // for longer.
        port->setLoop (true);
        ASSERT_TRUE (port->openOutput (folder.getChildFile ("out.wav").getFullPathName().toStdString())) << port->lastError();
        pnp = std::make_unique<plektra::driver::PnpManager> (bus);
        bus.attach (interface);
        // Device access, HID access and the event source factory are put in place before the
        // device manager is asked for, so that its search for a device goes to the simulated bus.
        device::DeviceIo::setCurrent (std::make_shared<plektra::driver::InProcessDeviceIo>());
        device::HidAccess::setCurrent (std::make_shared<plektra::usb::SimulatedHid> (bus));
        CPKAudioIODevice::setEventSourceFactory ([] { return std::make_unique<CPKDeviceInterfaceEventSource> (device::interfaceClassGuid); });
        manager = CPKAudioDeviceManager::getInstance();
        processor = CPKAudioProcessor::getInstance();
        processor->setLinks (nullptr, nullptr, CPKEffectManager::instance(), nullptr);
        // The device comes up on its own time, so the processor is attached only after the manager
        // reports one that is playing.
        ASSERT_TRUE (plektra::test::waitUntil ([this] { return manager->getDevice() != nullptr && manager->getDevice()->isPlaying(); }, 20));
        manager->setAudioProcessor (processor);
        processor->processingEnabled = true;
    }
    void TearDown() override
    {
        // The manager goes first, while the device and HID access it works through are still
        // installed. The bus side is taken down after the program's side, and the output file is
        // closed once pnp is gone.
        CPKAudioDeviceManager::releaseInstance();
        CPKAudioIODevice::setEventSourceFactory (nullptr);
        CPKAudioProcessor::releaseInstance();
        device::DeviceIo::setCurrent (nullptr);
        device::HidAccess::setCurrent (nullptr);
        pnp.reset();
        port->closeOutput();
        GuiShellFixture::TearDown();
    }

    // The reference points into state reached through pnp, so it must not be kept past
    // pnp.reset().
    device::StatusArea& status() { return *pnp->devices().at (0)->deviceState()->status(); }
    // One period of the interface, handed back by the program before the next.
    bool period()
    {
        // Time moves one step at a time and stops at the first ready period, which the program
        // then has to bring back to zero. The result is false when the count is still not zero at
        // the end of the wait.
        auto& st = status();
        for (int frame = 0; frame < 100 && device::loadStatus (st.periodsReady) == 0; ++frame)
            bus.advance (1);
        return plektra::test::waitUntil ([&st] { return device::loadStatus (st.periodsReady) == 0; }, 10);
    }
};
} // namespace

TEST_F (StreamingInterface, TheCpuTableMeasuresEveryRunningStageAndAgreesWithTheProcessorsLoad)
{
    CPKDebugCpuUsagePane pane;
    guiManager->tick();
    EXPECT_FALSE (pane.isMeasuring()) << "nothing is counted while the tab is not on screen";
    EXPECT_FALSE (CPKStageTimes::shared().enabled.load());
    // A JUCE component counts as showing when it is visible and has a window, hence both calls.
    // The pane takes notice at the following tick.
    pane.addToDesktop (0);
    pane.setVisible (true);
    guiManager->tick();
    ASSERT_TRUE (pane.isMeasuring());

    double loadSum = 0.0;
    int samples = 0;
    for (int k = 0; k < 600; ++k)
    {
        ASSERT_TRUE (period()) << "period " << k;
        // The first 20 periods are left out as a warm-up, so 580 of the 600 loads enter the
        // average. The pane is ticked after every 50th period, twelve times in the loop.
        if (k >= 20)
        {
            loadSum += processor->getLoad();
            ++samples;
        }
        if (k % 50 == 49)
            guiManager->tick();
    }
    juce::Thread::sleep (200); // a longer span for the counter's rate
    guiManager->tick();
    const double processorLoad = loadSum / samples;
    const auto byMarlow = pane.getLoad (CPKStageTimes::block);
    const auto byJuce = pane.getLoad (CPKStageTimes::callback);
    // The tolerance below is a share of this load, so a zero load would leave it no width. With a
    // load of 0.10, a block average from 0.065 to 0.135 passes.
    ASSERT_GT (processorLoad, 0.0);
    // Both time the same blocks, but over spans that differ by the pane's tick; on a busy machine the
    // preemptions that land in one span and not the other move the ratio by a fifth. A third still tells
    // a wrong unit, a wrong stage or a missed period apart.
    EXPECT_NEAR (byMarlow.average, processorLoad, 0.35 * processorLoad) << "the block against the processor's period";
    EXPECT_GE (byJuce.average, byMarlow.average) << "the whole call holds the block";
    EXPECT_GE (byMarlow.maximum, byMarlow.average);

    auto* engine = CPKEffectManager::instance();
    // These stages are expected to run whichever modules are on; the module rows and the tuner are
    // added below according to the engine.
    std::vector<int> running { CPKStageTimes::pickup,    CPKStageTimes::hpf,       CPKStageTimes::emphasis,
                               CPKStageTimes::deEmphasis, CPKStageTimes::programLevel, CPKStageTimes::modules,
                               CPKStageTimes::metronome, CPKStageTimes::echo,      CPKStageTimes::loudness };
    int modulesRunning = 0;
    // Modules 1 to 8 map to consecutive rows from pedal1, so module 3 is row pedal1 + 2. Module 0
    // is the tuner, which has a row of its own and is handled after the loop.
    for (int m = 1; m < 9; ++m)
        if (engine->isModuleRunning (m))
        {
            running.push_back (CPKStageTimes::pedal1 + m - 1);
            ++modulesRunning;
        }
        else
            EXPECT_EQ (pane.getCycles (CPKStageTimes::pedal1 + m - 1).maximum, 0.0) << "module " << m << " does not run";
    EXPECT_GT (modulesRunning, 0) << "the chain the engine starts with runs some modules";
    if (engine->isModuleRunning (0))
        running.push_back (CPKStageTimes::tuner);
    for (int row : running)
    {
        const auto c = pane.getCycles (row);
        EXPECT_GT (c.average, 0.0) << "row " << row;
        EXPECT_GE (c.maximum, c.average) << "row " << row;
    }
    for (auto* child : pane.getChildren())
        if (child->getName() == "LabelTotalByMARLOWAvgPercent")
        {
            // The average is a fraction and the label shows a percentage with one decimal: 0.1234
            // reads "12.3%".
            EXPECT_EQ (dynamic_cast<juce::Label*> (child)->getText(), juce::String (byMarlow.average * 100.0, 1) + "%");
        }

    // Off the screen, the processor stops counting.
    pane.setVisible (false);
    guiManager->tick();
    EXPECT_FALSE (pane.isMeasuring());
    EXPECT_FALSE (CPKStageTimes::shared().enabled.load());
    // Audio goes on streaming for ten more periods, so an unchanged count shows that counting has
    // stopped and not merely the stream.
    const auto blocks = CPKStageTimes::shared().blocks.load();
    for (int k = 0; k < 10; ++k)
        ASSERT_TRUE (period());
    EXPECT_EQ (CPKStageTimes::shared().blocks.load(), blocks);
}

TEST_F (StreamingInterface, AFootSwitchOfTheInterfaceShowsOnTheNextTick)
{
    // Unlike the CPU pane, this one is not put on the desktop: its labels follow the tick all the
    // same.
    CPKDebugAudioPlayerPane pane;
    guiManager->tick();
    EXPECT_EQ (pane.getSwitch1State().getText(), "0");
    // Bit 0 is the first switch. Bit 1 stays clear, which is why the second switch must still read
    // "0" at the end.
    interface->setFootSwitches (0x01);
    // Waiting until the manager knows of the press separates the two steps: the state has arrived,
    // yet the label must keep its old text until the tick.
    ASSERT_TRUE (plektra::test::waitUntil ([this] { return manager->isSwitchPressed (0); }, 10));
    EXPECT_EQ (pane.getSwitch1State().getText(), "0") << "nothing changes before the tick";
    guiManager->tick();
    EXPECT_EQ (pane.getSwitch1State().getText(), "1");
    EXPECT_EQ (pane.getSwitch2State().getText(), "0");
    EXPECT_EQ (pane.getPedalValue().getText(), juce::String (manager->getPedalPosition()));
}
