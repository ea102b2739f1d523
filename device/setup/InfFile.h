#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plektra::setup
{
// A driver package description in INF syntax: [sections] of lines "key = field, field, ..." (the key
// is optional), ';' comments, "quoted" fields with "" for a quote, and %name% replaced from [Strings].
// A file with an unclosed quote or section bracket, a line over the length limit or %strings% that
// refer to each other in a loop is refused as a whole, as an unreadable file would be.
class InfFile
{
public:
    struct Line
    {
        std::string key;                 // empty when the line has none
        std::vector<std::string> fields; // fields[0] is field 1
        std::string text;                // the line after its key, strings replaced
    };

    static constexpr std::size_t maximumLineLength = 4096;
    static constexpr int maximumStringDepth = 8;

    static std::optional<InfFile> parse (std::string_view text, std::string* error = nullptr);
    static std::optional<InfFile> load (const std::filesystem::path& path, std::string* error = nullptr);

    // Section names are compared without regard to case; nullptr when the section is missing.
    const std::vector<Line>* section (std::string_view name) const;
    // Field n of a line: 0 the key, 1 the first field. nullopt when the line has no such field.
    static std::optional<std::string> field (const Line& line, std::size_t n);

    const std::string& firstLine() const { return first; }

private:
    std::map<std::string, std::vector<Line>> sections; // by upper-cased name
    std::string first;
};
} // namespace plektra::setup
