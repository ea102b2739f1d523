#pragma once

#include "effects/framework/CNQFXVst.h"

#include <memory>

// The twelve Modulation-module models by factory type (category 8 of the effect engine).
constexpr int kNumModulationModels = 12;

// [message] A new model of the given type, or null for a type outside 0..11.
std::unique_ptr<CNQFXVst> createModulationModel (int type, audioMasterCallback audioMaster);
