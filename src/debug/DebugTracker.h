// The value tracker: a small panel that watches named values of objects (the frame rate,
// memory in use, the kernel's counters) and draws a tiny chart of each charted one.
// Values are sampled every frame for the text and every update interval for the charts.
//
// Objects offer their values by implementing Trackable; TrackableValues adapts any object
// through named getters. The tracker keeps weak references: an entry whose object has gone
// is dropped on the next frame.
//
// The panel is on the stage only in developer mode (see DebugConsole.h for the setting);
// otherwise the values are still kept. A tracker made without a stage is inert.
//
//     auto counters = std::make_shared<TrackableValues>("[object ModelManager]");
//     counters->add("total", [&models] { return ConsoleValue(double(models.total())); });
//     DebugTools::tracker().track(counters, "total");
//     ...
//     DebugTools::tracker().stopTracking(counters.get(), "total");
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "debug/ConsoleValue.h"
#include "platform/Time.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Container.h"
#include "platform/display/TextField.h"

namespace tw {

class Stage;
class DebugTracker;

// The tracker on the stage, at its top left corner: a black square while minimised; the
// texts over a black background, with the charts under them, while maximised. A click
// toggles between the two. Redrawn from the tracker's entries every frame.
class TrackerPanel {
  public:
    TrackerPanel(DebugTracker& tracker, Stage& stage);
    ~TrackerPanel();
    TrackerPanel(const TrackerPanel&) = delete;
    TrackerPanel& operator=(const TrackerPanel&) = delete;

    void update();

    const std::shared_ptr<Sprite>& root() const { return root_; }
    const std::vector<std::shared_ptr<TextField>>& texts() const { return texts_; }
    std::shared_ptr<Bitmap> chart(std::size_t index) const {
        return index < charts_.size() ? charts_[index].bitmap : nullptr;
    }

  private:
    struct Chart {
        std::shared_ptr<Bitmap> bitmap;
        const void* owner = nullptr;
        std::string name;
        std::uint64_t version = ~std::uint64_t{0};
    };

    DebugTracker& tracker_;
    Stage& stage_;
    std::shared_ptr<Sprite> root_;
    std::shared_ptr<Shape> background_;
    std::shared_ptr<Sprite> content_;  // the texts and charts, on the panel while maximised
    std::vector<std::shared_ptr<TextField>> texts_;
    std::vector<Chart> charts_;
};

// Something whose named values can be watched.
class Trackable {
  public:
    virtual ~Trackable() = default;
    // The current value of the property, or nullopt when there is no such property.
    virtual std::optional<ConsoleValue> trackedValue(const std::string& property) const = 0;
    // How the object is named in messages: "[object ModelManager]".
    virtual std::string trackableName() const = 0;
};

// A Trackable made of named getters.
class TrackableValues final : public Trackable {
  public:
    explicit TrackableValues(std::string name) : name_(std::move(name)) {}
    TrackableValues& add(const std::string& property, std::function<ConsoleValue()> getter);

    std::optional<ConsoleValue> trackedValue(const std::string& property) const override;
    std::string trackableName() const override { return name_; }

  private:
    std::string name_;
    std::map<std::string, std::function<ConsoleValue()>> getters_;
};

struct TrackOptions {
    std::optional<std::uint32_t> color = std::nullopt;
    double min = 0;
    double max = 0;
    bool chart = false;  // numeric values only
    int decimals = 0;    // numeric values only
};

class DebugTracker {
  public:
    static constexpr int CHART_WIDTH = 50;
    static constexpr int CHART_HEIGHT = 20;
    static constexpr std::size_t MAX_SAMPLES = 50;
    static constexpr std::uint32_t CHART_BACKGROUND = 0xE6000000;
    static constexpr std::uint32_t COLORS[] = {0x00FF00, 0xFF0000, 0xFFFF00,
                                               0xFF00FF, 0x00FFFF, 0xFFFFFF};
    static constexpr double MINIMIZED_SIZE = 10;

    // One watched value.
    struct Property {
        std::weak_ptr<const Trackable> owner;
        const Trackable* ownerKey = nullptr;
        std::string name;
        std::uint32_t color = 0;
        double min = 0;
        double max = 0;
        bool chart = false;
        int decimals = 0;
        std::deque<double> samples;         // newest first
        std::string text;                   // "name value", refreshed while maximised
        std::vector<std::uint32_t> pixels;  // CHART_WIDTH x CHART_HEIGHT ARGB, when charted
        std::uint64_t chartVersion = 0;     // grows with every change of the pixels

        std::uint32_t pixel(int x, int y) const { return pixels.at(y * CHART_WIDTH + x); }
    };

    // An inert tracker.
    DebugTracker();
    DebugTracker(Stage* stage, bool developerMode);
    ~DebugTracker();
    DebugTracker(const DebugTracker&) = delete;
    DebugTracker& operator=(const DebugTracker&) = delete;

    bool hasStage() const { return stage_ != nullptr; }

    // Starts watching a property; false when it is already watched. Throws
    // std::invalid_argument when the object has no such property.
    bool track(const std::shared_ptr<const Trackable>& object, const std::string& property,
               TrackOptions options = {});
    void stopTracking(const Trackable* object, const std::string& property);
    // Removes every entry but the tracker's own.
    void stopAllTracking();
    const std::vector<Property>& entries() const { return entries_; }
    const Property* entry(const Trackable* object, const std::string& property) const;

    void minimize();
    void maximize();
    // A click on the panel.
    void toggle();
    bool maximized() const { return maximized_; }

    // Frames counted in the last full second.
    double fps() const { return fps_; }
    // Memory in use by the process, in MiB.
    double mem() const;
    void setUpdateInterval(std::uint64_t ms) { updateInterval_ = ms; }
    std::uint64_t updateInterval() const { return updateInterval_; }

    bool developerMode() const { return developerMode_; }
    void setDeveloperMode(bool on);

    // The panel on the stage; null unless in developer mode.
    TrackerPanel* panel() const { return panel_.get(); }

    // The tracker's own values (fps and mem), once the panel has been shown.
    const Trackable& self() const { return *self_; }
    // Replaces the reading of memory in use (bytes); for tests.
    void setMemoryProbe(std::function<double()> bytes) { memoryProbe_ = std::move(bytes); }

    // The frame handler; subscribed to the per-frame signal while on a stage.
    void update();

    // The text of a value as the tracker shows it.
    static std::string formatValue(const std::optional<ConsoleValue>& value, int decimals);

  private:
    void showPanel();
    void updateChart(Property& entry, double value);
    static void plot(Property& entry, int x, double value);

    Stage* stage_ = nullptr;
    bool developerMode_ = false;
    bool maximized_ = false;
    bool changed_ = true;
    bool ownTracked_ = false;
    std::uint64_t updateInterval_ = 1000;
    std::uint64_t lastFpsMs_ = 0;
    std::uint64_t lastChartMs_ = 0;
    int frames_ = 0;
    double fps_ = 0;
    std::vector<Property> entries_;
    std::shared_ptr<TrackableValues> self_;
    std::function<double()> memoryProbe_;
    FrameSignal::Id frameId_ = 0;
    std::unique_ptr<TrackerPanel> panel_;
};

}  // namespace tw
