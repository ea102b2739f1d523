#pragma once

#include <libusb.h>

// The libusb-1.0 calls the real-interface backend makes, as a table of function pointers: the
// system's library in the program, a fake in the tests (there is no hardware to test against).
namespace plektra::usb
{
struct LibusbApi
{
    int (*init) (libusb_context** context);
    void (*exit) (libusb_context* context);
    int (*hasCapability) (std::uint32_t capability);
    int (*hotplugRegister) (libusb_context* context, int events, int flags, int vendorId, int productId, int deviceClass,
                            libusb_hotplug_callback_fn callback, void* user, libusb_hotplug_callback_handle* handle);
    void (*hotplugDeregister) (libusb_context* context, libusb_hotplug_callback_handle handle);
    // Waits up to `timeout` for events and runs their callbacks.
    int (*handleEvents) (libusb_context* context, timeval* timeout, int* completed);
    void (*interruptEventHandler) (libusb_context* context);
    ssize_t (*getDeviceList) (libusb_context* context, libusb_device*** list);
    void (*freeDeviceList) (libusb_device** list, int unreference);
    int (*getDeviceDescriptor) (libusb_device* device, libusb_device_descriptor* descriptor);
    std::uint8_t (*getBusNumber) (libusb_device* device);
    std::uint8_t (*getDeviceAddress) (libusb_device* device);
    libusb_device* (*refDevice) (libusb_device* device);
    void (*unrefDevice) (libusb_device* device);
    int (*open) (libusb_device* device, libusb_device_handle** handle);
    void (*close) (libusb_device_handle* handle);
    int (*setAutoDetachKernelDriver) (libusb_device_handle* handle, int enable);
    int (*setConfiguration) (libusb_device_handle* handle, int configuration);
    int (*claimInterface) (libusb_device_handle* handle, int interfaceNumber);
    int (*releaseInterface) (libusb_device_handle* handle, int interfaceNumber);
    int (*setInterfaceAltSetting) (libusb_device_handle* handle, int interfaceNumber, int alternateSetting);
    int (*clearHalt) (libusb_device_handle* handle, unsigned char endpoint);
    int (*controlTransfer) (libusb_device_handle* handle, std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                            std::uint16_t index, unsigned char* data, std::uint16_t length, unsigned int timeoutMs);
    libusb_transfer* (*allocTransfer) (int isoPackets);
    void (*freeTransfer) (libusb_transfer* transfer);
    int (*submitTransfer) (libusb_transfer* transfer);
    int (*cancelTransfer) (libusb_transfer* transfer);

    // The system's libusb.
    static const LibusbApi& system();
};
} // namespace plektra::usb
