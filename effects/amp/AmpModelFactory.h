#pragma once

#include "platform/vst/AEffect.h"

#include <memory>

class CNQFXAmpVst;

// The nineteen main-family models by factory type (category 5 of the effect engine).
constexpr int kNumAmpModels = 19;

// [message] A new model of the given type, or null for a type outside 0..18.
std::unique_ptr<CNQFXAmpVst> createAmpModel (int type, audioMasterCallback audioMaster);
