/*
 * Collects the endpoints of one alternate setting in a single pass over the configuration
 * descriptor; the latest interface descriptor read decides whether the endpoint descriptors after
 * it count.
 */
#include "platform/usb/UsbTypes.h"
#include "platform/usb/UsbBus.h"
#include "platform/usb/ConfigurationWalker.h"

namespace plektra::usb
{
InterfaceInfo interfacePipes (const std::vector<std::uint8_t>& configuration, std::uint8_t number, std::uint8_t alternate,
                              std::uint32_t maxTransfer)
{
    InterfaceInfo info;
    info.interfaceNumber = number;
    info.alternateSetting = alternate;
    ConfigurationWalker walk (configuration);
    bool inside = false;
    for (auto d = walk.next(); ! d.empty(); d = walk.next())
    {
        if (d[1] == descriptorInterface && d.size() >= 9)
            inside = d[2] == number && d[3] == alternate;
        else if (inside && d[1] == descriptorEndpoint && d.size() >= 7)
        {
            PipeInfo p;
            p.endpointAddress = d[2];
            p.type = static_cast<PipeType> (d[3] & 3);
            // Little-endian: bytes 0x20, 0x01 give 0x0120, 288.
            p.maximumPacketSize = static_cast<std::uint16_t> (d[4] | (d[5] << 8));
            p.maximumTransferSize = maxTransfer;
            // Endpoint 0x81 gets 0x50081, which endpointOfHandle turns back into 0x81.
            p.handle = pipeHandleBase + d[2];
            info.pipes.push_back (p);
        }
    }
    // Without a match the pipe list is empty.
    return info;
}
} // namespace plektra::usb
