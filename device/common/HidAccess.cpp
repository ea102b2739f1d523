#include "device/common/HidAccess.h"

#include <mutex>

namespace plektra::device
{
namespace
{
std::mutex hidLock;
std::shared_ptr<HidAccess> hidAccess;

class NoHid : public HidAccess
{
public:
    std::vector<std::string> devices() override { return {}; }
    Handle open (const std::string&) override { return 0; }
    void close (Handle) override {}
    bool attributes (Handle, Attributes&) override { return false; }
    bool caps (Handle, Caps&) override { return false; }
    int writeReport (Handle, const std::uint8_t*, int) override { return -1; }
    int readReport (Handle, std::uint8_t*, int, int) override { return -1; }
};
} // namespace

std::shared_ptr<HidAccess> HidAccess::current()
{
    std::lock_guard g (hidLock);
    if (hidAccess == nullptr)
        return std::make_shared<NoHid>();
    return hidAccess;
}

void HidAccess::setCurrent (std::shared_ptr<HidAccess> hid)
{
    std::lock_guard g (hidLock);
    hidAccess = std::move (hid);
}
} // namespace plektra::device
