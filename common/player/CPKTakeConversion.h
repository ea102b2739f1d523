#pragma once

#include "common/player/CPKTakeFiling.h"

#include <juce_core/juce_core.h>

// Converts a finished raw take into `target` in the recording format `formatWord` ("WAVE", "AIFF",
// "WMA"), reading the take through the raw-PCM player. On the message thread it runs behind the
// progress window with its Cancel button, elsewhere (and once the message loop has ended) in place. True when the target is complete (the
// raw take is then deleted); otherwise `error` says why and the raw take stays. A cancelled
// conversion leaves no target behind.
bool convertTake (const juce::File& rawTake, const juce::String& formatWord, const juce::File& target,
                  const juce::XmlElement* settings, juce::String& error);

// Files a finished take as the next "My Recording N" in the format the recording settings name, in
// the user's recordings folder, lists it in My Recordings (made again from the built-in table when
// the user deleted it; the library checks that it can take the file) and writes the library file
// before it returns, so that a kill from then on still finds the recording listed. The outcome says
// whether it was filed (its path), listed and saved; a take kept raw, or a converted file the library
// refused, has `error` said. A take whose note (recordingnames::filingNoteFor) names a recording that
// stands complete was filed by a run that ended before it removed the take: it is listed unless
// listed already, and the take and its note go, without a second recording. The note stays only
// while the recording is listed in memory but not in the library file, for the next start to finish.
// [message]
CPKTakeFiling fileTakeAsRecording (const juce::File& rawTake);

// Finishes the filings a run ended once their raw take had gone but before their note did: lists
// the recording each note names unless My Recordings lists it, and removes the note. The names of
// the recordings so finished.
juce::StringArray finishEndedFilings();

// Removes the half-made recordings a run left in the recordings folder when it ended while it filed
// a take: the converter's temporary files there that no process holds open (the take they were
// made from stayed raw until its copy was complete, and is filed again). The names removed.
juce::StringArray removeHalfMadeRecordings();
