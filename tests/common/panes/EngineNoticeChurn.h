#pragma once

#include "common/engine/CPKEffectManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Listeners that come and go on the message thread while another thread keeps the engine notifying.
// Every notice, handled or not, is a virtual call on each listed listener, so a listener listed
// before its own part is built or after it is destroyed shows up under the thread sanitizer. Each
// round makes one set through makeSet (kept for the round); the set must be listed exactly while it
// lives, and a counting listener shows the notices really flowed.
template <typename MakeSet>
void churnListenersWhileNotifying (CPKEffectManager& engine, const std::function<void()>& notifyOnce,
                                   size_t listenersPerSet, MakeSet makeSet, int rounds = 200)
{
    struct Counter : CPKEffectListener
    {
        std::atomic<long> notices { 0 };
        void parameterChanged (CPKEffectManager*, int, int, int, double, double) override { ++notices; }
        void moduleBypassed (CPKEffectManager*, int) override { ++notices; }
        void moduleActivated (CPKEffectManager*, int) override { ++notices; }
    } counter;
    engine.addListener (&counter);
    const auto listenersBefore = engine.getNumListeners();
    std::atomic<bool> stop { false };
    std::thread notifier ([&] {
        while (! stop.load())
            notifyOnce();
    });
    for (int wait = 0; wait < 2000 && counter.notices.load() == 0; ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    for (int round = 0; round < rounds; ++round)
    {
        const auto set = makeSet();
        EXPECT_EQ (engine.getNumListeners(), listenersBefore + listenersPerSet);
    }
    stop = true;
    notifier.join();
    EXPECT_EQ (engine.getNumListeners(), listenersBefore);
    EXPECT_GT (counter.notices.load(), 0);
    engine.removeListener (&counter);
}
