#pragma once

#include "tests/common/gui/GuiShellFixture.h"

#include "common/audio/CPKAudioDeviceManager.h"
#include "common/audio/CPKAudioIODevice.h"
#include "common/audio/CPKDeviceEventSource.h"
#include "common/library/CPKFXData.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"

// The shell's singletons, the skin and an audio device manager without a device, whose pedal and
// switch entry points the tests call as the device's polling thread would. The GUI manager ticks
// only when the test says so.
struct PedalPaneFixture : GuiShellFixture
{
    CPKGuiManager* guiManager = nullptr;
    CPKEffectManager* engine = nullptr;
    CPKAudioDeviceManager* devices = nullptr;

    void SetUp() override
    {
        GuiShellFixture::SetUp();
        CPKImageManager::getInstance();
        CPKFontManager::getInstance();
        CPKAudioIODevice::setEventSourceFactory ([] { return std::unique_ptr<CPKDeviceEventSource>(); });
        devices = CPKAudioDeviceManager::getInstance();
        guiManager = startGui();
        engine = CPKEffectManager::instance();
    }
    void TearDown() override
    {
        pump(); // posted pedal events find the engine still there
        CPKAudioDeviceManager::releaseInstance();
        CPKAudioIODevice::setEventSourceFactory (nullptr);
        CPKFontManager::releaseInstance();
        CPKImageManager::releaseInstance();
        GuiShellFixture::TearDown();
    }

    CPKProgramState programState() const
    {
        auto program = engine->holdCurrentGuitarProgram();
        return program != nullptr ? program->currentState : CPKProgramState();
    }
    CPKProgramState& liveState() { return engine->getCurrentGuitarProgram()->currentState; }

    // Device events reach the engine through the message queue, the panes at the next tick.
    void settle (int ticks = 2)
    {
        pump (40);
        for (int i = 0; i < ticks; ++i)
            guiManager->tick();
    }
};
