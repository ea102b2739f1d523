// The starter's and the setup notice's one box, on a display of the test's own without a window
// manager: the box shows with its caption, is drawn, and the program ends once it is answered.
#include "tests/common/gui/OwnXServer.h"
#include "tests/tools/JapaneseReading.h"
#include "tests/tools/plektra/MessageBoxProbe.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
namespace fs = std::filesystem;
using plektra::test::runProgram;
using namespace plektra::test::messagebox;

struct Case
{
    std::string name, program, caption;
    std::vector<std::string> env;
    int status;
};

class MessageBoxWithoutWindowManager : public ::testing::Test
{
protected:
    void SetUp() override { x.start(); }
    void TearDown() override { x.finish(); }
    plektra::test::OwnXServer x;
};

TEST_F (MessageBoxWithoutWindowManager, BoxShowsAndTheProgramEndsWithIt)
{
    ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
    // The starter alone in a folder of its own finds no installed program beside it.
    const auto lonely = plektra::test::freshDir ("lonely-starter");
    fs::create_directories (lonely / "bin");
    fs::copy_file (PLEKTRA_LAUNCHER, lonely / "bin/plektra");
    const std::vector<Case> cases {
        { "notice", PLEKTRA_SETUP_NOTICE, "ALDOR-Installationsprogramm", { "LANG=de_DE.UTF-8", "LC_ALL=", "LC_MESSAGES=" }, 0 },
        { "starter", (lonely / "bin/plektra").string(), "ALDOR Application Installer", { "LANG=C.UTF-8", "LC_ALL=", "LC_MESSAGES=" }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray command { "env" };
        for (const auto& e : c.env)
            command.add (e);
        command.add (c.program);
        juce::ChildProcess program;
        ASSERT_TRUE (program.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto box = visibleWindow (c.caption);
        ASSERT_FALSE (box.empty()) << "no box showed: " << program.readAllProcessOutput();
        const auto area = geometry (box);
        ASSERT_FALSE (area.isEmpty());
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return drawnWithText (plektra::test::screenArea (area, "message-box-" + c.name + ".png")); }))
            << "the box shows no text";
        EXPECT_TRUE (program.isRunning()) << "the program ended before the box was answered";
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return ! program.isRunning(); }, plektra::test::waitSeconds, [&] {
            std::string out;
            runProgram ({ "xdotool", "search", "--onlyvisible", "--name", "^" + c.caption + "$" }, &out);
            const auto now = out.substr (0, out.find ('\n'));
            if (now.empty())
                return;
            answer (now);
        })) << "the program did not end with its box";
        EXPECT_EQ ((int) program.getExitCode(), c.status) << program.readAllProcessOutput();
    }
}

// In Japanese both boxes draw their caption and message in letters a reader takes for Japanese, not
// in the empty squares of a face without them.
TEST_F (MessageBoxWithoutWindowManager, JapaneseBoxesShowJapaneseLetters)
{
    ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
    ASSERT_TRUE (plektra::test::hasProgram ("tesseract"));
    const auto lonely = plektra::test::freshDir ("lonely-starter-ja");
    fs::create_directories (lonely / "bin");
    fs::copy_file (PLEKTRA_LAUNCHER, lonely / "bin/plektra");
    const juce::String caption = juce::String::fromUTF8 ("ALDOR アプリケーション インストーラー");
    const std::vector<std::pair<std::string, juce::String>> cases {
        { PLEKTRA_SETUP_NOTICE, caption + juce::String::fromUTF8 ("Sibelius Scorchのインストーラーの起動に時間がかかる場合があります。"
                                                                  "その場合は、インストール画面が表示されるまでお待ちください。") },
        { (lonely / "bin/plektra").string(), caption + juce::String::fromUTF8 ("エラー: ファイルが見つかりません。") },
    };
    for (const auto& [path, expected] : cases)
    {
        const auto name = fs::path (path).filename().string();
        SCOPED_TRACE (name);
        juce::ChildProcess program;
        ASSERT_TRUE (program.start (juce::StringArray { "env", "LANG=ja_JP.UTF-8", "LC_ALL=", "LC_MESSAGES=", path },
                                    juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        // Its caption is Japanese after the brand name, which no other window here carries.
        const auto box = visibleWindow ("ALDOR .*");
        ASSERT_FALSE (box.empty()) << "no box showed: " << program.readAllProcessOutput();
        const auto area = geometry (box);
        ASSERT_FALSE (area.isEmpty());
        // Read once the box is drawn and two looks agree.
        juce::Image shot, last;
        EXPECT_TRUE (plektra::test::waitUntil ([&] {
            shot = plektra::test::screenArea (area, "message-box-ja-" + name + ".png");
            const bool steady = drawnWithText (shot) && plektra::test::samePixels (shot, last);
            last = shot;
            return steady;
        })) << "the box was never drawn";
        std::string read;
        EXPECT_GE (plektra::test::japanese::shareRead (shot, expected, "message-box-" + name, read), plektra::test::japanese::mostLetters)
            << "read: " << read;
        EXPECT_TRUE (plektra::test::waitUntil ([&] { return ! program.isRunning(); }, plektra::test::waitSeconds, [&] {
            std::string out;
            runProgram ({ "xdotool", "search", "--onlyvisible", "--name", "ALDOR .*" }, &out);
            const auto now = out.substr (0, out.find ('\n'));
            if (! now.empty())
                answer (now);
        })) << "the program did not end with its box";
    }
}
} // namespace
