/*
 * Converts a raw recording chunk by chunk through the hooks of a subclass, which writes the
 * temporary file. The convert method admits one run at a time and keeps its result, while
 * runConversion reads, scales and passes on the samples, then closes the target and moves it to
 * the destination. In runThread the same work goes to the thread of a modal window, and the atomic
 * outcome carries the result back. The destructor reads that outcome to decide whether the source
 * may go.
 */
#include "common/audio/CPKAudioFileConverter.h"

#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/gui/CMBXProgressWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::String localText (const char* key, const char* fallback)
{
    if (auto* resources = CMBXResource::instance())
    {
        const juce::String text = resources->getString (key);
        if (text.isNotEmpty())
            return text;
    }
    return fallback;
}

// The target "take.wav" is written as ".take.wav.converting" in the same folder. The pattern has
// to stay in step with isTemporaryFile, which recognises such names.
juce::File temporaryFor (const juce::String& destination)
{
    const juce::File dest (destination);
    return dest.getSiblingFile ("." + dest.getFileName() + ".converting");
}

// The modal window with its progress bar and Cancel button; the conversion runs on its thread.
class ConversionWindow : public CMBXProgressWindow
{
public:
    explicit ConversionWindow (std::function<void (ConversionWindow&)> job)
        : CMBXProgressWindow ({}, true, true, 10000, localText ("Common_Action_Cancel", "Cancel")),
          work (std::move (job))
    {
    }
    void run() override { work (*this); }

private:
    std::function<void (ConversionWindow&)> work;
};
} // namespace

CPKAudioFileConverter::CPKAudioFileConverter (const juce::String& source, const juce::String& destination,
                                              bool deleteSourceWhenDone)
    : sourcePath (source),
      destinationPath (destination),
      temporary (temporaryFor (destination)),
      deleteSource (deleteSourceWhenDone),
      storage (static_cast<size_t> (numChannels * chunkFrames)),
      channelPointers (numChannels),
      rawChunk (static_cast<size_t> (chunkFrames * numChannels * 2))
{
    // Both channels share one block: channel 0 starts at 0 and channel 1 at 32768. The pointers
    // stay valid only as long as storage is never resized.
    for (int c = 0; c < numChannels; ++c)
        channelPointers[c] = storage.data() + c * chunkFrames;
    const juce::File src (sourcePath);
    // A frame takes 4 bytes, so 10 bytes count as 2 frames and the odd rest is ignored. With
    // another extension the length stays 0 and the read loop is skipped.
    if (src.getFileExtension() == ".pcm" && src.existsAsFile())
        sourceFrames = src.getSize() / (numChannels * 2);
}

CPKAudioFileConverter::~CPKAudioFileConverter()
{
    // A half-written target never stays under its temporary name; the source goes only when the
    // destination is complete.
    if (temporary.existsAsFile())
        temporary.deleteFile();
    if (deleteSource && outcome.load() == Outcome::completed)
        juce::File (sourcePath).deleteFile();
}

void CPKAudioFileConverter::setError (const juce::String& text)
{
    const juce::ScopedLock sl (errorLock);
    // The first reason wins, so a follow-up error while closing the target does not hide the
    // cause.
    if (errorText.isEmpty())
        errorText = text;
}

juce::String CPKAudioFileConverter::getErrorText() const
{
    const juce::ScopedLock sl (errorLock);
    return errorText;
}

CPKAudioFileConverter::Outcome CPKAudioFileConverter::convert (const std::function<bool()>& shouldStop,
                                                               const std::function<void (double)>& progress)
{
    // A call made during a run is turned away here, before it can touch the outcome or the target
    // of that run.
    if (running.exchange (true))
        return Outcome::failed;
    const Outcome result = runConversion (shouldStop, progress);
    outcome.store (result);
    running.store (false);
    return result;
}

