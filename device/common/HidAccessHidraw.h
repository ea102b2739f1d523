#pragma once

#include "device/common/HidAccess.h"

#include <functional>
#include <map>
#include <mutex>

// HID access through the kernel's hidraw nodes: libudev finds the nodes of USB devices with the
// given vendor and product IDs, reports go through the node with read(2) and write(2). Reports
// look as the device library expects them: the first byte is the report ID (0 for a device without
// numbered reports, for which hidraw leaves it out of what it reads), and the lengths count it.
// The finding of nodes and the opening of one can be replaced, so that the reading and writing can
// be tried against a socket standing in for a node.
namespace plektra::device
{
class HidAccessHidraw : public HidAccess
{
public:
    struct Node
    {
        std::string path;                              // /dev/hidrawN
        Attributes attributes;
        std::vector<std::uint8_t> reportDescriptor;    // empty: asked of the node once it is open
    };
    using Enumerator = std::function<std::vector<Node>()>;
    using Opener = std::function<int (const std::string& path)>;   // a descriptor, or -1

    HidAccessHidraw (std::uint16_t vendorId, std::uint16_t productId);
    HidAccessHidraw (std::uint16_t vendorId, std::uint16_t productId, Enumerator enumerator, Opener opener);
    ~HidAccessHidraw() override;

    std::vector<std::string> devices() override;
    Handle open (const std::string& path) override;
    void close (Handle handle) override;
    bool attributes (Handle handle, Attributes& out) override;
    bool caps (Handle handle, Caps& out) override;
    int writeReport (Handle handle, const std::uint8_t* report, int length) override;
    int readReport (Handle handle, std::uint8_t* buffer, int capacity, int timeoutMs) override;

    // Every hidraw node whose device hangs off a USB device, as libudev lists them.
    static std::vector<Node> udevNodes();
    // The longest input and output report a report descriptor declares, with the report ID byte
    // counted (0 when it declares none); `numbered` tells whether it uses report IDs.
    static Caps capsOf (const std::vector<std::uint8_t>& descriptor, bool& numbered);

private:
    struct OpenNode
    {
        int fd = -1;
        Attributes attributes;
        Caps caps;
        bool numbered = false;
    };
    int fdOf (Handle handle, OpenNode& out);

    std::uint16_t vendor, product;
    Enumerator enumerator;
    Opener opener;
    std::mutex lock;
    std::map<std::string, Node> found;   // by path, from the last enumeration
    std::map<Handle, OpenNode> handles;
    Handle next = 1;
};
} // namespace plektra::device
