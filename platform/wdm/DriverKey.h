#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A device's Plug and Play driver key: named values with a type word and raw data, kept as one
// file per value in a folder. Values are replaced through a temporary file and a rename, so a failed
// write leaves the previous value.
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

    // $PLEKTRA_DRIVER_KEY_DIR, else the machine settings folder's "PlekDRV/<instance>".
    static std::filesystem::path defaultFolder (const std::string& instance);

    static constexpr std::uint32_t regBinary = 3;
    static constexpr std::uint32_t regDword = 4;

private:
    std::filesystem::path folder;
};
} // namespace plektra::wdm
