// What the conversion's progress window shows while a raw recording is converted: the status line,
// one Cancel button, a bar that climbs to the end; and that Cancel stops the conversion and keeps the
// recording. The window runs modal on the message thread as in the program, under the test run's
// Xvfb; the test reads it through its components, so no window manager is needed.
//
// A bare X server has none of the window-manager atoms JUCE names in a window's hints; the program, a
// JUCE application, gets JUCE's X error handler that passes over the refused hints, but a test process
// does not, and Xlib's default handler would end it. The test installs the same tolerant handler.
#include "common/audio/CPKAudioFileConverter.h"
#include "common/player/CPKRecordingNames.h"
#include "common/player/CPKTakeConversion.h"

#include "tests/support/ReadText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace
{
// A converter that copies the frames as they come and takes its time over each chunk, so that the
// window stays up long enough to be read.
class SlowConverter : public CPKAudioFileConverter
{
public:
    SlowConverter (const juce::String& source, const juce::String& destination)
        : CPKAudioFileConverter (source, destination, true), out (getTemporaryFile())
    {
        getTemporaryFile().deleteFile();
    }
    bool isOpen() const override { return true; }

protected:
    bool writeFrames (float** channels, int frames) override
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (60));
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < numChannels; ++c)
                stream().writeShort (static_cast<short> (channels[c][i] * 32768.0f));
        return true;
    }
    bool finishTarget() override
    {
        stream().flush();
        writer.reset();
        return true;
    }

private:
    juce::FileOutputStream& stream()
    {
        if (writer == nullptr)
            writer = std::make_unique<juce::FileOutputStream> (out);
        return *writer;
    }
    juce::File out;
    std::unique_ptr<juce::FileOutputStream> writer;
};

// What a look at the modal window found.
struct Seen
{
    juce::StringArray texts;
    juce::StringArray buttons;
    std::vector<double> progress;
};

// Reads the window on the message thread while it runs its modal loop; presses Cancel once the bar
// passed cancelAt.
class WindowReader : public juce::Timer
{
public:
    explicit WindowReader (double cancelAtShare) : cancelAt (cancelAtShare) { startTimer (15); }
    ~WindowReader() override { stopTimer(); }

    Seen seen;

private:
    void timerCallback() override
    {
        auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        if (window == nullptr)
            return;
        for (auto* child : window->getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().isNotEmpty())
                seen.texts.addIfNotAlreadyThere (label->getText());
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                seen.buttons.addIfNotAlreadyThere (button->getButtonText());
            if (auto* bar = dynamic_cast<juce::ProgressBar*> (child))
                if (auto* handler = bar->getAccessibilityHandler(); handler != nullptr && handler->getValueInterface() != nullptr)
                    seen.progress.push_back (handler->getValueInterface()->getCurrentValue());
        }
        if (! cancelled && ! seen.progress.empty() && seen.progress.back() >= cancelAt)
        {
            cancelled = true;
            window->triggerButtonClick (seen.buttons.isEmpty() ? juce::String ("Cancel") : seen.buttons[0]);
        }
    }

    const double cancelAt;
    bool cancelled = false;
};

// Xlib's XSetErrorHandler, reached the way JUCE reaches Xlib (at run time), with a handler that
// ignores the error as JUCE's own does.
void tolerateXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    void* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    ASSERT_NE (xlib, nullptr) << "no Xlib";
    auto set = reinterpret_cast<SetHandler> (dlsym (xlib, "XSetErrorHandler"));
    ASSERT_NE (set, nullptr);
    set ([] (void*, void*) { return 0; });
}

struct ConversionWindow : ::testing::Test
{
    ConversionWindow() { tolerateXErrors(); }
    juce::ScopedJuceInitialiser_GUI gui;
    fs::path dir = plektra::test::freshDir ("conversionwindow");
    fs::path source = dir / "take.pcm";
    fs::path target = dir / "take.raw";

    void SetUp() override
    {
        // 20 chunks of 32768 frames of a ramp, so the bar has many steps.
        std::vector<int16_t> frames (size_t (20 * CPKAudioFileConverter::chunkFrames) * 2);
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<int16_t> (i % 20000);
        std::ofstream (source, std::ios::binary)
            .write (reinterpret_cast<const char*> (frames.data()), std::streamsize (frames.size() * 2));
    }
};
} // namespace

