#pragma once

#include "effects/framework/CNQFXVst.h"

#include <memory>

// The fifteen Reverb-module models by factory type (category 10 of the effect engine).
constexpr int kNumReverbModels = 15;

// [message] A new model of the given type, or null for a type outside 0..14.
std::unique_ptr<CNQFXVst> createReverbModel (int type, audioMasterCallback audioMaster);
