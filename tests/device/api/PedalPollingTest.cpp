/*
 * Checks how foot switch and expression pedal readings travel from the HID device through
 * AudioQSR's polling to the user callbacks. ScriptedHid answers each state request with the next
 * scripted reading, and the callbacks append what they are given to a Reports object that the
 * tests then examine. Callbacks and their user data are registered before openDevice() starts the
 * polling. The last test goes the same way with the virtual interface in place of the script.
 */
#include "ApiFixture.h"

#include "device/api/AudioQSR.h"
#include "device/api/CHidApp.h"

#include <condition_variable>
#include <deque>

using plektra::device::HidAccess;

namespace
{
// A HID device that answers state requests from a script of (switch byte, pedal byte) readings,
// the last one repeating, with full 64-byte input reports.
class ScriptedHid : public HidAccess
{
public:
    std::deque<std::pair<int, int>> readings;
    std::vector<std::vector<std::uint8_t>> extraReplies;   // sent before the answer to each request
    int polls = 0;

    // Both devices report the same product id and only the second has the expected vendor id, so
    // the pedal must be picked by its vendor.
    std::vector<std::string> devices() override { return { "other", "pedal" }; }
    Handle open (const std::string& p) override { return p == "pedal" ? 7 : 3; }
    void close (Handle) override {}
    bool attributes (Handle h, Attributes& a) override
    {
        a.vendorId = h == 7 ? plektra::device::usbVendorId : 0x1234;
        a.productId = 0x0300;
        return true;
    }
    bool caps (Handle, Caps& c) override
    {
        c.inputReportLength = 64;
        c.outputReportLength = 64;
        return true;
    }
    // A request whose second byte is not 0x56 is accepted without a reply. Otherwise the extra
    // replies are queued first, then one answer. The last reading stays in the script, so readings
    // must hold at least one entry.
    int writeReport (Handle, const std::uint8_t* r, int n) override
    {
        std::lock_guard g (lock);
        if (r[1] != 0x56)
            return n;
        for (auto& e : extraReplies)
            queue.push_back (e);
        std::vector<std::uint8_t> reply (64, 0xEE);   // a tail beyond 32 bytes that must fit
        const auto reading = readings.front();
        if (readings.size() > 1)
            readings.pop_front();
        reply[1] = static_cast<std::uint8_t> (reading.first);
        reply[2] = 0x81;
        reply[3] = static_cast<std::uint8_t> (reading.second);
        queue.push_back (reply);
        ++polls;
        return n;
    }
    // Returns 0 at once when nothing is queued instead of waiting for the timeout. Queued reports
    // must be at least 64 bytes long, since up to 64 are copied.
    int readReport (Handle, std::uint8_t* buffer, int capacity, int) override
    {
        std::lock_guard g (lock);
        if (queue.empty())
            return 0;
        const int n = std::min<int> (capacity, 64);
        std::memcpy (buffer, queue.front().data(), static_cast<std::size_t> (n));
        queue.pop_front();
        return n;
    }
    int pollCount()
    {
        std::lock_guard g (lock);
        return polls;
    }

private:
    std::mutex lock;
    std::deque<std::vector<std::uint8_t>> queue;
};

struct Reports
{
    std::mutex lock;
    std::vector<int> switches, pedals;
};

void onPolledSwitch (void* u, int v)
{
    auto* r = static_cast<Reports*> (u);
    std::lock_guard g (r->lock);
    r->switches.push_back (v);
}
void onPolledPedal (void* u, int v)
{
    auto* r = static_cast<Reports*> (u);
    std::lock_guard g (r->lock);
    r->pedals.push_back (v);
}
} // namespace

