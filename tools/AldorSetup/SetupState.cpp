/*
 * Keeps the progress of a run in the user's key store and plants an autostart entry, so that a
 * setup interrupted by a restart can go on. saveReg writes the items and CurStatus before a run,
 * saveCurItem records the next position before an item is started, and the load functions read the
 * same values back. deleteReg removes the key and the entry. Value names and packing must match
 * between the writing and the reading side.
 */
#include "tools/AldorSetup/SetupState.h"

#include "platform/Folders.h"
#include "platform/KeyStore.h"
#include "platform/SafeFile.h"

namespace plektra::tools::aldorsetup
{
namespace
{
// Counts from one: index 0 gives Item01, index 9 gives Item10.
juce::String itemValueName (int index)
{
    return juce::String::formatted ("Item%02d", index + 1);
}

// One argument of an Exec line: quoted, with the characters the desktop entry rules reserve
// escaped, then the backslashes doubled again for the entry's string value, and % doubled.
juce::String execArgument (const juce::String& text)
{
    // A $ becomes \$ here and \\$ after the replace below; a single backslash ends as four.
    juce::String quoted;
    for (auto c : text)
    {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted << '\\';
        quoted << juce::String::charToString (c);
    }
    return "\"" + quoted.replace ("\\", "\\\\").replace ("%", "%%") + "\"";
}
} // namespace

ResumeState::ResumeState (platform::KeyStore& userKeys, juce::File autostartFolder) : keys (userKeys), autostart (std::move (autostartFolder))
{
}

bool ResumeState::saveReg (const SetupInfo& info)
{
    bool ok = keys.setDword (key, "Item", static_cast<std::uint32_t> (info.count()));
    // After the first failed write `ok` keeps the rest from being tried.
    for (const auto& item : info.items)
        ok = ok && keys.setDword (key, itemValueName (item.index), resolveState (info, item.state) ? 1u : 0u);
    // Family 1 with language 0x0411 packs to 0x00010411; loadCurStatus takes it apart the same
    // way.
    ok = ok && keys.setDword (key, "CurStatus", (static_cast<std::uint32_t> (info.family) << 16) | info.language);
    return ok;
}

void ResumeState::saveCurItem (const SetupInfo& info, int position)
{
    if (keys.keyExists (key))
        keys.setDword (key, "CurItem", static_cast<std::uint32_t> (position + 1));
    if (autostart.createDirectory())
        platform::safefile::writeAtomically (runOnceEntry(), runOnceText (juce::String (info.ownPath.string())), 0644);
}

void ResumeState::deleteReg()
{
    keys.deleteKey (key);
    removeRunOnce();
}

std::int64_t ResumeState::readRegItem (const juce::String& name)
{
    // The wider return type keeps a stored 0xFFFFFFFF (4294967295) apart from -1.
    const auto v = keys.getDword (key, name);
    return v ? static_cast<std::int64_t> (*v) : -1;
}

std::optional<CurStatus> ResumeState::loadCurStatus()
{
    const auto v = keys.getDword (key, "CurStatus");
    if (! v)
        return std::nullopt;
    return CurStatus { static_cast<std::uint16_t> (*v & 0xFFFFu), static_cast<int> (*v >> 16) };
}

ResumeValues ResumeState::resumeValues (int upTo)
{
    ResumeValues r;
    r.itemCount = keys.getDword (key, "Item");
    // A missing value stays in the list as an empty entry, so entry i belongs to item i.
    for (int i = 0; i < upTo; ++i)
        r.itemStates.push_back (keys.getDword (key, itemValueName (i)));
    return r;
}

juce::String ResumeState::runOnceText (const juce::String& ownPath)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=ALDOR Application Installer\n"
           "Comment=Continues an installation after the restart\n"
           "Exec=" + execArgument (ownPath) + " /Reboot\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void ResumeState::removeRunOnce()
{
    runOnceEntry().deleteFile();
}

juce::File ResumeState::defaultAutostartFolder()
{
    const auto config = platform::folders::get (platform::folders::Kind::userApplicationData, false);
    return config == juce::File() ? juce::File() : config.getChildFile ("autostart");
}
} // namespace plektra::tools::aldorsetup
