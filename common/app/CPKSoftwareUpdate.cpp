#include "common/app/CPKSoftwareUpdate.h"

#include "platform/Processes.h"

namespace
{
// Leading decimal digits; 0 when there are none.
long long leadingNumber (const juce::String& text)
{
    long long value = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
    {
        value = value * 10 + (long long) (*p - '0');
        if (value > 1000000000000LL)
            break; // absurdly long digit runs only need to compare as large
    }
    return value;
}
} // namespace

bool launchSoftwareUpdate (bool verbose, const juce::File& programFolder)
{
    const auto updater = programFolder.getChildFile (softwareUpdateProgramName);
    if (! updater.existsAsFile())
        return false;
    const auto result = plektra::platform::processes::start (updater.getFullPathName().toStdString(),
                                                             { "Plektra", verbose ? "verbose" : "silent" },
                                                             plektra::platform::processes::Wait::no);
    return result.started;
}

bool launchSoftwareUpdate (bool verbose)
{
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    return launchSoftwareUpdate (verbose, exe.getParentDirectory());
}

juce::StringArray splitAtSeparator (const juce::String& text, const juce::String& separator)
{
    juce::StringArray pieces;
    auto rest = text;
    while (rest.isNotEmpty())
    {
        const int at = separator.isEmpty() ? -1 : rest.indexOf (separator);
        if (at < 0)
        {
            pieces.add (rest);
            break;
        }
        pieces.add (rest.substring (0, at));
        rest = rest.substring (at + separator.length());
    }
    pieces.trim();
    pieces.removeEmptyStrings (true);
    return pieces;
}

bool isVersionAtLeast (const juce::String& version, const juce::String& required)
{
    auto have = splitAtSeparator (version.trim(), ".");
    auto need = splitAtSeparator (required.trim(), ".");
    if (leadingNumber (have.joinIntoString ({})) == 0)
        return true;
    const int n = juce::jmax (have.size(), need.size());
    for (int i = 0; i < n; ++i)
    {
        const auto r = leadingNumber (need[i]);
        const auto v = leadingNumber (have[i]);
        if (r > v)
            return false;
        if (r < v)
            return true;
    }
    return true;
}
