/*
 * Drives the debug tracker with a hand-moved clock and hand-dispatched frames, so frame rate,
 * sampling times and chart pixels come out as exact numbers. Named getters in a shared object
 * supply the values; a frame makes the tracker read them, add chart samples when the interval has
 * passed and, while maximised, refresh the texts. Many cases use a tracker without developer mode,
 * which keeps entries but shows no panel; others switch that mode on to check the tracker's own
 * values and the panel on the stage.
 */
#include "debug/DebugTracker.h"

#include <gtest/gtest.h>

#include "platform/display/Stage.h"

namespace tw {
namespace {

class DebugTrackerTest : public ::testing::Test {
  protected:
    DebugTrackerTest() {
        setProcessClock(&clock);
        // The getters capture this and read the field when called, so a test changes a tracked
        // value by assigning to total or label. The third returns an empty value.
        counters->add("total", [this] { return ConsoleValue(total); })
            .add("label", [this] { return ConsoleValue(label); })
            .add("nothing", [] { return ConsoleValue{}; });
    }
    // A derived fixture's tracker is already destroyed here, while clock and stage still exist;
    // the global clock pointer and frame listeners must be cleared before those members go.
    ~DebugTrackerTest() override {
        setProcessClock(nullptr);
        enterFrame().clear();
    }

    // Time moves before the dispatch, so the tracker handles the frame at the new time.
    void frame(std::uint64_t ms) {
        clock.advance(ms);
        enterFrame().dispatch();
    }
    // Counts pixels that differ from the background, which tells how many points the chart shows,
    // whatever their place.
    int coloured(const DebugTracker::Property& p) const {
        return static_cast<int>(std::count_if(p.pixels.begin(), p.pixels.end(), [](auto px) {
            return px != DebugTracker::CHART_BACKGROUND;
        }));
    }

    ManualClock clock{5000};
    Stage stage;
    double total = 0;
    std::string label = "idle";
    std::shared_ptr<TrackableValues> counters =
        std::make_shared<TrackableValues>("[object ModelManager]");
};

class PlainTrackerTest : public DebugTrackerTest {
  protected:
    // As a member of the derived class it is built after the base constructor has installed the
    // clock, and destroyed before the base destructor removes it.
    DebugTracker tracker{&stage, false};
};

TEST_F(PlainTrackerTest, AMissingPropertyIsAnError) {
    try {
        tracker.track(counters, "totl");
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "Property 'totl' does not exist on object [object ModelManager].");
    }
    EXPECT_TRUE(tracker.entries().empty());
}

TEST_F(PlainTrackerTest, ColoursCycleByPositionUnlessGiven) {
    auto many = std::make_shared<TrackableValues>("[object Many]");
    for (int i = 0; i < 8; ++i)
        many->add("v" + std::to_string(i), [] { return ConsoleValue(1.0); });
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(tracker.track(many, "v" + std::to_string(i)));
    EXPECT_TRUE(tracker.track(many, "v7", {.color = 0x123456}));
    // Six colours repeat by position, so the seventh entry, position 6, gets the first colour
    // again; the eighth brings its own.
    const std::uint32_t expected[] = {0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF,
                                      0x00FFFF, 0xFFFFFF, 0x00FF00, 0x123456};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tracker.entries()[i].color, expected[i]) << i;
}

TEST_F(PlainTrackerTest, TrackingTwiceIsRefusedAndStoppingRemoves) {
    EXPECT_TRUE(tracker.track(counters, "total"));
    EXPECT_FALSE(tracker.track(counters, "total"));
    EXPECT_TRUE(tracker.track(counters, "label"));
    tracker.stopTracking(counters.get(), "total");
    ASSERT_EQ(tracker.entries().size(), 1u);
    EXPECT_EQ(tracker.entries()[0].name, "label");
    tracker.stopTracking(counters.get(), "absent");
    EXPECT_EQ(tracker.entries().size(), 1u);
}

