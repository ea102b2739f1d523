#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// The two file rules every stored file follows: a write replaces the old copy only once the new one
// is complete on disk, and a damaged file is moved aside for the user rather than overwritten.
namespace plektra::platform::safefile
{
// Writes `bytes` to a temporary file in the target's folder, flushes it to disk and renames it over
// `target`. On failure the old file is untouched, `error` (when given) says why and `errorNumber`
// (when given) holds the system's errno of the step that failed (0 when none gave one). A new file
// gets `mode`; an existing file keeps its own permissions.
bool writeAtomically (const juce::File& target, const void* bytes, size_t size, mode_t mode = 0644,
                      juce::String* error = nullptr, int* errorNumber = nullptr);
bool writeAtomically (const juce::File& target, const juce::String& utf8Text, mode_t mode = 0644,
                      juce::String* error = nullptr, int* errorNumber = nullptr);

// Removes from `folder` (not its subfolders) the temporary files writeAtomically leaves when its
// process is killed mid-write: "<name>.tmp-" and six letters or digits, a regular file of this user
// that no process holds open (a save still running holds its file until the rename), hidden ones
// included. Anything not made by that pattern stays. Answers the names removed.
juce::StringArray removeLeftovers (const juce::File& folder);

// Renames `file` to "<name>.damaged-<YYYYMMDD-HHMMSS>[-n]<ext>" in the same folder and returns the
// new file; an empty File when the rename failed (the damaged file then stays where it was).
juce::File keepAside (const juce::File& file);
} // namespace plektra::platform::safefile
