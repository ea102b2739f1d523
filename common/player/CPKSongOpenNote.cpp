/*
 * Keeps two things apart: what the constructor parsed from an existing note, which then stays
 * fixed and answers endedLastRun, and the number of the note written since. The lock covers the
 * file and that number together, so write, removeIf and remove cannot interleave.
 */
#include "common/player/CPKSongOpenNote.h"

#include "platform/SafeFile.h"

namespace
{
constexpr const char* noteTag = "SongBeingOpened";
constexpr int64_t largestNote = 64 * 1024; // a path and an ID; anything larger is not our note
} // namespace

CPKSongOpenNote::CPKSongOpenNote (juce::File noteFile) : file (std::move (noteFile))
{
    if (! file.existsAsFile() || file.getSize() > largestNote)
        return;
    const auto xml = juce::parseXML (file.loadFileAsString());
    if (xml == nullptr || ! xml->hasTagName (noteTag))
        return;
    leftOver.path = xml->getStringAttribute ("Path");
    const auto id = xml->getStringAttribute ("ID");
    leftOver.songId = id.isEmpty() ? juce::Uuid::null() : juce::Uuid (id);
}

bool CPKSongOpenNote::endedLastRun (const juce::String& path, const juce::Uuid& songId) const
{
    if (leftOver.isEmpty())
        return false;
    // Songs without an ID share the null one, so a null ID must not count as a match.
    return path == leftOver.path || (! songId.isNull() && songId == leftOver.songId);
}

uint64_t CPKSongOpenNote::write (const juce::String& path, const juce::Uuid& songId, juce::String* error)
{
    juce::XmlElement note (noteTag);
    note.setAttribute ("Path", path);
    note.setAttribute ("ID", songId.toString());
    const auto text = note.toString();
    std::lock_guard<std::mutex> guard (lock);
    if (! plektra::platform::safefile::writeAtomically (file, text, 0600, error))
        return 0;
    written = ++lastNumber;
    return written;
}

void CPKSongOpenNote::removeIf (uint64_t number)
{
    std::lock_guard<std::mutex> guard (lock);
    // Zero means a failed write or no note, hence its own test. With songs written as 1 and then
    // 2, removeIf (1) leaves the second note alone.
    if (number == 0 || number != written)
        return;
    file.deleteFile();
    written = 0;
}

void CPKSongOpenNote::remove()
{
    std::lock_guard<std::mutex> guard (lock);
    file.deleteFile();
    written = 0;
}