struct PedalPolling : ApiFixture
{
    std::shared_ptr<ScriptedHid> hid = std::make_shared<ScriptedHid>();
    Reports reports;
    void SetUp() override
    {
        ApiFixture::SetUp();
        HidAccess::setCurrent (hid);
    }
    // Runs the polling thread until the script has been read `polls` times.
    void poll (std::initializer_list<std::pair<int, int>> script, int polls, bool footSwitch, bool expression)
    {
        hid->readings = script;
        AudioQSR qsr;
        if (footSwitch)
        {
            qsr.setUserCallbackFootSwitch (onPolledSwitch);
            qsr.setUserDataFootSwitch (&reports);
        }
        if (expression)
        {
            qsr.setUserCallbackPadalExpression (onPolledPedal);
            qsr.setUserDataPadalExpression (&reports);
        }
        // The device's poll count keeps growing over several runs in one test, so the wait is
        // relative to this start value.
        const int before = hid->pollCount();
        ASSERT_EQ (qsr.openDevice (nullptr), 0);
        ASSERT_TRUE (waitFor ([&] { return hid->pollCount() >= before + polls; }));
        qsr.closeDevice();
    }
};

TEST_F (PedalPolling, AOneStepPedalChangeIsDroppedAndSwitchChangesAreReported)
{
    // 101 is one step from the reported 100 and is dropped; 102 is compared with that 100, not
    // with the dropped 101, and passes as two steps. A switch byte of 1 is reported as 0x0100.
    // Eight polls for six readings repeat the last one, which adds no report.
    poll ({ { 0, 100 }, { 0, 101 }, { 0, 102 }, { 1, 102 }, { 0, 102 }, { 0, 102 } }, 8, true, true);
    std::lock_guard g (reports.lock);
    EXPECT_EQ (reports.pedals, (std::vector<int> { 100, 102 }));
    EXPECT_EQ (reports.switches, (std::vector<int> { 0, 0x0100, 0 }));
}

TEST_F (PedalPolling, WithOneCallbackNothingIsRememberedAndEveryPollReportsAgain)
{
    poll ({ { 0, 50 } }, 4, false, true);
    {
        std::lock_guard g (reports.lock);
        // A poll is counted when its request is written, so the fourth may not have been reported
        // yet when the device closes.
        EXPECT_GE (reports.pedals.size(), 3u);
        EXPECT_TRUE (reports.switches.empty());
        reports.pedals.clear();
    }
    poll ({ { 2, 50 } }, 4, true, false);
    std::lock_guard g (reports.lock);
    EXPECT_GE (reports.switches.size(), 3u);
    EXPECT_EQ (reports.switches.front(), 0x0200);
}

TEST_F (PedalPolling, AReplyOfTheWrongLengthIsPassedOverForTheNextRead)
{
    // Done, but announcing two data bytes where one was asked for.
    std::vector<std::uint8_t> wrong (64, 0);
    wrong[1] = 9;
    wrong[2] = 0x82;
    wrong[3] = 200;
    hid->extraReplies.push_back (wrong);
    hid->readings = { { 0, 77 } };
    CHidApp app (hid);
    AudioQSR qsr;
    // Called directly, with no polling thread: the first reply read is the two-byte one holding
    // 200, the next holds the scripted 77.
    EXPECT_EQ (qsr.GetExData (&app), 77);
    EXPECT_EQ (qsr.GetExData (nullptr), -1);
}

TEST_F (ApiFixture, PedalAndSwitchesOfTheVirtualInterfaceArriveThroughPolling)
{
    Reports r;
    AudioQSR qsr;
    qsr.setUserCallbackFootSwitch (onPolledSwitch);
    qsr.setUserDataFootSwitch (&r);
    qsr.setUserCallbackPadalExpression (onPolledPedal);
    qsr.setUserDataPadalExpression (&r);
    device->setPedal (200);
    ASSERT_EQ (qsr.openDevice (nullptr), 0);
    // Waits for the newest report to equal value rather than for a fixed number of polls, and
    // takes the lock anew on each check so that the callbacks can get in between.
    auto seen = [&r] (std::vector<int>& v, int value) {
        return waitFor ([&] {
            std::lock_guard g (r.lock);
            return ! v.empty() && v.back() == value;
        });
    };
    EXPECT_TRUE (seen (r.pedals, 200));
    device->setFootSwitches (1);
    EXPECT_TRUE (seen (r.switches, 0x0100));
    device->setPedal (30);
    EXPECT_TRUE (seen (r.pedals, 30));
    device->setFootSwitches (0);
    EXPECT_TRUE (seen (r.switches, 0));
    qsr.closeDevice();
}
