/*
 * Carries out a driver's USB requests on one opened libusb device and translates libusb's results
 * into NTSTATUS and USBD codes. Control requests block the caller, while an isochronous request
 * goes out through submitIso and comes back through transferDone and finish on the thread that
 * runs libusb's events. The lock guards the stored configuration, the claimed interfaces and the
 * slots that tie each request to its libusb transfer. It is released before a completion runs,
 * since a completion may submit its request again. Once unplug has set `gone`, new transfers are
 * refused.
 */
#include "device/usb/LibusbDevice.h"

#include <algorithm>
#include <cstdio>

namespace plektra::usb
{
using namespace plektra::wdm;

namespace
{
constexpr unsigned int controlTimeoutMs = 1000;
} // namespace

// Takes its own reference to the device and takes over the open handle, which the destructor
// closes.
LibusbDevice::LibusbDevice (const LibusbApi& a, libusb_device* d, libusb_device_handle* h, std::uint16_t v, std::uint16_t p)
    : api (a), usbDevice (api.refDevice (d)), handle (h), vendor (v), product (p)
{
}

LibusbDevice::~LibusbDevice()
{
    // The driver stops its streams before it lets go of the device, so no transfer is with libusb.
    for (auto& [request, slot] : slots)
        api.freeTransfer (slot.transfer);
    for (int number : claimed)
        api.releaseInterface (handle, number);
    api.close (handle);
    api.unrefDevice (usbDevice);
}

NTSTATUS LibusbDevice::statusOf (int e)
{
    // libusb's control transfers return a byte count, so 18 bytes read also means success.
    if (e >= 0)
        return STATUS_SUCCESS;
    switch (e)
    {
        case LIBUSB_ERROR_NO_DEVICE: return STATUS_DEVICE_NOT_CONNECTED;
        case LIBUSB_ERROR_INVALID_PARAM: return STATUS_INVALID_PARAMETER;
        case LIBUSB_ERROR_NO_MEM: return STATUS_INSUFFICIENT_RESOURCES;
        case LIBUSB_ERROR_NOT_SUPPORTED: return STATUS_NOT_SUPPORTED;
        case LIBUSB_ERROR_NOT_FOUND: return STATUS_NO_SUCH_DEVICE;
        default: return STATUS_UNSUCCESSFUL;
    }
}

std::string LibusbDevice::location() const
{
    char text[32];
    // Bus 1, address 5 gives "usb-001-005".
    std::snprintf (text, sizeof text, "usb-%03u-%03u", api.getBusNumber (usbDevice), api.getDeviceAddress (usbDevice));
    return text;
}

NTSTATUS LibusbDevice::getDescriptor (std::uint8_t type, std::uint8_t index, std::uint16_t language, std::uint8_t* buffer,
                                      std::uint32_t length, std::uint32_t& transferred)
{
    transferred = 0;
    if (gone.load())
        return STATUS_DEVICE_NOT_CONNECTED;
    // The descriptor type goes in the high byte of the value: type 1, index 0 is 0x0100. The
    // length field has 16 bits, so 70000 is capped to 65535 instead of wrapping to 4464.
    const auto n = api.controlTransfer (handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                        static_cast<std::uint16_t> ((type << 8) | index), language, buffer,
                                        static_cast<std::uint16_t> (std::min<std::uint32_t> (length, 0xFFFF)), controlTimeoutMs);
    if (n < 0)
        return statusOf (n);
    transferred = static_cast<std::uint32_t> (n);
    return STATUS_SUCCESS;
}

NTSTATUS LibusbDevice::selectConfiguration (const std::vector<std::uint8_t>& config, std::vector<InterfaceInfo>& interfaces,
                                            std::uint64_t& configurationHandle)
{
    // Nine bytes are the fixed header of a configuration descriptor; its byte 5 is the value that
    // selects the configuration below.
    if (config.size() < 9)
        return STATUS_INVALID_PARAMETER;
    if (gone.load())
        return STATUS_DEVICE_NOT_CONNECTED;
    std::lock_guard g (lock);
    if (const auto e = api.setConfiguration (handle, config[5]); e < 0)
        return statusOf (e);
    // Kept for selectInterface, which looks up the pipes of other alternate settings in it.
    configuration = config;
    for (auto& i : interfaces)
    {
        // A class driver of the system may hold the interface: libusb lets go of it for us.
        api.setAutoDetachKernelDriver (handle, 1);
        // An interface already held is not claimed again. If a later one fails, those claimed so
        // far stay in the list for deconfigure or the destructor to release.
        if (std::find (claimed.begin(), claimed.end(), i.interfaceNumber) == claimed.end())
        {
            if (const auto e = api.claimInterface (handle, i.interfaceNumber); e < 0)
                return statusOf (e);
            claimed.push_back (i.interfaceNumber);
        }
        if (const auto e = api.setInterfaceAltSetting (handle, i.interfaceNumber, 0); e < 0)
            return statusOf (e);
        i = interfacePipes (configuration, i.interfaceNumber, 0, 4096);
    }
    configurationHandle = 0xC0F1;
    return STATUS_SUCCESS;
}

NTSTATUS LibusbDevice::deconfigure()
{
    std::lock_guard g (lock);
    for (int number : claimed)
        api.releaseInterface (handle, number);
    claimed.clear();
    return STATUS_SUCCESS;
}

NTSTATUS LibusbDevice::selectInterface (std::uint8_t number, std::uint8_t alternate, std::uint32_t maxTransfer, InterfaceInfo& result)
{
    if (gone.load())
        return STATUS_DEVICE_NOT_CONNECTED;
    std::lock_guard g (lock);
    if (const auto e = api.setInterfaceAltSetting (handle, number, alternate); e < 0)
        return statusOf (e);
    // The pipes come from the descriptors stored by selectConfiguration, which therefore has to
    // come first.
    result = interfacePipes (configuration, number, alternate, maxTransfer);
    return STATUS_SUCCESS;
}

NTSTATUS LibusbDevice::resetPipe (std::uint64_t pipeHandle)
{
    if (gone.load())
        return STATUS_DEVICE_NOT_CONNECTED;
    const auto e = api.clearHalt (handle, endpointOfHandle (pipeHandle));
    // Isochronous endpoints have no halt to clear; only a missing device is an error here.
    return e == LIBUSB_ERROR_NO_DEVICE ? STATUS_DEVICE_NOT_CONNECTED : STATUS_SUCCESS;
}

NTSTATUS LibusbDevice::controlTransfer (const SetupPacket& s, std::uint8_t* data)
{
    if (gone.load())
        return STATUS_DEVICE_NOT_CONNECTED;
    const auto n = api.controlTransfer (handle, s.requestType, s.request, s.value, s.index, data, s.length, controlTimeoutMs);
    return statusOf (n);
}

void LibusbDevice::complete (IsoTransfer& t, NTSTATUS status, USBD_STATUS urbStatus)
{
    // Both codes are set before the callback, which may resubmit the request; nothing here touches
    // it afterwards.
    t.status = status;
    t.urbStatus = urbStatus;
    if (t.completion)
        t.completion (t);
}

// The outcome is delivered through the completion, not the return value. For a refused request the
// completion runs inside this call, before it returns.
NTSTATUS LibusbDevice::submitIso (IsoTransfer& t)
{
    NTSTATUS why = STATUS_SUCCESS;
    {
        std::lock_guard g (lock);
        // A request that announces 10 packets but has 8 descriptors sends 8.
        const int packets = static_cast<int> (std::min<std::size_t> (t.numberOfPackets, t.packets.size()));
        if (gone.load())
            why = STATUS_DEVICE_NOT_CONNECTED;
        else if (t.cancelRequested)
            why = STATUS_CANCELLED;
        else if (packets == 0 || t.buffer == nullptr)
            why = STATUS_INVALID_PARAMETER;
        else
        {
            // The slot's address goes to libusb as user_data, so the slot must not move while its
            // transfer is out.
            auto& slot = slots[&t];
            // Made once per request (sized for every packet descriptor it has), then reused.
            if (slot.transfer == nullptr || slot.capacity < packets)
            {
                if (slot.transfer != nullptr)
                    api.freeTransfer (slot.transfer);
                slot.capacity = static_cast<int> (t.packets.size());
                // A failed allocation leaves a null transfer, which makes the test above try again
                // at the next submission.
                slot.transfer = api.allocTransfer (slot.capacity);
                slot.owner = this;
                slot.request = &t;
            }
            auto* x = slot.transfer;
            if (x == nullptr)
                why = STATUS_INSUFFICIENT_RESOURCES;
            else
            {
                x->dev_handle = handle;
                x->flags = 0;
                x->endpoint = endpointOfHandle (t.pipeHandle);
                x->type = LIBUSB_TRANSFER_TYPE_ISOCHRONOUS;
                // Zero means no time limit: the transfer stays queued until it completes, fails or
                // is cancelled.
                x->timeout = 0;
                x->buffer = t.buffer;
                x->length = static_cast<int> (t.length);
                x->num_iso_packets = packets;
                x->callback = &LibusbDevice::transferDone;
                x->user_data = &slot;
                // The driver lays its packets end to end; each one runs to the next one's offset,
                // the last to the end of the request.
                for (int k = 0; k < packets; ++k)
                {
                    const auto begin = t.packets[static_cast<std::size_t> (k)].offset;
                    const auto end = k + 1 < packets ? t.packets[static_cast<std::size_t> (k + 1)].offset : t.length;
                    // Offsets 0, 192 and 384 with a length of 576 give three packets of 192 bytes.
                    // An offset that does not increase gives 0 instead of an unsigned wrap to a
                    // huge length.
                    x->iso_packet_desc[k].length = end > begin ? end - begin : 0;
                    x->iso_packet_desc[k].actual_length = 0;
                    x->iso_packet_desc[k].status = LIBUSB_TRANSFER_COMPLETED;
                }
                // The lock stays held across the submission, so finish on the event thread cannot
                // clear the flag before the result is settled here.
                slot.inFlight = true;
                if (const auto e = api.submitTransfer (x); e < 0)
                {
                    // libusb does not hold this transfer, so cancelIso and unplug must not pick
                    // it.
                    slot.inFlight = false;
                    why = statusOf (e);
                }
            }
        }
    }
    // As a bus does, a request that cannot be queued comes back through its completion.
    if (why != STATUS_SUCCESS)
        complete (t, why, why == STATUS_CANCELLED ? USBD_STATUS_CANCELED : why == STATUS_DEVICE_NOT_CONNECTED ? USBD_STATUS_DEVICE_GONE : USBD_STATUS_DEV_NOT_RESPONDING);
    return STATUS_PENDING;
}

void LibusbDevice::cancelIso (IsoTransfer& t)
{
    std::lock_guard g (lock);
    // No method here clears the flag, so later submissions of the request are refused until its
    // owner resets it.
    t.cancelRequested = true;
    // One with libusb comes back through transferDone as cancelled; one inside its completion
    // right now sees the flag when it is resubmitted.
    if (auto it = slots.find (&t); it != slots.end() && it->second.inFlight)
        api.cancelTransfer (it->second.transfer);
}

void LIBUSB_CALL LibusbDevice::transferDone (libusb_transfer* x)
{
    auto* slot = static_cast<Slot*> (x->user_data);
    slot->owner->finish (*slot, *x);
}

void LibusbDevice::finish (Slot& slot, libusb_transfer& x)
{
    IsoTransfer& t = *slot.request;
    {
        std::lock_guard g (lock);
        // Cleared before the completion, which may resubmit at once and set it again.
        slot.inFlight = false;
    }
    t.errorCount = 0;
    switch (x.status)
    {
        case LIBUSB_TRANSFER_CANCELLED: complete (t, STATUS_CANCELLED, USBD_STATUS_CANCELED); return;
        case LIBUSB_TRANSFER_NO_DEVICE: complete (t, STATUS_DEVICE_NOT_CONNECTED, USBD_STATUS_DEVICE_GONE); return;
        default: break;
    }
    // A transfer that failed as a whole (a stalled endpoint, a host controller error) is a device
    // that no longer answers: the driver lets the request go instead of resending it for ever.
    const bool failed = x.status == LIBUSB_TRANSFER_ERROR || x.status == LIBUSB_TRANSFER_STALL || x.status == LIBUSB_TRANSFER_TIMED_OUT;
    const int packets = std::min (x.num_iso_packets, static_cast<int> (t.packets.size()));
    for (int k = 0; k < packets; ++k)
    {
        auto& p = t.packets[static_cast<std::size_t> (k)];
        const auto& d = x.iso_packet_desc[k];
        // Becomes the number of bytes moved. The offset stays as it was, and submitIso works out
        // sizes from offsets, so the request can be sent again unchanged.
        p.length = d.actual_length;
        if (failed)
            p.status = USBD_STATUS_DEV_NOT_RESPONDING;
        else if (d.status == LIBUSB_TRANSFER_COMPLETED)
            p.status = USBD_STATUS_SUCCESS;
        else
            p.status = USBD_STATUS_ISO_NOT_ACCESSED;
        if (p.status != USBD_STATUS_SUCCESS)
            ++t.errorCount;
    }
    // One bad packet of ten gives errorCount 1 and STATUS_UNSUCCESSFUL while urbStatus stays a
    // success; the packets' own status tells which one it was.
    complete (t, t.errorCount > 0 ? STATUS_UNSUCCESSFUL : STATUS_SUCCESS, USBD_STATUS_SUCCESS);
}

void LibusbDevice::unplug()
{
    // Set before the lock is taken: a submission that gets the lock later sees the flag and is
    // refused, and one accepted earlier is in flight and cancelled below.
    gone = true;
    // libusb ends the transfers of a vanished device itself (LIBUSB_TRANSFER_NO_DEVICE); asking
    // for their cancellation as well makes sure none stays behind.
    std::lock_guard g (lock);
    for (auto& [request, slot] : slots)
        if (slot.inFlight)
            api.cancelTransfer (slot.transfer);
}
} // namespace plektra::usb
