#pragma once

#include "tests/common/panes/effect/EffectPaneFixture.h"

#include "common/library/CPKFXData.h"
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
        knownChain();
        settle();
    }

    // The chain the tests start from: modules in number order, all in the chain.
    void knownChain()
    {
        {
            CMBXScopedLock guard (engine->getEngineLock());
            auto* program = engine->getCurrentGuitarProgram();
            ASSERT_NE (program, nullptr);
            for (int p = 0; p < 9; ++p)
                program->currentState.order[(size_t) p] = p;
            engine->queueChainUpdate (2);
        }
        for (int m = 0; m < 9; ++m)
            engine->connectModule (m, false);
        routing->moduleOrderChanged (engine, 0);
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
