#include "common/audio/CPKAudioDeviceManager.h"

#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioProcessor.h"

std::atomic<bool> applicationQuitting { false };

CPKAudioDeviceManager::CPKAudioDeviceManager()
{
    if (auto* prefs = CPKPreferences::instance())
    {
        bufferSize = prefs->getIntValue ("AudioDevice", "NativeAudioDevice", "BufferSize2", bufferSize);
        calibrationMin = prefs->getIntValue ("Calibration", "Settings", "Min", calibrationMin);
        calibrationMax = prefs->getIntValue ("Calibration", "Settings", "Max", calibrationMax);
        calibrationPolarity = prefs->getIntValue ("Calibration", "Settings", "Polarity", calibrationPolarity);
    }
}

CPKAudioDeviceManager::~CPKAudioDeviceManager()
{
    {
        CMBXScopedLock guard (callbackLock);
        processor.store (nullptr);
    }
    saveBufferSizeSetting();
    saveCalibrationSettings();
}

void CPKAudioDeviceManager::setAudioProcessor (CPKAudioProcessor* p)
{
    CMBXScopedLock guard (callbackLock);
    if (p != nullptr)
        p->prepare (bufferSize * 2, sampleRate);
    processor.store (p);
}

void CPKAudioDeviceManager::saveBufferSizeSetting()
{
    if (auto* prefs = CPKPreferences::instance())
        prefs->setIntValue ("AudioDevice", "NativeAudioDevice", "BufferSize2", bufferSize);
}

void CPKAudioDeviceManager::saveCalibrationSettings()
{
    if (auto* prefs = CPKPreferences::instance())
    {
        prefs->setIntValue ("Calibration", "Settings", "Min", calibrationMin);
        prefs->setIntValue ("Calibration", "Settings", "Max", calibrationMax);
        prefs->setIntValue ("Calibration", "Settings", "Polarity", calibrationPolarity);
    }
}
