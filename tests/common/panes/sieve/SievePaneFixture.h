#pragma once

#include "../../gui/GuiShellFixture.h"

#include "common/gui/CPKWindowHelpers.h"
#include "common/import/CPKSieveEasyEditPresetManager.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKSieveData.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "tests/support/TestSupport.h"

#include <string>

// The Sieve edit window's services as start-up makes them: engine with the template Sieve program
// applied, library, GUI manager (its tick driven by the test), images and fonts.
struct SievePaneShell : GuiShellFixture
{
    CPKEffectManager* engine = nullptr;
    CPKLibraryManager* library = nullptr;
    CPKGuiManager* gui = nullptr;
    bool applyTemplate = true;

    void SetUp() override
    {
        GuiShellFixture::SetUp();
        CPKImageManager::getInstance();
        CPKFontManager::getInstance();
        gui = startGui();
        library = CPKLibraryManager::getInstance();
        library->initialise();
        engine = CPKEffectManager::instance();
        if (applyTemplate)
            engine->loadSieveProgramTemplate (true);
    }
    void TearDown() override
    {
        pump (10);
        CPKLibraryManager::releaseInstance();
        CPKFontManager::releaseInstance();
        CPKImageManager::releaseInstance();
        GuiShellFixture::TearDown();
    }

    float param (int index) const { return engine->getParameterValue (4, index, -1); }
    void setParam (int index, double value) { engine->setParameterValue (4, index, value, -1, true); }
    juce::String valueText (int index) const
    {
        juce::String t;
        engine->getParameterValueText (t, 4, index, -1);
        return t;
    }

    // The first Sieve program of the library tree, walked in stored order.
    CPKLibData* firstSieveItem (CPKLibData* node = nullptr)
    {
        if (node == nullptr)
            node = library->getRoot();
        for (auto* child : node->children)
        {
            if (auto* sieve = dynamic_cast<CPKSieveData*> (child))
                return sieve;
            if (auto* found = firstSieveItem (child))
                return found;
        }
        return nullptr;
    }

    // Runs Python over the source tree and returns what it printed; the test fails without it.
    static std::string python (const std::string& script, const std::string& input = {})
    {
        std::string out;
        const int status = plektra::test::runProgram ({ "/usr/bin/python3", "-c", script }, &out, input);
        EXPECT_EQ (status, 0) << "python3 (scripts/deps.sh installs it) failed on: " << script;
        return out;
    }
};

// The shell with one pane of the window built on it, deleted before the services go.
template <typename Pane>
struct SievePaneOf : SievePaneShell
{
    std::unique_ptr<Pane> pane;

    void SetUp() override
    {
        SievePaneShell::SetUp();
        pane = std::make_unique<Pane>();
    }
    void TearDown() override
    {
        pane.reset();
        SievePaneShell::TearDown();
    }
};

// A mouse event as the toolkit delivers it, at a position in `target`'s coordinates.
inline juce::MouseEvent mouseEventAt (juce::Component& target, float x, float y, juce::ModifierKeys mods = {},
                                      juce::Point<float> downAt = { -1.0f, -1.0f })
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> down = downAt.x < 0 ? juce::Point<float> (x, y) : downAt;
    return juce::MouseEvent (source, { x, y }, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, down, now, 1, false);
}
