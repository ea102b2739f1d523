#include "device/setup/InfFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

namespace plektra::setup
{
namespace
{
std::string upper (std::string_view s)
{
    std::string u (s);
    std::transform (u.begin(), u.end(), u.begin(), [] (unsigned char c) { return static_cast<char> (std::toupper (c)); });
    return u;
}

std::string trim (std::string_view s)
{
    const auto ws = " \t\r\n\v\f";
    const auto b = s.find_first_not_of (ws);
    if (b == std::string_view::npos)
        return {};
    const auto e = s.find_last_not_of (ws);
    return std::string (s.substr (b, e - b + 1));
}

bool fail (std::string* error, std::string message)
{
    if (error != nullptr)
        *error = std::move (message);
    return false;
}

struct RawLine
{
    std::string section;
    std::string text; // comment removed, quotes kept
    int number = 0;
};

// Removes a comment outside quotes; false on an unclosed quote.
bool stripComment (std::string& line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] == '"')
            quoted = ! quoted;
        else if (line[i] == ';' && ! quoted)
        {
            line.resize (i);
            break;
        }
    }
    return ! quoted;
}

// Splits at `separator` outside quotes, then removes the quotes ("" stands for one quote).
std::vector<std::string> splitFields (std::string_view text, char separator)
{
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    bool any = false;
    auto flush = [&] {
        out.push_back (trim (current));
        current.clear();
    };
    std::string raw;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '"')
        {
            if (quoted && i + 1 < text.size() && text[i + 1] == '"')
            {
                current += '"';
                ++i;
                continue;
            }
            quoted = ! quoted;
            any = true;
            continue;
        }
        if (c == separator && ! quoted)
        {
            flush();
            continue;
        }
        current += c;
    }
    if (! trim (text).empty() || any || ! out.empty())
        flush();
    return out;
}
} // namespace

std::optional<InfFile> InfFile::parse (std::string_view text, std::string* error)
{
    InfFile inf;
    std::vector<RawLine> raw;
    std::string section;
    int number = 0;
    std::size_t pos = 0;
    bool firstTaken = false;
    while (pos <= text.size())
    {
        auto end = text.find ('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line (text.substr (pos, end - pos));
        pos = end + 1;
        ++number;
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find ('\0') != std::string::npos)
            return fail (error, "line " + std::to_string (number) + " holds a NUL byte"), std::nullopt;
        if (line.size() > maximumLineLength)
            return fail (error, "line " + std::to_string (number) + " is longer than " + std::to_string (maximumLineLength) + " characters"), std::nullopt;
        if (! firstTaken)
        {
            inf.first = line;
            firstTaken = true;
        }
        if (! stripComment (line))
            return fail (error, "line " + std::to_string (number) + " has an unclosed quote"), std::nullopt;
        const auto t = trim (line);
        if (t.empty())
        {
            if (end == text.size())
                break;
            continue;
        }
        if (t.front() == '[')
        {
            const auto close = t.find (']');
            if (close == std::string::npos)
                return fail (error, "line " + std::to_string (number) + " has an unclosed section name"), std::nullopt;
            section = upper (trim (std::string_view (t).substr (1, close - 1)));
            inf.sections[section]; // an empty section exists
        }
        else if (! section.empty())
            raw.push_back ({ section, t, number });
        if (end == text.size())
            break;
    }

    // [Strings] first: its values may themselves name strings, which are replaced up to a depth.
    std::map<std::string, std::string> strings;
    if (auto it = inf.sections.find ("STRINGS"); it != inf.sections.end())
        for (const auto& r : raw)
            if (r.section == "STRINGS")
            {
                const auto eq = r.text.find ('=');
                if (eq == std::string::npos)
                    continue;
                auto values = splitFields (std::string_view (r.text).substr (eq + 1), '\0');
                strings[upper (trim (std::string_view (r.text).substr (0, eq)))] = values.empty() ? std::string() : values.front();
            }

    // Each string is expanded once and remembered, so strings that name each other many times over
    // cost no more than their text; one met again while it is being expanded is a loop.
    std::string failure;
    std::map<std::string, std::string> resolved;
    std::map<std::string, bool> expanding;
    std::function<bool (std::string&, int)> expand;
    expand = [&] (std::string& s, int depth) -> bool {
        if (s.find ('%') == std::string::npos)
            return true;
        if (depth > maximumStringDepth)
        {
            failure = "the strings refer to each other in a loop";
            return false;
        }
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i)
        {
            if (s[i] != '%')
            {
                out += s[i];
                continue;
            }
            const auto close = s.find ('%', i + 1);
            if (close == std::string::npos)
            {
                out += s.substr (i);
                break;
            }
            const auto name = upper (s.substr (i + 1, close - i - 1));
            if (name.empty())
                out += '%';
            else if (auto it = strings.find (name); it != strings.end())
            {
                if (expanding[name])
                {
                    failure = "the strings refer to each other in a loop";
                    return false;
                }
                auto done = resolved.find (name);
                if (done == resolved.end())
                {
                    auto value = it->second;
                    expanding[name] = true;
                    const bool ok = expand (value, depth + 1);
                    expanding[name] = false;
                    if (! ok)
                        return false;
                    done = resolved.emplace (name, std::move (value)).first;
                }
                out += done->second;
            }
            else
                out += s.substr (i, close - i + 1);
            i = close;
            if (out.size() > maximumLineLength)
            {
                failure = "a line grows longer than " + std::to_string (maximumLineLength) + " characters through its strings";
                return false;
            }
        }
        s = std::move (out);
        return true;
    };

    for (const auto& r : raw)
    {
        Line line;
        std::string_view body (r.text);
        // A key stands before an '=' outside quotes.
        bool quoted = false;
        std::size_t eq = std::string::npos;
        for (std::size_t i = 0; i < body.size(); ++i)
        {
            if (body[i] == '"')
                quoted = ! quoted;
            else if (body[i] == '=' && ! quoted)
            {
                eq = i;
                break;
            }
        }
        if (eq != std::string::npos)
        {
            line.key = trim (body.substr (0, eq));
            body = body.substr (eq + 1);
        }
        line.text = trim (body);
        if (! expand (line.key, 0) || ! expand (line.text, 0))
            return fail (error, "line " + std::to_string (r.number) + ": " + failure), std::nullopt;
        // Quotes are taken from the text as written, so a string holding a comma stays one field.
        std::string fieldsText (body);
        if (! expand (fieldsText, 0))
            return fail (error, "line " + std::to_string (r.number) + ": " + failure), std::nullopt;
        line.fields = splitFields (fieldsText, ',');
        inf.sections[r.section].push_back (std::move (line));
    }
    return inf;
}

std::optional<InfFile> InfFile::load (const std::filesystem::path& path, std::string* error)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return fail (error, "cannot be opened"), std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return fail (error, "cannot be read"), std::nullopt;
    return parse (bytes.str(), error);
}

const std::vector<InfFile::Line>* InfFile::section (std::string_view name) const
{
    const auto it = sections.find (upper (name));
    return it == sections.end() ? nullptr : &it->second;
}

std::optional<std::string> InfFile::field (const Line& line, std::size_t n)
{
    if (n == 0)
        return line.key.empty() ? std::nullopt : std::optional<std::string> (line.key);
    if (n > line.fields.size())
        return std::nullopt;
    return line.fields[n - 1];
}
} // namespace plektra::setup