TEST_F(PlainTrackerTest, WithoutDeveloperModeOwnValuesAreNotTrackedButValuesAreKept) {
    EXPECT_TRUE(tracker.track(counters, "total", {.chart = true}));
    EXPECT_EQ(tracker.entries().size(), 1u);
    total = 4;
    frame(16);
    EXPECT_EQ(tracker.entries()[0].samples, std::deque<double>{4});
}

TEST_F(PlainTrackerTest, FrameRateIsTheFramesOfTheLastSecond) {
    // 49 frames of 20 ms make 980 ms, short of a full second, so the rate is still 0; the 50th
    // reaches 1000 ms and yields 50. Counting then starts afresh, and ten frames of 100 ms yield
    // 10.
    for (int i = 0; i < 49; ++i) frame(20);
    EXPECT_EQ(tracker.fps(), 0);
    frame(20);
    EXPECT_EQ(tracker.fps(), 50);
    for (int i = 0; i < 10; ++i) frame(100);
    EXPECT_EQ(tracker.fps(), 10);
}

TEST_F(PlainTrackerTest, MemoryIsInMebibytes) {
    tracker.setMemoryProbe([] { return 3.5 * 1048576; });
    EXPECT_DOUBLE_EQ(tracker.mem(), 3.5);
    DebugTracker real{&stage, false};
    EXPECT_GT(real.mem(), 0);
}

TEST_F(PlainTrackerTest, TextsAreRefreshedWhileMaximised) {
    tracker.track(counters, "total", {.decimals = 2});
    tracker.track(counters, "label", {.chart = true, .decimals = 3});
    tracker.track(counters, "nothing");
    EXPECT_EQ(tracker.entries()[0].text, "total 0.00");
    EXPECT_FALSE(tracker.entries()[1].chart);  // charts are for numbers only
    total = 2.345;
    label = "busy";
    frame(16);
    // While minimised the text stays as it was when tracking began, though total is now 2.345.
    EXPECT_EQ(tracker.entries()[0].text, "total 0.00");
    tracker.maximize();
    frame(16);
    EXPECT_EQ(tracker.entries()[0].text, "total 2.35");
    EXPECT_EQ(tracker.entries()[1].text, "label busy");
    EXPECT_EQ(tracker.entries()[2].text, "nothing null");
    tracker.toggle();
    EXPECT_FALSE(tracker.maximized());
    tracker.toggle();
    EXPECT_TRUE(tracker.maximized());
}

TEST(TrackerFormat, ValuesAsShown) {
    EXPECT_EQ(DebugTracker::formatValue(ConsoleValue(59.6), 0), "60");
    EXPECT_EQ(DebugTracker::formatValue(ConsoleValue(1.0 / 3), 2), "0.33");
    EXPECT_EQ(DebugTracker::formatValue(ConsoleValue(true), 2), "true");
    EXPECT_EQ(DebugTracker::formatValue(ConsoleValue{}, 0), "null");
    EXPECT_EQ(DebugTracker::formatValue(std::nullopt, 0), "null");
}

