#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A device's Plug and Play driver key: named values with a type word and raw data, kept as one
// file per value in a folder. Values are replaced through a temporary file and a rename, so a failed
// write leaves the previous value. A key without a folder keeps nothing: every value reads as
// missing and every write fails.
namespace plektra::wdm
{
class DriverKey
{
public:
    explicit DriverKey (std::filesystem::path folder);

    // false when the value is missing or unreadable.
    bool queryValue (const std::string& name, std::uint32_t& type, std::vector<std::uint8_t>& data) const;
    bool setValue (const std::string& name, std::uint32_t type, const void* data, std::size_t bytes);

    const std::filesystem::path& getFolder() const { return folder; }

    // "<instance>" in $PLEKTRA_DRIVER_KEY_DIR (an absolute path), else "plektra/PlekDRV/<instance>" in
    // the all-users application-data folder of platform/Folders.h: the driver runs in the user's
    // daemon, so that folder stands in for the machine's, as it does for the program. Empty when
    // that folder cannot be determined.
    static std::filesystem::path defaultFolder (const std::string& instance);

    static constexpr std::uint32_t regBinary = 3;
    static constexpr std::uint32_t regDword = 4;

private:
    std::filesystem::path folder;
};
} // namespace plektra::wdm
