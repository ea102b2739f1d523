#include "platform/SafeFile.h"

#include "platform/FdIo.h"
#include "platform/Processes.h"

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plektra::platform::safefile
{
namespace
{
juce::String errnoText (const char* what, const juce::File& file)
{
    return juce::String (what) + " " + file.getFullPathName() + ": " + juce::String (std::strerror (errno));
}

void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
} // namespace

bool writeAtomically (const juce::File& target, const void* bytes, size_t size, mode_t mode, juce::String* error,
                      int* errorNumber)
{
    // The number is taken before the clean-up below can change errno.
    int failedWith = 0;
    auto fail = [error, errorNumber, &failedWith] (juce::String message)
    {
        if (error != nullptr)
            *error = std::move (message);
        if (errorNumber != nullptr)
            *errorNumber = failedWith;
        return false;
    };
    auto failedNow = [&failedWith] { failedWith = errno; };

    if (target == juce::File())
        return fail ("no file name");
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        failedWith = folder.exists() ? ENOTDIR : errno;
        return fail ("cannot create folder " + folder.getFullPathName());
    }

    struct stat existing {};
    if (::stat (target.getFullPathName().toRawUTF8(), &existing) == 0)
        mode = existing.st_mode & 07777;

    // mkstemp picks a name no one else holds, so two writers never share a temporary file.
    std::string pattern = (target.getFullPathName() + ".tmp-XXXXXX").toStdString();
    const int fd = ::mkostemp (pattern.data(), O_CLOEXEC);
    if (fd < 0)
    {
        failedNow();
        return fail (errnoText ("cannot create a temporary file beside", target));
    }
    const juce::File temp (juce::String (juce::CharPointer_UTF8 (pattern.c_str())));

    bool ok = ::fchmod (fd, mode) == 0;
    ok = ok && fdio::writeAll (fd, bytes, size);
    ok = ok && ::fsync (fd) == 0;
    if (! ok)
    {
        failedNow();
        const auto message = errnoText ("cannot write", temp);
        ::close (fd);
        ::unlink (pattern.c_str());
        return fail (message);
    }
    if (::close (fd) != 0)
    {
        failedNow();
        const auto message = errnoText ("cannot write", temp);
        ::unlink (pattern.c_str());
        return fail (message);
    }
    if (::rename (pattern.c_str(), target.getFullPathName().toRawUTF8()) != 0)
    {
        failedNow();
        const auto message = errnoText ("cannot replace", target);
        ::unlink (pattern.c_str());
        return fail (message);
    }
    syncFolder (folder);
    return true;
}

bool writeAtomically (const juce::File& target, const juce::String& utf8Text, mode_t mode, juce::String* error,
                      int* errorNumber)
{
    return writeAtomically (target, utf8Text.toRawUTF8(), utf8Text.getNumBytesAsUTF8(), mode, error, errorNumber);
}

namespace
{
// What mkstemp puts in place of the six X of the pattern.
bool isTemporarySuffix (const juce::String& suffix)
{
    if (suffix.length() != 6)
        return false;
    for (auto c : suffix)
        if (! ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

} // namespace

juce::StringArray removeLeftovers (const juce::File& folder)
{
    static const juce::String marker (".tmp-");
    juce::StringArray removed;
    // Hidden targets (the auto-save copy) have hidden leftovers too, so the folder is listed whole.
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
    for (const auto& file : files)
    {
        const auto name = file.getFileName();
        const int at = name.lastIndexOf (marker);
        if (at <= 0 || ! isTemporarySuffix (name.substring (at + marker.length())))
            continue;
        // A save still running holds its temporary file open; one that a kill ended holds nothing,
        // whether its file is older or newer than the target, and whether the target is still
        // there (a clean quit deletes the auto-save copy a killed auto-save was writing).
        if (! processes::isOwnIdleFile (file))
            continue;
        if (::unlink (file.getFullPathName().toRawUTF8()) == 0)
            removed.add (name);
    }
    return removed;
}

juce::File keepAside (const juce::File& file)
{
    const std::time_t now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    char stamp[32];
    std::strftime (stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

    const auto folder = file.getParentDirectory();
    const auto base = file.getFileNameWithoutExtension() + ".damaged-" + juce::String (stamp);
    const auto ext = file.getFileExtension();
    for (int n = 0; n < 1000; ++n)
    {
        const auto name = n == 0 ? base + ext : base + "-" + juce::String (n) + ext;
        const auto aside = folder.getChildFile (name);
        // Never replace a file already kept aside under that name.
        const auto from = file.getFullPathName().toRawUTF8();
        const auto to = aside.getFullPathName().toRawUTF8();
        if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EINVAL || errno == ENOSYS)
        {
            // File systems without RENAME_NOREPLACE: a hard link fails the same way on an existing name.
            if (::link (from, to) == 0)
            {
                ::unlink (from);
                return aside;
            }
        }
        if (errno != EEXIST)
            break;
    }
    return {};
}
} // namespace plektra::platform::safefile
