#pragma once

#include "platform/vst/AEffect.h"

#include <memory>

class CNQFXVst;

// The eighteen pedal models by factory type (categories 3 and 4 of the effect engine: both pedal
// modules offer the same models under the same numbers).
constexpr int kNumPedalModels = 18;

// [message] A new model of the given type, or null for a type outside 0..17.
std::unique_ptr<CNQFXVst> createPedalModel (int type, audioMasterCallback audioMaster);

// The earlier variants that no engine category offers, by name: "COMP" and "ACOUSTIC". Null for
// any other name.
std::unique_ptr<CNQFXVst> createPedalVariant (const char* name, audioMasterCallback audioMaster);
