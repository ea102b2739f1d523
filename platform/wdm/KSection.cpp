/*
 * Creates shared memory as a memfd, sizes it and maps it for the object's lifetime. A failure at
 * any step leaves the base null, and the destructor still closes a descriptor that was opened.
 */
#include "platform/wdm/KSection.h"

#include <sys/mman.h>
#include <unistd.h>

namespace plektra::wdm
{
KSection::KSection (std::size_t bytes) : length (bytes)
{
    fd = ::memfd_create ("plekdrv-section", MFD_CLOEXEC);
    if (fd < 0)
        return;
    // A new memfd is empty, and touching mapped pages past its end raises SIGBUS, so sizing comes
    // before use.
    if (::ftruncate (fd, static_cast<off_t> (bytes)) != 0)
        return;
    void* p = ::mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED)
        base = static_cast<unsigned char*> (p);
}

KSection::~KSection()
{
    if (base != nullptr)
        ::munmap (base, length);
    if (fd >= 0)
        ::close (fd);
}

std::shared_ptr<KSection> KSection::create (std::size_t bytes)
{
    auto s = std::make_shared<KSection> (bytes);
    return s->isValid() ? s : nullptr;
}
} // namespace plektra::wdm
