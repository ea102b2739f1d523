#pragma once

#include "device/usb/LibusbApi.h"
#include "platform/usb/UsbLowerDevice.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

// The real interface over libusb as its driver sees it below itself. Descriptors and class
// requests go over the default pipe; isochronous transfers become libusb transfers, one made at a
// driver request's first submission and reused by every resubmission, with the request's packets
// laid end to end as the driver built them. Completions run on the bus's event thread.
namespace plektra::usb
{
class LibusbDevice : public UsbLowerDevice
{
public:
    // Takes a reference to `device` and the open `handle`, and closes it when destroyed.
    LibusbDevice (const LibusbApi& api, libusb_device* device, libusb_device_handle* handle, std::uint16_t vendorId,
                  std::uint16_t productId);
    ~LibusbDevice() override;

    NTSTATUS getDescriptor (std::uint8_t type, std::uint8_t index, std::uint16_t language, std::uint8_t* buffer,
                            std::uint32_t length, std::uint32_t& transferred) override;
    NTSTATUS selectConfiguration (const std::vector<std::uint8_t>& configuration, std::vector<InterfaceInfo>& interfaces,
                                  std::uint64_t& configurationHandle) override;
    NTSTATUS deconfigure() override;
    NTSTATUS selectInterface (std::uint8_t interfaceNumber, std::uint8_t alternateSetting,
                              std::uint32_t maximumTransferSize, InterfaceInfo& result) override;
    NTSTATUS resetPipe (std::uint64_t pipeHandle) override;
    NTSTATUS controlTransfer (const SetupPacket& setup, std::uint8_t* data) override;
    NTSTATUS submitIso (IsoTransfer& transfer) override;
    void cancelIso (IsoTransfer& transfer) override;
    std::uint16_t vendorId() const override { return vendor; }
    std::uint16_t productId() const override { return product; }
    std::string location() const override;

    libusb_device* device() const { return usbDevice; }
    // [bus] The interface was unplugged: what is still queued comes back "device not connected".
    void unplug();
    bool isGone() const { return gone.load(); }

    static NTSTATUS statusOf (int libusbError);

private:
    struct Slot
    {
        LibusbDevice* owner = nullptr;
        IsoTransfer* request = nullptr;
        libusb_transfer* transfer = nullptr;
        int capacity = 0;        // packets the libusb transfer was made for
        bool inFlight = false;   // with libusb, under the device's lock
    };
    static void LIBUSB_CALL transferDone (libusb_transfer* transfer);
    void finish (Slot& slot, libusb_transfer& transfer);
    void complete (IsoTransfer& t, NTSTATUS status, USBD_STATUS urbStatus);

    const LibusbApi& api;
    libusb_device* usbDevice;
    libusb_device_handle* handle;
    std::uint16_t vendor, product;
    std::atomic<bool> gone { false };
    std::mutex lock;
    std::vector<std::uint8_t> configuration;
    std::vector<int> claimed;
    std::map<IsoTransfer*, Slot> slots;
};
} // namespace plektra::usb