TEST_F (ConversionWindow, ShowsTheStatusLineCancelAndAClimbingBar)
{
    SlowConverter converter (source.string(), target.string());
    WindowReader reader (2.0); // never cancels
    EXPECT_TRUE (converter.runThread());
    EXPECT_EQ (converter.getOutcome(), CPKAudioFileConverter::Outcome::completed);
    // The window paints its message and tells it to screen readers as "<title>. <message>".
    EXPECT_TRUE (reader.seen.texts.joinIntoString ("|").contains ("Importing data. This may take a few minutes."))
        << reader.seen.texts.joinIntoString ("|");
    EXPECT_EQ (reader.seen.buttons, juce::StringArray ("Cancel"));
    ASSERT_GE (reader.seen.progress.size(), 5u);
    for (size_t i = 1; i < reader.seen.progress.size(); ++i)
        EXPECT_GE (reader.seen.progress[i], reader.seen.progress[i - 1]);
    EXPECT_GT (reader.seen.progress.back(), 0.5);
    EXPECT_LE (reader.seen.progress.back(), 1.0);
    EXPECT_EQ (fs::file_size (target), fs::file_size (source));
}

TEST_F (ConversionWindow, CancelStopsTheConversionAndKeepsTheRecording)
{
    const auto sourceBytes = fs::file_size (source);
    {
        SlowConverter converter (source.string(), target.string());
        WindowReader reader (0.2);
        EXPECT_FALSE (converter.runThread());
        EXPECT_EQ (converter.getOutcome(), CPKAudioFileConverter::Outcome::cancelled);
        EXPECT_LT (converter.getFramesConverted(), converter.getSourceFrames());
        EXPECT_GT (converter.getFramesConverted(), 0);
    }
    // The converter is gone: a cancelled conversion never deletes its source.
    ASSERT_TRUE (fs::exists (source));
    EXPECT_EQ (fs::file_size (source), sourceBytes);
}

// A take's conversion cancelled from its window, as the program files a take: the part converted so
// far does not stay as a "My Recording", the raw take does, and the next take gets the same number.
// How far a conversion gets before the window sees Cancel depends on the machine: a take that was
// converted whole before the click came is tried again at twice the length.
TEST_F (ConversionWindow, ACancelledTakeLeavesNoRecordingBehind)
{
    const auto folder = juce::File (juce::String ((dir / "My Recordings").string()));
    ASSERT_TRUE (folder.createDirectory());
    const auto take = juce::File (juce::String ((dir / "Plektra Take.pcm").string()));
    bool cancelled = false;
    // Cancel and the converter race: on a loaded machine the window's first look can come after a
    // whole take has been converted, so each try doubles the take until the cancel comes first. The
    // takes are silent and sparse, so that a long one costs neither memory nor disk.
    for (int seconds = 60; seconds <= 7680 && ! cancelled; seconds *= 2)
    {
        SCOPED_TRACE (seconds);
        {
            std::ofstream (take.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
            std::filesystem::resize_file (take.getFullPathName().toStdString(), std::uintmax_t (seconds) * 44100 * 2 * 2);
        }
        const auto takeBytes = take.getSize();
        const auto target = recordingnames::makeRecordingPath (folder, "WAVE");
        ASSERT_EQ (target.getFileName(), "My Recording 1.wav");
        juce::String error;
        bool done = false;
        {
            WindowReader reader (0.0); // Cancel as soon as the bar shows
            done = convertTake (take, "WAVE", target, nullptr, error);
        }
        if (done)
        {
            // Converted whole before Cancel came: a complete recording, and the take went with it.
            EXPECT_TRUE (target.existsAsFile());
            EXPECT_FALSE (take.existsAsFile());
            ASSERT_TRUE (target.deleteFile());
            continue;
        }
        cancelled = true;
        EXPECT_EQ (error, "The conversion was cancelled.");
        EXPECT_FALSE (target.existsAsFile()) << "a part of the take stayed as " << target.getFileName();
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 0);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "a working file stayed";
        EXPECT_TRUE (take.existsAsFile());
        EXPECT_EQ (take.getSize(), takeBytes);
        EXPECT_EQ (recordingnames::makeRecordingPath (folder, "WAVE").getFileName(), "My Recording 1.wav");

        // The user who cancelled is told that the take is kept and filed at the next start: a box
        // comes up once the window has gone, and a reader takes its words off its pixels.
        juce::AlertWindow* notice = nullptr;
        juce::Image shown;
        ASSERT_TRUE (plektra::test::waitUntil (
            [&] {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
                notice = nullptr;
                for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows() && notice == nullptr; ++i)
                    if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)); box != nullptr && box->isShowing())
                        notice = box;
                return notice != nullptr;
            },
            plektra::test::waitSeconds))
            << "no box after the cancel";
        EXPECT_EQ (notice->getName(), "The conversion was cancelled.");
        shown = notice->createComponentSnapshot (notice->getLocalBounds(), true, 1.0f);
        const auto words = plektra::test::readText (shown, "cancelled-take-notice");
        for (const char* said : { "cancelled", "kept", "recordings", "next time" })
            EXPECT_NE (words.find (said), std::string::npos) << said << " is not read; read: " << words;
        notice->exitModalState (0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
    EXPECT_TRUE (cancelled) << "every take was converted before Cancel reached the window";
    take.deleteFile();
}
