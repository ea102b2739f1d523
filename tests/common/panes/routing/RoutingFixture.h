#pragma once

#include "tests/common/panes/effect/EffectPaneFixture.h"

#include "common/panes/effect/CPKFXModelLabel.h"
#include "common/panes/effect/CPKFXModule.h"
#include "common/panes/effect/CPKFXProgramLevelPane.h"
#include "common/panes/effect/CPKFXRoutingPane.h"
#include "common/widgets/CPKGroup.h"

#include <array>

// The routing view inside a real main pane over the real engine, with the GUI tick driven by hand.
struct RoutingPanes : EffectPanes
{
    CPKFXRoutingPane* routing = nullptr;

    void SetUp() override
    {
        EffectPanes::SetUp();
        buildMainPane();
        routing = body().getRoutingPane();
        ASSERT_NE (routing, nullptr);
        settle();
    }

    // One GUI tick: the pane's deferred update runs; the animator's moves are cut short.
    void settle()
    {
        gui->tick();
        routing->getAnimator().cancelAllAnimations (true);
        pump (5);
    }
    std::array<int, 9> order() const
    {
        std::array<int, 9> o {};
        for (int m = 0; m < 9; ++m)
            o[(size_t) engine->getModuleOrderPosition (m)] = m;
        return o;
    }
    juce::Point<int> slotCentre (int module) const { return routing->getSlotBounds()[(size_t) module].getCentre(); }
    bool connected (int module) const { return routing->readChainState().connected[(size_t) module]; }
};
