/*
 * Routes a command block by its group to one of four handlers, which pick the operation by
 * sub-command and write short replies into the block itself; larger data goes through the sender's
 * readUser and writeUser. The handlers share one DeviceState: mappingLock guards the shared area,
 * the status mappings and the pool mapping, eventLock the event slots. A streaming program first
 * asks for the shared area (streaming 5), then places its channel buffers inside it (3), then
 * starts channels (4 or 7). What a program holds is recorded with a weak reference to it, so a
 * record does not keep the program's object alive.
 */
#include "device/driver/ControlDispatcher.h"

#include "device/common/DeviceProtocol.h"
#include "device/common/SettingsBlock.h"
#include "device/driver/DeviceState.h"
#include "device/driver/GsifPort.h"
#include "device/driver/StreamEngine.h"

#include <algorithm>
#include <cstring>

namespace plektra::driver
{
using namespace plektra::wdm;
using namespace plektra::device;

// The block is both request and reply, so a handler has to read a field before it overwrites it. A
// null state is refused here for the three handlers that take a reference; identity takes the
// pointer and tests it itself.
NTSTATUS ControlDispatcher::dispatch (DeviceState* state, GsifPort* gsif, CommandBlock& b, UserProcess& sender)
{
    switch (b.group())
    {
        case groupIdentity: return identity (state, gsif, b);
        case groupStreaming: return state ? streaming (*state, b, sender) : STATUS_INVALID_PARAMETER;
        case groupSettings: return state ? settings (*state, b, sender) : STATUS_INVALID_PARAMETER;
        case groupBuffer: return state && state->engine ? buffer (*state, b, sender) : STATUS_INVALID_PARAMETER;
        default: return STATUS_INVALID_PARAMETER;
    }
}

// Requires a state even for the replies that read nothing from it. A missing GSIF port is no
// error: sub-commands 2 and 3 then report success and change nothing.
NTSTATUS ControlDispatcher::identity (DeviceState* state, GsifPort* gsif, CommandBlock& b)
{
    if (state == nullptr)
        return STATUS_INVALID_PARAMETER;
    switch (b.sub())
    {
        case 1:
            b.setU32 (12, identitySignatureLow);
            b.setU32 (16, identitySignatureHigh);
            return STATUS_SUCCESS;
        case 2:
            if (gsif)
                gsif->registerPort (b.u32 (20));
            return STATUS_SUCCESS;
        case 3:
            if (gsif)
                gsif->withdraw();
            return STATUS_SUCCESS;
        case 4: b.setU32 (28, 0); return STATUS_SUCCESS;
        case 5: return STATUS_SUCCESS;
        case 6:
            b.setU32 (44, 2);
            b.setU32 (48, 2);
            return STATUS_SUCCESS;
        case 7:
            b.setU32 (12, driverVersionMajor);
            b.setU32 (16, driverVersionMinor);
            return STATUS_SUCCESS;
        default: return STATUS_INVALID_PARAMETER;
    }
}

namespace
{
// Replaces an event slot: the new handle must name an event of the sender; 0 clears the slot.
NTSTATUS referenceInto (DeviceState& state, KEventPtr& slot, std::weak_ptr<UserProcess>& owner, std::uint64_t handle, UserProcess& sender)
{
    // The handle is resolved before eventLock is taken, so the lock covers only the change of slot
    // and owner. Those two change together, because releaseProcess decides by the owner whether to
    // clear the slot.
    KEventPtr e;
    if (handle != 0)
    {
        e = sender.referenceEvent (handle);
        if (! e)
        {
            // A handle that names no event still empties the slot: the event set earlier is not
            // signalled any more, although the request fails.
            std::lock_guard g (state.eventLock);
            slot.reset();
            owner.reset();
            return STATUS_INVALID_HANDLE;
        }
    }
    std::lock_guard g (state.eventLock);
    slot = std::move (e);
    owner = sender.weak_from_this();
    return STATUS_SUCCESS;
}
} // namespace

NTSTATUS ControlDispatcher::streaming (DeviceState& state, CommandBlock& b, UserProcess& sender)
{
    auto& engine = *state.engine;
    switch (b.sub())
    {
        case 1: return referenceInto (state, state.periodEvent, state.periodProcess, b.u64 (16), sender);
        case 2:
            engine.setSampleRate (b.u32 (32));
            storeStatus (state.status()->clientValue, 0);
            return STATUS_SUCCESS;
        case 3:
        {
            const auto direction = b.u32 (36), channel = b.u32 (40), half = b.u32 (44);
            const auto address = b.u64 (48);
            // A step of 0 is raised to 1, so the record's step is at least one sample.
            const int step = static_cast<int> (std::max<std::uint32_t> (1, b.u32 (56)));
            if (direction > 1 || channel > 1 || half > 1)
                return STATUS_INVALID_PARAMETER;
            // Address 0 detaches this half of the channel's buffer. It is answered before the area
            // is looked at, so it works when no shared area exists.
            if (address == 0)
            {
                engine.setClientBuffer (clientStreaming, static_cast<int> (direction), static_cast<int> (channel), static_cast<int> (half), {});
                return STATUS_SUCCESS;
            }
            std::lock_guard g (state.mappingLock);
            // The lower bound is tested before the subtraction, which is unsigned and would wrap
            // to a huge offset for an address below the area. The address must also be a multiple
            // of 4, because the area is used as 32-bit samples.
            if (! state.sharedArea || address < state.sharedUserAddress || address % 4 != 0
                || address - state.sharedUserAddress >= state.sharedArea->size())
                return STATUS_INVALID_PARAMETER;
            const auto offset = address - state.sharedUserAddress;
            ChannelRecord r;
            // The engine gets the driver's own view of the section, not the user address; only the
            // offset is common to both. The pointer is valid as long as the area exists, so
            // releaseProcess detaches these buffers before it drops the area.
            r.first = reinterpret_cast<std::int32_t*> (state.sharedArea->data() + offset);
            r.step = step;
            // Counts the whole samples from the buffer's start to the end of the area, whatever
            // the step. In an area of 4096 bytes with an offset of 1024, the limit is 3072 / 4 =
            // 768.
            r.limit = static_cast<int> ((state.sharedArea->size() - offset) / 4);
            engine.setClientBuffer (clientStreaming, static_cast<int> (direction), static_cast<int> (channel), static_cast<int> (half), r);
            return STATUS_SUCCESS;
        }
        case 4:
        case 7:
        {
            // Read before the loop because the reply below goes into the same field, offset 64.
            const bool start = b.u32 (64) == 1;
            std::uint32_t outMask, inMask;
            if (b.sub() == 4)
            {
                // Sub-command 4 packs both masks into one word, outputs in the low half and inputs
                // in the high half: 0x00010003 selects output channels 0 and 1 and input channel
                // 0. Sub-command 7 has a word for each mask.
                outMask = b.u32 (60) & 0xFFFF;
                inMask = b.u32 (60) >> 16;
            }
            else
            {
                outMask = b.u32 (88) & 3;
                inMask = b.u32 (92) & 3;
            }
            // The reply is the half returned by the last channel started or stopped, with the
            // output before the input for each channel number. It stays 0 when the masks select
            // nothing.
            int half = 0;
            for (int ch = 0; ch < 2; ++ch)
            {
                if (outMask & (1u << ch))
                    half = start ? engine.startChannel (clientStreaming, 0, ch) : engine.stopChannel (clientStreaming, 0, ch);
                if (inMask & (1u << ch))
                    half = start ? engine.startChannel (clientStreaming, 1, ch) : engine.stopChannel (clientStreaming, 1, ch);
            }
            b.setU32 (64, static_cast<std::uint32_t> (half));
            return STATUS_SUCCESS;
        }
        case 5:
        {
            // A size of 0 frees the area, any other size asks for a new one. The lock is held for
            // the whole exchange, so two programs asking at once cannot both find the area absent.
            const auto bytes = b.u32 (68);
            const auto variable = b.u64 (72);
            std::lock_guard g (state.mappingLock);
            if (bytes == 0)
            {
                // The area belongs to the program that asked for it: another one cannot free it
                // under it. An owner that has gone leaves it to whoever asks.
                auto owner = state.sharedProcess.lock();
                if (owner && owner.get() != &sender)
                    return STATUS_INVALID_PARAMETER;
                // The mapping is undone in the owner's process while its address is still
                // recorded. With the owner gone, only the driver's own records are left to clear.
                if (owner && state.sharedUserAddress != 0)
                    owner->unmapSection (state.sharedUserAddress);
                state.sharedArea.reset();
                state.sharedUserAddress = 0;
                state.sharedProcess.reset();
                return STATUS_SUCCESS;
            }
            if (state.sharedArea && state.sharedProcess.expired())
            {
                // Its program went without freeing it.
                state.sharedArea.reset();
                state.sharedUserAddress = 0;
            }
            if (state.sharedArea)
                return STATUS_INVALID_PARAMETER;   // a sender frees the area before it asks for another
            auto area = KSection::create (bytes);
            if (! area)
                return STATUS_INSUFFICIENT_RESOURCES;
            const auto user = sender.mapSection (area, 0, bytes);
            if (user == 0)
                return STATUS_INSUFFICIENT_RESOURCES;
            // The address is handed over before anything is recorded. If the program's variable
            // cannot be written, undoing the mapping is enough, and the state still says that
            // there is no area.
            if (! sender.writeUser (variable, &user, 8))
            {
                sender.unmapSection (user);
                return STATUS_ACCESS_VIOLATION;
            }
            state.sharedArea = area;
            state.sharedUserAddress = user;
            state.sharedProcess = sender.weak_from_this();
            return STATUS_SUCCESS;
        }
        case 8:
            if (b.u32 (64) == 1)
                engine.startDeviceStreams();
            else
                engine.stopDeviceStreams();
            return STATUS_SUCCESS;
        case 9:
        case 11: b.setU32 (64, 0); return STATUS_SUCCESS;
        case 10: engine.outputReady (static_cast<int> (b.u32 (112))); return STATUS_SUCCESS;
        default: return STATUS_INVALID_PARAMETER;
    }
}

NTSTATUS ControlDispatcher::settings (DeviceState& state, CommandBlock& b, UserProcess& sender)
{
    auto& engine = *state.engine;
    switch (b.sub())
    {
        case 1:
        {
            const auto& kept = engine.keptSettings();
            return sender.writeUser (b.u64 (16), &kept, sizeof kept) ? STATUS_SUCCESS : STATUS_ACCESS_VIOLATION;
        }
        case 2:
        case 10:
        {
            SettingsBlock block;
            if (! sender.readUser (b.u64 (16), &block, sizeof block))
                return STATUS_ACCESS_VIOLATION;
            // The settings take effect, and for sub-command 10 are saved, before the block is
            // written back. A failed write therefore reports an access violation with the new
            // settings already in force.
            engine.applySettings (block);
            if (b.sub() == 10)
                engine.saveSettings();
            return sender.writeUser (b.u64 (16), &block, sizeof block) ? STATUS_SUCCESS : STATUS_ACCESS_VIOLATION;
        }
        case 3:
        {
            std::lock_guard g (state.mappingLock);
            if (b.u32 (12) == 1)
            {
                // The offset must match the one the DeviceState constructor uses for statusArea,
                // since both views have to show the same bytes of the sample pool.
                const auto user = sender.mapSection (state.samplePool, 50 * 4096, sizeof (StatusArea));
                if (user == 0)
                    return STATUS_INSUFFICIENT_RESOURCES;
                // Taken under mappingLock, so each mapping gets its own token. A program may hold
                // several status mappings, and each request for one adds an entry.
                const auto token = state.nextToken++;
                state.statusMappings.push_back ({ sender.weak_from_this(), user, token });
                b.setU64 (24, user);
                b.setU64 (32, token);
                return STATUS_SUCCESS;
            }
            // To undo a mapping, the address, the token and the sender must all match one entry. A
            // program therefore cannot remove another's mapping by repeating its numbers, and a
            // second undo finds nothing and is refused.
            const auto user = b.u64 (24), token = b.u64 (32);
            for (auto it = state.statusMappings.begin(); it != state.statusMappings.end(); ++it)
                if (it->userAddress == user && it->token == token && it->process.lock().get() == &sender)
                {
                    sender.unmapSection (user);
                    state.statusMappings.erase (it);
                    return STATUS_SUCCESS;
                }
            return STATUS_INVALID_PARAMETER;
        }
        case 4: return engine.setBufferSize (b.u32 (40), b.u32 (44) == 1);
        case 5: b.setU32 (40, engine.bufferSize()); return STATUS_SUCCESS;
        case 6:
        case 7:
        case 9: return STATUS_SUCCESS;
        case 8: return referenceInto (state, state.reinitEvent, state.reinitProcess, b.u64 (72), sender);
        case 11: b.setU32 (80, engine.anyChannelRunning() ? 1 : 0); return STATUS_SUCCESS;
        default: return STATUS_INVALID_PARAMETER;
    }
}

NTSTATUS ControlDispatcher::buffer (DeviceState& state, CommandBlock& b, UserProcess& sender)
{
    auto& engine = *state.engine;
    switch (b.sub())
    {
        case 1: b.setU32 (12, bufferProtocolLevel); return STATUS_SUCCESS;
        case 2:
        {
            // The order is the reply's layout: capture channels, playback channels, buffer size
            // and sample rate, 16 bytes in all.
            const std::uint32_t format[4] = { static_cast<std::uint32_t> (engine.captureChannels()),
                                              static_cast<std::uint32_t> (engine.playbackChannels()), engine.bufferSize(), engine.sampleRate() };
            return sender.writeUser (b.u64 (16), format, sizeof format) ? STATUS_SUCCESS : STATUS_ACCESS_VIOLATION;
        }
        case 3: return STATUS_SUCCESS;
        case 4:
        {
            if (b.u32 (48) != 0)
            {
                const auto handle = b.u64 (32);
                KEventPtr e = handle != 0 ? sender.referenceEvent (handle) : nullptr;
                // Noted before the move, which hands the event over. Without a usable event the
                // buffer client is still started, with a null one, and the reply tells the program
                // that its handle named nothing.
                const bool named = e != nullptr;
                state.startBufferClient (sender, std::move (e));
                return named ? STATUS_SUCCESS : STATUS_INVALID_HANDLE;
            }
            state.stopBufferClient (sender);
            return STATUS_SUCCESS;
        }
        // Replies 1 while the current playback half is 0, and 0 while it is any other.
        case 5: b.setU32 (52, engine.currentPlaybackHalf() == 0 ? 1 : 0); return STATUS_SUCCESS;
        case 6: b.setU32 (52, engine.takeCompletedPeriods() > 0 ? 2 : 0); return STATUS_SUCCESS;
        case 7:
        {
            if (b.u32 (48) != 0)
            {
                // The pool has one user mapping at a time, so the previous holder's is undone
                // before the new one is made, also when the holder is the sender itself. The
                // address is zeroed at once: if a later step fails, no stale mapping stays on
                // record.
                std::lock_guard g (state.mappingLock);
                if (auto p = state.poolProcess.lock(); p && state.poolAddress != 0)
                    p->unmapSection (state.poolAddress);
                state.poolAddress = 0;
                engine.clearBlockPool();
                const auto user = sender.mapSection (state.blockPool, 0, sizeof (SampleBlockPool));
                if (user == 0)
                    return STATUS_INSUFFICIENT_RESOURCES;
                if (! sender.writeUser (b.u64 (72), &user, 8))
                {
                    sender.unmapSection (user);
                    return STATUS_ACCESS_VIOLATION;
                }
                state.poolProcess = sender.weak_from_this();
                state.poolAddress = user;
            }
            // With the flag at 0 the request skips the mapping and only reads the index, as
            // sub-command 8 does.
            b.setU32 (52, engine.readIndex());
            return STATUS_SUCCESS;
        }
        case 8: b.setU32 (52, engine.readIndex()); return STATUS_SUCCESS;
        case 9: engine.handBack(); return STATUS_SUCCESS;
        case 10: b.setU32 (52, engine.ringState()); return STATUS_SUCCESS;
        // Unlike in the other groups, an unknown sub-command succeeds here and leaves the block as
        // it came.
        default: return STATUS_SUCCESS;
    }
}
} // namespace plektra::driver
