#include "platform/usb/UsbTypes.h"
#include "platform/usb/UsbBus.h"
#include "platform/usb/ConfigurationWalker.h"