TEST_F(PlainTrackerTest, ChartsSampleEveryIntervalAndWidenTheirRange) {
    tracker.setUpdateInterval(500);
    total = 10;
    tracker.track(counters, "total", {.chart = true});
    // The reference follows later updates; no entry is added or removed while it is in use.
    const DebugTracker::Property& p = tracker.entries()[0];
    const std::uint32_t ink = 0xFF000000 | p.color;

    frame(16);  // a new entry charts at once
    EXPECT_EQ(p.samples, std::deque<double>{10});
    EXPECT_EQ(p.max, 10);
    // The newest sample sits in column 48 and the maximum in row 0.
    EXPECT_EQ(p.pixel(48, 0), ink);
    EXPECT_EQ(coloured(p), 1);

    total = 5;
    // 400 ms is less than the interval, so these frames add no sample.
    for (int i = 0; i < 4; ++i) frame(100);
    EXPECT_EQ(p.samples.size(), 1u);
    frame(100);  // 500 ms since the last chart update: inside the range, so it scrolls
    EXPECT_EQ(p.samples, (std::deque<double>{5, 10}));
    // The older point moved one column left and kept its row, since the range is still the same;
    // the 9.5 of the new one is cut to row 9.
    EXPECT_EQ(p.pixel(47, 0), ink);
    EXPECT_EQ(p.pixel(48, 9), ink);  // |1 - 5/10| * 19 = 9.5
    EXPECT_EQ(coloured(p), 2);

    total = 20;
    frame(500);  // outside the range: redrawn from the samples
    EXPECT_EQ(p.max, 20);
    EXPECT_EQ(p.pixel(48, 0), ink);
    // With the maximum now 20, the value 5 drops from row 9 to row 14 and 10 from row 0 to row 9;
    // scrolling alone would have left them at the old heights.
    EXPECT_EQ(p.pixel(47, 14), ink);  // |1 - 5/20| * 19 = 14.25
    EXPECT_EQ(p.pixel(46, 9), ink);   // |1 - 10/20| * 19 = 9.5
    EXPECT_EQ(coloured(p), 3);

    total = -20;
    frame(500);
    EXPECT_EQ(p.min, -20);
    // The new minimum lies on the bottom row: the range is now -20 to 20.
    EXPECT_EQ(p.pixel(48, 19), ink);
}

TEST_F(PlainTrackerTest, ChartsKeepFiftySamples) {
    tracker.track(counters, "total", {.chart = true});
    // Values 0 to 59 arrive one per frame; with room for 50, the ten oldest, 0 to 9, fall out at
    // the back.
    for (int i = 0; i < 60; ++i) {
        total = i;
        frame(1000);
    }
    const DebugTracker::Property& p = tracker.entries()[0];
    EXPECT_EQ(p.samples.size(), 50u);
    EXPECT_EQ(p.samples.front(), 59);
    EXPECT_EQ(p.samples.back(), 10);
}

TEST_F(PlainTrackerTest, AFailingGetterReadsAsNull) {
    bool broken = false;
    counters->add("fragile", [&]() -> ConsoleValue {
        if (broken) throw std::runtime_error("manager gone");
        return 1.0;
    });
    // Tracking starts while the getter still works, so the entry begins with a number; the later
    // exception must not leave the frame dispatch.
    tracker.track(counters, "fragile", {.chart = true});
    tracker.maximize();
    broken = true;
    EXPECT_NO_THROW(frame(1000));
    EXPECT_EQ(tracker.entries()[0].text, "fragile null");
}

TEST_F(PlainTrackerTest, EntriesOfObjectsThatWentAreDropped) {
    auto temporary = std::make_shared<TrackableValues>("[object Gone]");
    temporary->add("x", [] { return ConsoleValue(1.0); });
    tracker.track(temporary, "x", {.chart = true});
    tracker.track(counters, "total");
    // This releases the last owner, as the tracker does not keep the object alive; the next frame
    // then removes the entry.
    temporary.reset();
    frame(16);
    ASSERT_EQ(tracker.entries().size(), 1u);
    EXPECT_EQ(tracker.entries()[0].name, "total");
}

TEST_F(DebugTrackerTest, InDeveloperModeTheTrackerWatchesItsOwnValues) {
    DebugTracker tracker{&stage, true};
    ASSERT_EQ(tracker.entries().size(), 2u);
    EXPECT_EQ(tracker.entries()[0].name, "fps");
    EXPECT_TRUE(tracker.entries()[0].chart);
    EXPECT_EQ(tracker.entries()[0].color, 0x00FF00u);
    EXPECT_EQ(tracker.entries()[1].name, "mem");
    EXPECT_EQ(tracker.entries()[1].decimals, 2);
    EXPECT_EQ(tracker.entries()[1].color, 0xFF0000u);
    EXPECT_EQ(tracker.entries()[0].ownerKey, &tracker.self());

    tracker.track(counters, "total");
    tracker.stopAllTracking();
    EXPECT_EQ(tracker.entries().size(), 2u);
}

