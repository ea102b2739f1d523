/*
 * Sets up the picture, font and engine singletons for tests of the side column and gives them
 * short calls to read and write engine parameters and to save pictures. SetUp() must run before
 * any helper that uses the engine, as the pointers are null until then. Saved pictures go to a
 * folder under the working directory.
 */
#pragma once

#include "tests/common/gui/GuiShellFixture.h"

#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"

#include <cmath>
#include <string>

// The shell's singletons with the skin pictures and fonts the side column draws with, and a GUI
// manager that ticks only when the test says so.
struct SidePaneFixture : GuiShellFixture
{
    CPKGuiManager* guiManager = nullptr;
    CPKEffectManager* engine = nullptr;

    void SetUp() override
    {
        GuiShellFixture::SetUp();
        CPKImageManager::getInstance();
        CPKFontManager::getInstance();
        guiManager = startGui();
        engine = CPKEffectManager::instance();
    }
    void TearDown() override
    {
        // Released in reverse order of creation, and before the base fixture takes down what it
        // set up first.
        CPKFontManager::releaseInstance();
        CPKImageManager::releaseInstance();
        GuiShellFixture::TearDown();
    }

    float value (int kind, int parameter) const { return engine->getParameterValue (kind, parameter, -1); }
    void set (int kind, int parameter, double v) { engine->setParameterValue (kind, parameter, v, -1, true); }
    juce::String valueText (int kind, int parameter) const
    {
        juce::String text;
        engine->getParameterValueText (text, kind, parameter, -1);
        return text;
    }
    static juce::File artefactFolder()
    {
        auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("side_pane_artefacts");
        dir.createDirectory();
        return dir;
    }
    static void savePng (const juce::Image& image, const juce::String& name)
    {
        auto file = artefactFolder().getChildFile (name);
        // A JUCE file stream opens an existing file at its end, so an old picture must go first or
        // the new one would be appended.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
};
