/*
 * Tests Caller, which runs functions after a delay in milliseconds or in frames, under a clock the
 * tests move by hand. A test adds calls under a key made of an owner and a name, then calls
 * frame(), which advances the clock and dispatches the enterFrame signal that makes Caller look
 * for due calls. Caller's records, its pause and the process clock are shared by the whole
 * program, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Caller.h"
#include "engine/Kernel.h"
#include "platform/Time.h"

namespace tw {
namespace {

class CallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setProcessClock(&clock);
        Caller::reset();
    }
    // The clock is a member of the fixture, so the process must let go of it before the fixture is
    // destroyed.
    void TearDown() override {
        Caller::reset();
        setProcessClock(nullptr);
    }
    // One displayed frame, ms after the previous one.
    void frame(std::uint64_t ms = 16) {
        // The clock moves first, so functions fired by the dispatch already read the new time.
        clock.advance(ms);
        enterFrame().dispatch();
    }
    ManualClock clock{1000};
};

// The call is due at 1500. The 31st frame reads 1496, just too early, and the 32nd reads 1512. The
// eight frames after that must not fire it again, since its record is dropped.
TEST_F(CallerTest, TimeCallFiresOnceOnTheFirstFrameAtOrAfterItsDelay) {
    int fired = 0;
    std::uint64_t firedAt = 0;
    Caller::addCall(500, {this, "a"}, [&] {
        ++fired;
        firedAt = getTimer();
    });
    for (int i = 0; i < 40; ++i) frame(16);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedAt, 1000u + 512u);  // 16 * 32 is the first reading >= 1500
    EXPECT_FALSE(Caller::isCalling({this, "a"}));
    EXPECT_EQ(Caller::totalCalls(), 0u);
}

// Even with no delay the function does not run inside addCall(). The frame of 0 ms shows that
// being exactly due is enough.
TEST_F(CallerTest, ZeroDelayFiresOnTheNextFrame) {
    int fired = 0;
    Caller::addCall(0, {this, "now"}, [&] { ++fired; });
    EXPECT_EQ(fired, 0);
    frame(0);
    EXPECT_EQ(fired, 1);
}

// The last argument is the total number of firings, not the number of extra ones: the call runs on
// frames 3 and 6 and is then gone.
TEST_F(CallerTest, FrameCallWithRepeatCountTwo) {
    std::vector<std::uint64_t> frames;
    const std::uint64_t start = Caller::frame();
    Caller::addFrameCall(
        3, {this, "f"}, [&] { frames.push_back(Caller::frame() - start); }, 2);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{3, 6}));
    EXPECT_FALSE(Caller::isCalling({this, "f"}));
}

TEST_F(CallerTest, RepeatCountZeroRepeatsUntilRemoved) {
    int fired = 0;
    Caller::addCall(
        100, {this, "loop"}, [&] { ++fired; }, 0);
    for (int i = 0; i < 10; ++i) frame(50);  // fires every 100 ms
    EXPECT_EQ(fired, 5);
    Caller::removeCall({this, "loop"});
    for (int i = 0; i < 10; ++i) frame(50);
    EXPECT_EQ(fired, 5);
}

// Each period counts from the actual firing, not from the planned one. With 60 ms frames the call
// due at 100 fires at 120, the next is due at 220 and fires at 240, and the third is due at 340
// and fires at 360. A fixed schedule would have fired the third at 300.
TEST_F(CallerTest, RepeatPeriodsStretchByTheLatenessOfEachFiring) {
    std::vector<std::uint64_t> times;
    Caller::addCall(
        100, {this, "late"}, [&] { times.push_back(getTimer() - 1000); }, 3);
    for (int i = 0; i < 10; ++i) frame(60);
    EXPECT_EQ(times, (std::vector<std::uint64_t>{120, 240, 360}));
}

// The clock runs on for 500 ms during the pause, so the time call is overdue and fires on the
// first frame after it. The frame call has counted nothing and needs three full frames.
TEST_F(CallerTest, PauseStopsFiringNotTime) {
    int timeFired = 0, frameFired = 0;
    Caller::addCall(100, {this, "time"}, [&] { ++timeFired; });
    Caller::addFrameCall(3, {this, "frames"}, [&] { ++frameFired; });
    Caller::pauseAllCalls();
    for (int i = 0; i < 10; ++i) frame(50);
    EXPECT_EQ(timeFired, 0);
    EXPECT_EQ(frameFired, 0);
    Caller::resumeAllCalls();
    frame(16);
    EXPECT_EQ(timeFired, 1);   // its delay ran out during the pause
    EXPECT_EQ(frameFired, 0);  // paused frames did not count
    frame(16);
    frame(16);
    EXPECT_EQ(frameFired, 1);
}

// Keys are not unique: a second addCall() with the same key adds a record instead of replacing the
// first.
TEST_F(CallerTest, RemoveCallDropsEveryRecordOfTheKey) {
    int a = 0, b = 0;
    Caller::addCall(10, {this, "twice"}, [&] { ++a; });
    Caller::addCall(20, {this, "twice"}, [&] { ++a; });
    Caller::addCall(10, {this, "other"}, [&] { ++b; });
    EXPECT_TRUE(Caller::isCalling({this, "twice"}));
    Caller::removeCall({this, "twice"});
    EXPECT_FALSE(Caller::isCalling({this, "twice"}));
    frame(50);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

// The ticker outlasts the last call by one frame, because only a frame that finds nothing pending
// stops it. removeAllCalls() stops it at once.
TEST_F(CallerTest, TickerStopsOnTheFirstFrameWithNothingPending) {
    EXPECT_FALSE(Caller::isTicking());
    Caller::addFrameCall(1, {this, "x"}, [] {});
    EXPECT_TRUE(Caller::isTicking());
    frame();  // fires and drops it
    EXPECT_TRUE(Caller::isTicking());
    frame();  // finds nothing pending
    EXPECT_FALSE(Caller::isTicking());
    Caller::addCall(5, {this, "y"}, [] {});
    Caller::removeAllCalls();
    EXPECT_FALSE(Caller::isTicking());
}

TEST_F(CallerTest, RemoveAllCallsClearsThePause) {
    Caller::pauseAllCalls();
    Caller::removeAllCalls();
    EXPECT_FALSE(Caller::paused());
}

// All three have no delay. "second" is due in the same frame but is removed by "first" before its
// turn, so it must not run. "third" is added while the calls are being run and waits for the next
// frame.
TEST_F(CallerTest, FunctionsMayAddAndRemoveCalls) {
    std::vector<std::string> log;
    Caller::addCall(0, {this, "first"}, [&] {
        log.push_back("first");
        Caller::removeCall({this, "second"});
        Caller::addCall(0, {this, "third"}, [&] { log.push_back("third"); });
    });
    Caller::addCall(0, {this, "second"}, [&] { log.push_back("second"); });
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
}

// A count of 0 repeats without end, so only the removal from inside the running function can stop
// it at two.
TEST_F(CallerTest, RepeatingCallMayRemoveItself) {
    int fired = 0;
    Caller::addCall(
        0, {this, "self"},
        [&] {
            if (++fired == 2) Caller::removeCall({this, "self"});
        },
        0);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(fired, 2);
}

// A delayed call that outlives its model sees it gone instead of touching freed memory.
TEST_F(CallerTest, DelayedCallChecksItsModelBeforeActing) {
    Kernel::destroyClasses();
    Kernel kernel(10);
    ModelPtr model = kernel.create("model");
    ModelRef handle = model->handle();
    bool acted = false, sawGone = false;
    // The handle is captured by copy and the rest by reference. Capturing the ModelPtr by value
    // instead would keep the model alive.
    Caller::addCall(100, {this, "kill"}, [&, handle] {
        if (auto alive = handle.lock()) {
            acted = true;
        } else {
            sawGone = true;
        }
    });
    // Both steps are needed: the kernel gives up the model, then the test drops its own pointer,
    // and only then can lock() come back empty.
    kernel.remove(model.get());
    model.reset();
    frame(200);
    EXPECT_FALSE(acted);
    EXPECT_TRUE(sawGone);
    Kernel::destroyClasses();
}

// Clearing the signal also drops Caller's listener, but not its records. The next addCall() has to
// listen again, and then the older call fires as well.
TEST_F(CallerTest, KeepsWorkingAfterTheFrameSignalIsCleared) {
    int fired = 0;
    Caller::addCall(0, {this, "a"}, [&] { ++fired; });
    enterFrame().clear();
    Caller::addCall(0, {this, "b"}, [&] { ++fired; });
    frame();
    EXPECT_EQ(fired, 2);
}

}  // namespace
}  // namespace tw