TEST_F(PlainTrackerTest, SwitchingDeveloperModeOnLaterAddsTheOwnValuesAfterTheOthers) {
    // Here total takes position 0, so fps lands on position 1 and gets the second colour.
    tracker.track(counters, "total");
    tracker.setDeveloperMode(true);
    ASSERT_EQ(tracker.entries().size(), 3u);
    EXPECT_EQ(tracker.entries()[1].name, "fps");
    EXPECT_EQ(tracker.entries()[1].color, 0xFF0000u);
    // Turning the mode off and on must not add fps and mem a second time.
    tracker.setDeveloperMode(false);
    tracker.setDeveloperMode(true);
    EXPECT_EQ(tracker.entries().size(), 3u);
    tracker.stopAllTracking();
    EXPECT_EQ(tracker.entries().size(), 2u);
}

TEST_F(DebugTrackerTest, ThePanelIsOnTheStageOnlyInDeveloperMode) {
    DebugTracker tracker{&stage, false};
    EXPECT_EQ(tracker.panel(), nullptr);
    EXPECT_EQ(stage.numChildren(), 0);
    tracker.setDeveloperMode(true);
    ASSERT_NE(tracker.panel(), nullptr);
    EXPECT_EQ(tracker.panel()->root()->parent(), &stage);
    tracker.setDeveloperMode(false);
    EXPECT_EQ(tracker.panel(), nullptr);
    EXPECT_EQ(stage.numChildren(), 0);
}

TEST_F(DebugTrackerTest, AClickTogglesBetweenTheSquareAndTheValues) {
    DebugTracker tracker{&stage, true};
    tracker.setMemoryProbe([] { return 2 * 1048576.0; });
    tracker.track(counters, "total", {.chart = true});
    frame(16);
    const auto& root = tracker.panel()->root();
    EXPECT_DOUBLE_EQ(root->width(), 10);
    EXPECT_DOUBLE_EQ(root->height(), 10);

    // A press and release inside the 10 by 10 square make the click.
    stage.pointerDown(5, 5);
    stage.pointerUp(5, 5);
    EXPECT_TRUE(tracker.maximized());
    total = 7;
    frame(1000);
    const auto& texts = tracker.panel()->texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->text(), "fps 2");  // two frames in the first 1016 ms
    EXPECT_EQ(texts[1]->text(), "mem 2.00");
    EXPECT_EQ(texts[2]->text(), "total 7");
    EXPECT_EQ(texts[2]->textColor(), 0xFFFF00u);
    EXPECT_DOUBLE_EQ(texts[0]->fieldWidth(), texts[2]->fieldWidth());
    EXPECT_GT(texts[1]->y(), texts[0]->y());

    // Three charts under the texts, showing the entries' pixels.
    for (std::size_t i = 0; i < 3; ++i) {
        auto chart = tracker.panel()->chart(i);
        ASSERT_NE(chart, nullptr);
        EXPECT_TRUE(chart->visible());
        EXPECT_GE(chart->y(), texts[2]->y() + texts[2]->fieldHeight());
        const auto& entry = tracker.entries()[i];
        for (int x = 0; x < DebugTracker::CHART_WIDTH; x += 7)
            for (int y = 0; y < DebugTracker::CHART_HEIGHT; y += 3)
                EXPECT_EQ(chart->bitmapData()->getPixel32(x, y), entry.pixel(x, y));
    }

    stage.pointerDown(5, 5);
    stage.pointerUp(5, 5);
    EXPECT_FALSE(tracker.maximized());
    frame(16);
    EXPECT_DOUBLE_EQ(root->width(), 10);
}

TEST(InertTracker, DoesNothingWithoutAStage) {
    DebugTracker tracker;
    auto values = std::make_shared<TrackableValues>("[object X]");
    // Without a stage a missing property gives false instead of an exception.
    EXPECT_FALSE(tracker.track(values, "missing"));
    tracker.maximize();
    tracker.setDeveloperMode(true);
    tracker.update();
    EXPECT_FALSE(tracker.maximized());
    EXPECT_TRUE(tracker.entries().empty());
}

}  // namespace
}  // namespace tw
