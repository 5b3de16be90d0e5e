/*
 * Checks the replaceable process clock and the per-frame callback list. The FrameSignal tests
 * change the list from inside a running dispatch: removals take effect at once, additions wait for
 * the next dispatch.
 */
#include <gtest/gtest.h>

#include "platform/Time.h"

namespace tw {
namespace {

TEST(ProcessClock, ManualClockReplacesAndRestores) {
    ManualClock manual(1000);
    setProcessClock(&manual);
    EXPECT_EQ(getTimer(), 1000u);
    manual.advance(16);
    EXPECT_EQ(getTimer(), 1016u);
    // The clock is held by pointer and manual is a local, so the default must be restored before
    // this test returns.
    setProcessClock(nullptr);
    EXPECT_LT(getTimer(), 1000u * 60 * 60);  // the steady clock counts from program start
}

TEST(FrameSignal, CallbackRemovedDuringDispatchDoesNotRun) {
    FrameSignal signal;
    int a = 0, b = 0;
    // Declared before the first callback, which captures it by reference; the real id is filled in
    // only after the second subscription.
    FrameSignal::Id idB = 0;
    signal.subscribe([&] {
        ++a;
        signal.unsubscribe(idB);
    });
    idB = signal.subscribe([&] { ++b; });
    signal.dispatch();
    signal.dispatch();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(signal.size(), 1u);
}

TEST(FrameSignal, CallbackAddedDuringDispatchRunsNextFrame) {
    FrameSignal signal;
    int added = 0;
    bool once = false;
    signal.subscribe([&] {
        if (!once) {
            once = true;
            signal.subscribe([&] { ++added; });
        }
    });
    signal.dispatch();
    EXPECT_EQ(added, 0);
    signal.dispatch();
    EXPECT_EQ(added, 1);
}

TEST(FrameSignal, ClearDuringDispatchStopsTheRest) {
    FrameSignal signal;
    int later = 0;
    signal.subscribe([&] { signal.clear(); });
    signal.subscribe([&] { ++later; });
    signal.dispatch();
    EXPECT_EQ(later, 0);
    EXPECT_EQ(signal.size(), 0u);
}

}  // namespace
}  // namespace tw
