/*
 * Fills the table of libusb calls with the linked library's own functions and hands out one shared
 * reference to it, so callers reach the real library through the same pointers a fake would
 * replace.
 */
#include "device/usb/LibusbApi.h"

namespace plektra::usb
{
const LibusbApi& LibusbApi::system()
{
    // Entries match the struct's fields by position alone, so they must keep the order of the
    // declaration. The table is built at the first call and lives until the program ends.
    static const LibusbApi api {
        [] (libusb_context** c) { return libusb_init (c); },
        libusb_exit,
        [] (std::uint32_t capability) { return libusb_has_capability (capability); },
        [] (libusb_context* c, int events, int flags, int vendor, int product, int cls, libusb_hotplug_callback_fn fn, void* user,
            libusb_hotplug_callback_handle* handle) {
            return libusb_hotplug_register_callback (c, events, flags, vendor, product, cls, fn, user, handle);
        },
        libusb_hotplug_deregister_callback,
        libusb_handle_events_timeout_completed,
        libusb_interrupt_event_handler,
        libusb_get_device_list,
        libusb_free_device_list,
        libusb_get_device_descriptor,
        libusb_get_bus_number,
        libusb_get_device_address,
        libusb_ref_device,
        libusb_unref_device,
        libusb_open,
        libusb_close,
        libusb_set_auto_detach_kernel_driver,
        libusb_set_configuration,
        libusb_claim_interface,
        libusb_release_interface,
        libusb_set_interface_alt_setting,
        libusb_clear_halt,
        libusb_control_transfer,
        libusb_alloc_transfer,
        libusb_free_transfer,
        libusb_submit_transfer,
        libusb_cancel_transfer,
    };
    return api;
}
} // namespace plektra::usb
