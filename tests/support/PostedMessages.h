#pragma once

// Waiting for the message loop to have handled what was posted to it.
#include "tests/support/TestSupport.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace plektra::test
{
// Runs the message loop until everything posted to it before the call has been delivered (a message
// posted now comes after them); false when that did not happen by the shared deadline.
inline bool deliverPostedMessages()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return waitUntil ([delivered] { return *delivered; }, waitSeconds,
                      [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); });
}
} // namespace plektra::test
