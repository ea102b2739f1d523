#pragma once

#include "platform/vst/AudioEffectX.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A unit under test with the channel counts it reads and writes.
struct UnitEntry
{
    std::string name;
    std::function<std::unique_ptr<AudioEffectX>()> make;
    int inputs;
    int outputs;
};

// Every unit of the utility area, as the engine creates them and the ones nothing creates.
std::vector<UnitEntry> allUtilityUnits();

// Runs `frames` frames through the unit in blocks, with separate input and output buffers.
struct BlockRunner
{
    BlockRunner (int inputs, int outputs, int blockSize);
    // Fills the inputs from fn(channel, frameIndex), processes one block, returns the outputs.
    const std::vector<std::vector<float>>& run (AudioEffectX& unit, const std::function<float (int, long)>& fn, long start);

    int blockSize;
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPtr, outPtr;
};

float vendorGetValue (AudioEffectX& unit, int index);
void vendorSetValue (AudioEffectX& unit, int index, float value);
std::string vendorText (AudioEffectX& unit, int index);
