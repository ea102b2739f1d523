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
    { EACCES, "Common_SystemError_EACCES" },   { EPERM, "Common_SystemError_EPERM" },       { ENOSPC, "Common_SystemError_ENOSPC" },
    { EROFS, "Common_SystemError_EROFS" },     { ENOENT, "Common_SystemError_ENOENT" },     { ENOTDIR, "Common_SystemError_ENOTDIR" },
    { EEXIST, "Common_SystemError_EEXIST" },   { EIO, "Common_SystemError_EIO" },           { EDQUOT, "Common_SystemError_EDQUOT" },
    { EISDIR, "Common_SystemError_EISDIR" },   { ENAMETOOLONG, "Common_SystemError_ENAMETOOLONG" }, { ELOOP, "Common_SystemError_ELOOP" },
    { EMFILE, "Common_SystemError_EMFILE" },   { ENFILE, "Common_SystemError_ENFILE" },     { ENOMEM, "Common_SystemError_ENOMEM" },
    { EBUSY, "Common_SystemError_EBUSY" },     { EFBIG, "Common_SystemError_EFBIG" },       { ENOTEMPTY, "Common_SystemError_ENOTEMPTY" },
    { EXDEV, "Common_SystemError_EXDEV" },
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
    const auto other = strings->getString ("Common_SystemError_Other");
    return other.contains ("***") ? other.replace ("***", number) : number;
}

juce::String systemErrorText (int errorNumber)
{
    return systemErrorText (errorNumber, CMBXResource::instance());
}
