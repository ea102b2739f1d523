#pragma once

#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tests/common/gui/GuiShellFixture.h"

#include <gtest/gtest.h>

// The resource store, fonts and look the program starts with, for tests of what a window draws.
struct ProgramLookFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<CPKLookAndFeel> look;

    void SetUp() override
    {
        ignoreXErrorsAsTheProgramDoes();
        CMBXResource::getInstance();
        CPKFontManager::getInstance();
        look = std::make_unique<CPKLookAndFeel> (CMBXResource::instance());
        juce::LookAndFeel::setDefaultLookAndFeel (look.get());
    }
    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        look.reset();
        CPKFontManager::releaseInstance();
        CMBXResource::releaseInstance();
    }
};
