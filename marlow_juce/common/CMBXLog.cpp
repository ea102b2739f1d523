/*
 * Appends texts to a settable file; one mutex guards the path and is held throughout a write, so
 * setPath cannot switch files midway.
 */
#include "marlow_juce/common/CMBXLog.h"

#include <cstdio>

void CMBXLog::setPath (const juce::File& file)
{
    std::lock_guard<std::mutex> guard (mutex);
    path = file;
}

juce::File CMBXLog::getPath() const
{
    std::lock_guard<std::mutex> guard (mutex);
    return path;
}

void CMBXLog::write (const juce::String& text)
{
    std::lock_guard<std::mutex> guard (mutex);
    // Until a path is set, texts are dropped.
    if (path == juce::File())
        return;
    if (! path.existsAsFile())
        path.getParentDirectory().createDirectory();

    // One byte per character, as the log has always been written.
    std::string bytes;
    bytes.reserve (static_cast<size_t> (text.length()));
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        bytes.push_back (static_cast<char> (static_cast<unsigned char> (*p & 0xff)));

    // Opened and closed for each text, so no buffered output remains here between calls.
    if (FILE* f = std::fopen (path.getFullPathName().toRawUTF8(), "ab"))
    {
        std::fwrite (bytes.data(), 1, bytes.size(), f);
        std::fclose (f);
    }
}
