#pragma once

#include "effects/framework/CNQFXVst.h"

#include <memory>

// The eleven Delay-module models by factory type (category 9 of the effect engine).
constexpr int kNumDelayModels = 11;

// [message] A new model of the given type, or null for a type outside 0..10.
std::unique_ptr<CNQFXVst> createDelayModel (int type, audioMasterCallback audioMaster);
