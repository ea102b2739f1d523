#pragma once

#include <cstddef>
#include <memory>

// Non-paged memory that can be mapped into a user process: a memfd, so the same pages reach a
// program in another process through its descriptor.
namespace plektra::wdm
{
class KSection
{
public:
    // [any] Zeroed memory of `bytes`; isValid() false when the system refuses it.
    explicit KSection (std::size_t bytes);
    ~KSection();
    KSection (const KSection&) = delete;
    KSection& operator= (const KSection&) = delete;

    bool isValid() const noexcept { return base != nullptr; }
    unsigned char* data() const noexcept { return base; }
    std::size_t size() const noexcept { return length; }
    int getFd() const noexcept { return fd; }

    static std::shared_ptr<KSection> create (std::size_t bytes);

private:
    unsigned char* base = nullptr;
    std::size_t length = 0;
    int fd = -1;
};

using KSectionPtr = std::shared_ptr<KSection>;
} // namespace plektra::wdm
