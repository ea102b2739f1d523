#include "common/audio/CPKPollingEventSource.h"
#include "device/common/DeviceIo.h"
#include "device/common/DeviceProtocol.h"
#include "tests/common/audio/AudioTestUtil.h"
#include "tests/common/audio/HeardDeviceEvents.h"

#include <mutex>

#include <gtest/gtest.h>

namespace
{
struct FailingSource : CPKDeviceEventSource
{
    bool start (Sink) override { return false; }
    void stop() override {}
};

// A channel to the driver whose list of interfaces the test changes.
struct SwitchableDeviceIo : plektra::device::NoDeviceIo
{
    std::vector<std::string> interfaces (const std::string& cls) override
    {
        std::lock_guard g (lock);
        return present && cls == plektra::device::interfaceClassGuid ? std::vector<std::string> { "\\\\?\\plektra#usb-001-002#0#" + cls }
                                                                     : std::vector<std::string>();
    }
    void setPresent (bool p)
    {
        std::lock_guard g (lock);
        present = p;
    }
    std::mutex lock;
    bool present = false;
};

using audiotest::Heard;
} // namespace

// A notification source that cannot start (no udev in a container, for example) leaves the
// program polling the device stack: plugging in and out is still heard.
TEST (CPKDeviceEventSource, AFailedSourceFallsBackToPolling)
{
    auto io = std::make_shared<SwitchableDeviceIo>();
    plektra::device::DeviceIo::setCurrent (io);
    std::vector<std::unique_ptr<CPKDeviceEventSource>> sources;
    sources.push_back (std::make_unique<FailingSource>());
    auto combined = combineDeviceEventSources (
        std::move (sources), std::make_unique<CPKPollingEventSource> (plektra::device::interfaceClassGuid, std::chrono::milliseconds (5)));
    Heard heard;
    ASSERT_TRUE (combined->start ([&heard] (bool a) { heard (a); }));

    io->setPresent (true);
    EXPECT_TRUE (audiotest::waitUntil ([&] { return heard.seen().size() == 1; }));
    io->setPresent (false);
    EXPECT_TRUE (audiotest::waitUntil ([&] { return heard.seen().size() == 2; }));
    combined->stop();
    EXPECT_EQ (heard.seen(), (std::vector<bool> { true, false }));

    // The state found at the start is not an arrival.
    io->setPresent (true);
    Heard quiet;
    CPKPollingEventSource polling (plektra::device::interfaceClassGuid, std::chrono::milliseconds (5));
    ASSERT_TRUE (polling.start ([&quiet] (bool a) { quiet (a); }));
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    polling.stop();
    EXPECT_TRUE (quiet.seen().empty());
    plektra::device::DeviceIo::setCurrent (nullptr);
}
