/*
 * Stores each named value as one file: four bytes of type word in the machine's byte order, then
 * the raw data up to the end of the file. Reading and writing apply the same name check and build
 * the same path, so a change to either must be made in both.
 */
#include "platform/wdm/DriverKey.h"

#include "platform/Folders.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace plektra::wdm
{
namespace
{
// The name becomes part of a file name, so 1 to 64 letters, digits or underscores are accepted.
// "Gain_1" passes, while "../x" fails on its first dot and cannot lead out of the folder.
bool validName (const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (! (std::isalnum (static_cast<unsigned char> (c)) || c == '_'))
            return false;
    return true;
}
} // namespace

DriverKey::DriverKey (std::filesystem::path f) : folder (std::move (f)) {}

bool DriverKey::queryValue (const std::string& name, std::uint32_t& type, std::vector<std::uint8_t>& data) const
{
    if (folder.empty() || ! validName (name))
        return false;
    std::ifstream in (folder / (name + ".value"), std::ios::binary);
    if (! in)
        return false;
    std::uint32_t t = 0;
    // A file shorter than four bytes counts as unreadable, and one of exactly four gives empty
    // data. The caller's outputs are assigned only after this, so a failed query leaves them
    // untouched.
    if (! in.read (reinterpret_cast<char*> (&t), sizeof t))
        return false;
    std::vector<std::uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    type = t;
    data = std::move (bytes);
    return true;
}

bool DriverKey::setValue (const std::string& name, std::uint32_t type, const void* data, std::size_t bytes)
{
    if (folder.empty() || ! validName (name))
        return false;
    std::error_code ec;
    // The error is not tested here: without the folder, the temporary file cannot be opened and
    // the stream check below returns false.
    std::filesystem::create_directories (folder, ec);
    const auto target = folder / (name + ".value");
    const auto temp = folder / (name + ".value.tmp");
    {
        std::ofstream out (temp, std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (&type), sizeof type);
        out.write (static_cast<const char*> (data), static_cast<std::streamsize> (bytes));
        // Buffered bytes may fail only when they reach the system, so the flush has to precede the
        // test.
        out.flush();
        if (! out)
        {
            std::filesystem::remove (temp, ec);
            return false;
        }
    }
    std::filesystem::rename (temp, target, ec);
    return ! ec;
}

std::filesystem::path DriverKey::defaultFolder (const std::string& instance)
{
    if (const char* d = std::getenv ("PLEKTRA_DRIVER_KEY_DIR"); d != nullptr && d[0] == '/')
        return std::filesystem::path (d) / instance;
    const auto data = platform::folders::get (platform::folders::Kind::commonApplicationData, false);
    if (data == juce::File())
        return {};
    return std::filesystem::path (data.getFullPathName().toStdString()) / "plektra" / "PlekDRV" / instance;
}
} // namespace plektra::wdm
