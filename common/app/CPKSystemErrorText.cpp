#include "common/app/CPKSystemErrorText.h"

#include "marlow_juce/common/CMBXResource.h"

#include <cerrno>

namespace
{
struct Known
{
    int number;
    const char* key;
};

// The numbers a file or folder operation meets in practice; the rest say their number.
constexpr Known known[] = {
    { EACCES, "SystemError_EACCES" },   { EPERM, "SystemError_EPERM" },       { ENOSPC, "SystemError_ENOSPC" },
    { EROFS, "SystemError_EROFS" },     { ENOENT, "SystemError_ENOENT" },     { ENOTDIR, "SystemError_ENOTDIR" },
    { EEXIST, "SystemError_EEXIST" },   { EIO, "SystemError_EIO" },           { EDQUOT, "SystemError_EDQUOT" },
    { EISDIR, "SystemError_EISDIR" },   { ENAMETOOLONG, "SystemError_ENAMETOOLONG" }, { ELOOP, "SystemError_ELOOP" },
    { EMFILE, "SystemError_EMFILE" },   { ENFILE, "SystemError_ENFILE" },     { ENOMEM, "SystemError_ENOMEM" },
    { EBUSY, "SystemError_EBUSY" },     { EFBIG, "SystemError_EFBIG" },       { ENOTEMPTY, "SystemError_ENOTEMPTY" },
    { EXDEV, "SystemError_EXDEV" },
};
} // namespace

juce::String systemErrorText (int errorNumber, const CMBXResource* strings)
{
    const auto number = juce::String (errorNumber);
    if (strings == nullptr)
        return number;
    for (const auto& k : known)
        if (k.number == errorNumber)
            if (const auto text = strings->getString (k.key); text.isNotEmpty())
                return text;
    const auto other = strings->getString ("SystemError_Other");
    return other.contains ("***") ? other.replace ("***", number) : number;
}

juce::String systemErrorText (int errorNumber)
{
    return systemErrorText (errorNumber, CMBXResource::instance());
}
