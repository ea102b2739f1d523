/*
 * Holds what one started device shares among its programs and decides who has the buffer stream.
 * Control requests fill the event slots and mappings, the signal methods set the events, and
 * releaseProcess takes back what one program held when it goes. Three locks divide the state:
 * bufferLock for the stream's owner and the program waiting for it, eventLock for the event slots,
 * mappingLock for the user mappings. They are not recursive, so a method that takes one must not
 * be called with it held.
 */
#include "device/driver/DeviceState.h"

#include "device/driver/KernelClientInterface.h"
#include "device/driver/StreamEngine.h"

#include <string>
#include <utility>

namespace plektra::driver
{
namespace
{
// A local static is built on first use, so the log can be set or read during start-up whatever the
// order in which static objects are built.
std::function<void (const std::string&)>& driverLog()
{
    static std::function<void (const std::string&)> log;
    return log;
}
// The buffer client methods call this with bufferLock held, so a log function must not start or
// stop the buffer client itself.
void tell (const std::string& line)
{
    if (const auto& log = driverLog())
        log (line);
}
} // namespace

void setDriverLog (std::function<void (const std::string&)> log)
{
    driverLog() = std::move (log);
}

void DeviceState::startBufferClient (wdm::UserProcess& sender, wdm::KEventPtr event)
{
    // With A streaming, a start by B makes A the waiting program and B the owner. If A then starts
    // again, the roles swap. One waiting program is kept, so a start by C makes B wait in A's
    // place.
    std::lock_guard g (bufferLock);
    auto current = bufferProcess.lock();
    if (current != nullptr && current.get() != &sender && engine->hasStreamEvent())
    {
        // Told, not silent: the first program hears no period until the second lets go.
        displacedProcess = current;
        displacedEvent = bufferEvent;
        tell ("another program started the interface's stream and takes it over; the program that had it gets it back when the other one stops");
    }
    else if (displacedProcess.lock().get() == &sender)
    {
        displacedProcess.reset();
        displacedEvent.reset();
    }
    bufferProcess = sender.weak_from_this();
    // A copy stays here while the engine gets its own reference: if another program takes over,
    // this copy becomes displacedEvent and is what restarts the stream later.
    bufferEvent = event;
    engine->bufferClientStart (std::move (event));
}

void DeviceState::stopBufferClient (wdm::UserProcess& sender)
{
    std::lock_guard g (bufferLock);
    auto current = bufferProcess.lock();
    if (displacedProcess.lock().get() == &sender && current != nullptr && current.get() != &sender)
    {
        // The program that waits for the stream lets go of it: the one streaming goes on.
        displacedProcess.reset();
        displacedEvent.reset();
        return;
    }
    // What the program lost by falling behind is the machine's or the program's doing, never the
    // interface's: told apart, so that a measurement of the stream can count it.
    if (const auto restarts = engine->slotRingRestarts(); restarts > 0)
        tell ("the stream stops; the program fell behind it " + std::to_string (restarts) + " times, and the slot ring dropped "
              + std::to_string (StreamEngine::periodsDroppedByRestart) + " periods it had not taken each time (ringRestarts="
              + std::to_string (restarts) + ")");
    engine->bufferClientStop();
    bufferEvent.reset();
    // The stream goes back only if the waiting program still exists and had started with an event;
    // otherwise it stays stopped.
    if (auto waiting = displacedProcess.lock(); waiting != nullptr && displacedEvent != nullptr)
    {
        bufferProcess = waiting;
        bufferEvent = displacedEvent;
        displacedProcess.reset();
        // The exchange empties displacedEvent as it passes the event on, so bufferEvent has to be
        // copied from it first.
        engine->bufferClientStart (std::exchange (displacedEvent, nullptr));
        tell ("the program that took the interface's stream let go of it: the program that had it before streams again");
    }
}

DeviceState::DeviceState()
{
    samplePool = wdm::KSection::create (samplePoolBytes);
    blockPool = wdm::KSection::create (sizeof (device::SampleBlockPool));
    // The status area follows the first 50 * 4096 = 204800 bytes of the pool. If a section could
    // not be created its pointer stays null, which isValid reports.
    if (samplePool != nullptr)
        statusArea = reinterpret_cast<device::StatusArea*> (samplePool->data() + 50 * 4096);
    // Registered last, so that the pointer is not handed out before the sections and the status
    // area are set.
    KernelClientInterface::registerState (this);
}

DeviceState::~DeviceState()
{
    // A kernel client holding this start's state pointer is refused from here on.
    KernelClientInterface::unregisterState (this);
    // The engine is declared before the locks and events, so by itself it would be destroyed after
    // them. Resetting it here ends it while they still exist.
    engine.reset();
}

void DeviceState::signalReinit()
{
    std::lock_guard g (eventLock);
    if (reinitEvent)
        reinitEvent->set();
}

void DeviceState::signalPeriodEvent()
{
    // Called from the completion paths; the slot is read under its lock so a replacement from a
    // control request cannot free the event under the signal.
    std::lock_guard g (eventLock);
    if (periodEvent)
        periodEvent->set();
}

void DeviceState::undoMappings()
{
    std::lock_guard g (mappingLock);
    for (auto& m : statusMappings)
        if (auto p = m.process.lock())
            p->unmapSection (m.userAddress);
    statusMappings.clear();
    if (auto p = poolProcess.lock(); p && poolAddress != 0)
        p->unmapSection (poolAddress);
    poolAddress = 0;
    if (auto p = sharedProcess.lock(); p && sharedUserAddress != 0)
        p->unmapSection (sharedUserAddress);
    sharedUserAddress = 0;
    sharedArea.reset();
}

// The caller must still hold a shared reference to the process: once the last one is gone, the
// weak references lock to null and nothing is recognised as its own. Clients are stopped before
// the mappings go, because the engine's channel records point into the shared area.
void DeviceState::releaseProcess (wdm::UserProcess& process)
{
    auto owns = [&process] (const std::weak_ptr<wdm::UserProcess>& w) { return w.lock().get() == &process; };
    // Being recorded as bufferProcess does not prove that the stream runs, since a stop leaves
    // that record in place; hence the test for a stream event. A waiting program is released
    // through the same call, which then only forgets it.
    if (engine && ((owns (bufferProcess) && engine->hasStreamEvent()) || owns (displacedProcess)))
        stopBufferClient (process);
    bool streamingOwner = false;
    {
        std::lock_guard g (mappingLock);
        // Remembered in a local, because ownership is needed twice: now to stop the channels, and
        // at the end to drop the area.
        streamingOwner = sharedArea != nullptr && owns (sharedProcess);
    }
    if (engine && streamingOwner)
        for (int direction = 0; direction < 2; ++direction)
            for (int channel = 0; channel < 2; ++channel)
            {
                engine->stopChannel (2, direction, channel);
                engine->setClientBuffer (2, direction, channel, 0, {});
                engine->setClientBuffer (2, direction, channel, 1, {});
            }
    {
        std::lock_guard g (eventLock);
        if (owns (periodProcess))
            periodEvent.reset();
        if (owns (reinitProcess))
            reinitEvent.reset();
    }
    std::lock_guard g (mappingLock);
    for (auto it = statusMappings.begin(); it != statusMappings.end();)
        if (owns (it->process))
        {
            process.unmapSection (it->userAddress);
            it = statusMappings.erase (it);
        }
        else
            ++it;
    if (owns (poolProcess) && poolAddress != 0)
    {
        process.unmapSection (poolAddress);
        poolAddress = 0;
        poolProcess.reset();
    }
    if (streamingOwner)
    {
        if (sharedUserAddress != 0)
            process.unmapSection (sharedUserAddress);
        sharedUserAddress = 0;
        sharedArea.reset();
        sharedProcess.reset();
    }
}

void DeviceState::notify (int a, int b, int c)
{
    // The three numbers form one index into 512 entries: (1, 2, 3) gives (16 + 2) * 16 + 3 = 291.
    // So a must be 0 or 1, and b and c 0 to 15.
    auto& n = notifications[(a * 16 + b) * 16 + c];
    if (n.enabled && n.routine != nullptr)
        n.routine (static_cast<std::uint32_t> (a), static_cast<std::uint32_t> (c), n.context);
}
} // namespace plektra::driver
