#pragma once

#include "platform/vst/AEffect.h"

#include <memory>

class CNQFXVst;

// The twelve cabinet models by factory type (category 6 of the effect engine).
constexpr int kNumCabinetModels = 12;

// [message] A new model of the given type, or null for a type outside 0..11.
std::unique_ptr<CNQFXVst> createCabinetModel (int type, audioMasterCallback audioMaster);