CPKAudioFileConverter::Outcome CPKAudioFileConverter::runConversion (const std::function<bool()>& shouldStop,
                                                                     const std::function<void (double)>& progress)
{
    // An object converts once: the first run has already closed its target and moved or deleted
    // the temporary file.
    if (outcome.load() != Outcome::notRun)
    {
        setError ("the conversion has already run");
        return Outcome::failed;
    }
    if (! isOpen())
    {
        setError ("the target file could not be created");
        return Outcome::failed;
    }
    juce::FileInputStream in { juce::File (sourcePath) };
    if (sourceFrames > 0 && in.failedToOpen())
    {
        setError ("the recording cannot be read: " + in.getStatus().getErrorMessage());
        finishTarget();
        return Outcome::failed;
    }
    bool cancelled = false;
    bool ok = true;
    int64_t done = 0;
    const int frameBytes = numChannels * 2;
    while (done < sourceFrames)
    {
        if (shouldStop && shouldStop())
        {
            cancelled = true;
            break;
        }
        // The last chunk is shorter: 70000 frames are asked for as 32768, 32768 and 4464.
        const int want = static_cast<int> (std::min<int64_t> (chunkFrames, sourceFrames - done));
        int frames = 0;
        if (frameReader)
            frames = std::clamp (frameReader (channelPointers.data(), want), 0, want);
        else
        {
            const int bytes = in.read (rawChunk.data(), want * frameBytes);
            // A read error gives a negative count, which becomes 0 frames, and a frame cut off in
            // the middle is dropped. Both then show up as a short chunk below.
            frames = std::max (bytes, 0) / frameBytes;
            for (int i = 0; i < frames; ++i)
                for (int c = 0; c < numChannels; ++c)
                {
                    const uint8_t* b = rawChunk.data() + (i * numChannels + c) * 2;
                    // The low byte comes first. Bytes 00 C0 make 0xC000, as a signed value -16384,
                    // which scales to -0.5; the result runs from -1 to just under 1.
                    const auto s = static_cast<int16_t> (static_cast<uint16_t> (b[0] | (b[1] << 8)));
                    channelPointers[c][i] = static_cast<float> (s) * (1.0f / 32768.0f);
                }
        }
        if (frames > 0 && ! writeFrames (channelPointers.data(), frames))
        {
            ok = false;
            break;
        }
        done += frames;
        framesConverted.store (done);
        if (progress)
            progress (sourceFrames > 0 ? double (done) / double (sourceFrames) : 1.0);
        // The frames that did arrive are already written. Without this exit a source that delivers
        // nothing more would keep the loop running for ever, as done would stop growing.
        if (frames < want)
        {
            setError ("the recording ended early or could not be read");
            ok = false;
            break;
        }
    }
    // Runs after a cancel or an error too, because the target has to be closed before it is
    // deleted or moved.
    if (! finishTarget())
        ok = false;
    if (! ok)
    {
        temporary.deleteFile();
        return Outcome::failed;
    }
    // Only a complete target replaces what stands at the destination.
    if (! temporary.moveFileTo (juce::File (destinationPath)))
    {
        setError ("the converted file could not be moved to " + destinationPath);
        return Outcome::failed;
    }
    // A cancelled run gets here as well, so the part converted so far stands at the destination.
    // Its outcome is not completed, and so the destructor keeps the source.
    return cancelled ? Outcome::cancelled : Outcome::completed;
}

bool CPKAudioFileConverter::runThread (int priority)
{
    ConversionWindow window ([this] (ConversionWindow& w) {
        w.setStatusMessage (localText ("ImportData_Title", "Importing data. This may take a few minutes."));
        // Cancel is noticed between chunks through threadShouldExit. The result of convert is not
        // needed here, since it is also stored in outcome, which is read once the window has
        // finished.
        convert ([&w] { return w.threadShouldExit(); }, [&w] (double p) { w.setProgress (p); });
    });
    // The old 0 … 10 scale: 5 is a normal worker.
    const auto level = priority >= 8   ? juce::Thread::Priority::high
                       : priority >= 5 ? juce::Thread::Priority::normal
                       : priority >= 3 ? juce::Thread::Priority::low
                                       : juce::Thread::Priority::background;
    window.runThread (level);
    // Shown after the window has gone, without waiting for it: the caller goes on with what the
    // cancel leaves (the source kept) while the user reads why.
    if (outcome.load() == Outcome::cancelled && cancelNotice.titleKey != nullptr)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, localText (cancelNotice.titleKey, cancelNotice.englishTitle),
                                                localText (cancelNotice.messageKey, cancelNotice.englishMessage), localText ("Common_Action_OK", "OK"));
    return outcome.load() == Outcome::completed;
}

bool CPKAudioFileConverter::isTemporaryFile (const juce::File& file)
{
    const auto name = file.getFileName();
    // The leading dot and the ending make 12 characters by themselves, so a longer name has at
    // least one character of the destination's name between them.
    return name.length() > 12 && name.startsWithChar ('.') && name.endsWith (".converting");
}
