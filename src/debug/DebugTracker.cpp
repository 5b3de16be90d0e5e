/*
 * Samples named properties of registered objects once per frame and shows them as coloured text
 * lines and scrolling charts in a panel that a click folds to a small square. The tracker's
 * enter-frame subscription drives everything: it drops entries whose object has gone, rereads
 * values, adds chart samples when due and then lets the panel redraw. Entries hold their objects
 * weakly, so tracking does not prolong an object's life. Requests to fold, unfold or stop tracking
 * just alter tracker state, and the panel picks that up at its next update. Without a stage
 * nothing is subscribed or tracked.
 */
#include "debug/DebugTracker.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "platform/display/Bitmap.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

namespace tw {

namespace {

// New samples land one column short of the right edge. The last column is the one cleared after
// each shift, so it stays background.
constexpr int PLOT_X = DebugTracker::CHART_WIDTH - 2;

// Resident memory of this process, from the kernel's view of it; 0 where that is unknown.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    // The first two fields of statm count pages, not bytes, hence the multiplication: 2560
    // resident pages of 4096 bytes give 10485760, which mem() reports as 10.
    double totalPages = 0, residentPages = 0;
    if (!(statm >> totalPages >> residentPages)) return 0;
    return residentPages * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The value now; a getter that fails reads as none, since the frame loop must go on.
std::optional<ConsoleValue> readValue(const DebugTracker::Property& p) {
    // The locked pointer keeps the object alive while its getter runs.
    auto owner = p.owner.lock();
    if (!owner) return std::nullopt;
    try {
        return owner->trackedValue(p.name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// ---- TrackableValues ----

TrackableValues& TrackableValues::add(const std::string& property,
                                      std::function<ConsoleValue()> getter) {
    // Adding a name again replaces its getter.
    getters_[property] = std::move(getter);
    return *this;
}

// An unknown name gives nullopt, which track() turns into an exception; a known name with an empty
// getter gives a default value and can be tracked.
std::optional<ConsoleValue> TrackableValues::trackedValue(const std::string& property) const {
    auto found = getters_.find(property);
    if (found == getters_.end()) return std::nullopt;
    return found->second ? found->second() : ConsoleValue{};
}

// ---- the panel ----

TrackerPanel::TrackerPanel(DebugTracker& tracker, Stage& stage) : tracker_(tracker), stage_(stage) {
    // content_ is left off the stage tree here because update() attaches it while maximized and
    // detaches it while minimized. With mouse children off, clicks on texts and charts reach root_
    // and its toggle listener.
    root_ = std::make_shared<Sprite>();
    root_->setName("debugTracker_mc");
    root_->setMouseChildren(false);
    background_ = std::make_shared<Shape>();
    content_ = std::make_shared<Sprite>();
    root_->addChild(background_);
    root_->addEventListener(MouseEvent::CLICK, [this](Event&) { tracker_.toggle(); });
    stage_.addChild(root_);
    update();
}

TrackerPanel::~TrackerPanel() {
    if (root_->parent()) root_->parent()->removeChild(*root_);
}

// Rebuilds the view from the tracker's entries. Text fields and chart bitmaps are pools that grow
// on demand and are matched to entries by position; surplus ones are hidden for later use, not
// removed.
void TrackerPanel::update() {
    const auto& entries = tracker_.entries();
    Graphics& g = background_->graphics();
    g.clear();
    if (!tracker_.maximized()) {
        if (content_->parent()) root_->removeChild(*content_);
        g.beginFill(0x000000, 0.9);
        g.drawRect(0, 0, DebugTracker::MINIMIZED_SIZE, DebugTracker::MINIMIZED_SIZE);
        g.endFill();
        return;
    }
    if (!content_->parent()) root_->addChild(content_);

    while (texts_.size() < entries.size()) {
        auto field = std::make_shared<TextField>();
        field->setSelectable(false);
        content_->addChild(field);
        texts_.push_back(std::move(field));
    }
    // Two passes are needed: every line gets the width of the widest text, which is known only
    // once all texts are set.
    double widest = 0;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        texts_[i]->setVisible(i < entries.size());
        if (i >= entries.size()) continue;
        TextFormat format;
        format.font = "DejaVu Sans Mono,monospace";
        format.size = 10;
        format.color = entries[i].color;
        texts_[i]->setFormat(format);
        texts_[i]->setText(entries[i].text);
        widest = std::max(widest, texts_[i]->textWidth());
    }
    double y = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        texts_[i]->setSize(widest + 10, texts_[i]->textHeight() + 4);
        texts_[i]->setPosition(0, y);
        y += texts_[i]->fieldHeight();
    }
    g.beginFill(0x000000, 0.9);
    g.drawRect(0, 0, widest + 10, y);
    g.endFill();

    std::size_t used = 0;
    for (const auto& entry : entries) {
        if (!entry.chart) continue;
        if (used == charts_.size()) {
            Chart chart;
            chart.bitmap = std::make_shared<Bitmap>(
                std::make_shared<BitmapData>(DebugTracker::CHART_WIDTH, DebugTracker::CHART_HEIGHT,
                                             true, DebugTracker::CHART_BACKGROUND));
            content_->addChild(chart.bitmap);
            charts_.push_back(std::move(chart));
        }
        Chart& chart = charts_[used++];
        // Copying pixels is the costly part, so it is skipped while the slot still shows the same
        // entry at the same version. When an entry is removed, later charts move up a slot and the
        // owner or name mismatch forces a copy.
        if (chart.owner != entry.ownerKey || chart.name != entry.name ||
            chart.version != entry.chartVersion) {
            BitmapData& data = *chart.bitmap->bitmapData();
            for (int py = 0; py < DebugTracker::CHART_HEIGHT; ++py)
                for (int px = 0; px < DebugTracker::CHART_WIDTH; ++px)
                    data.setPixel32(px, py, entry.pixel(px, py));
            chart.owner = entry.ownerKey;
            chart.name = entry.name;
            chart.version = entry.chartVersion;
        }
        chart.bitmap->setVisible(true);
        chart.bitmap->setPosition(0, y);
        y += DebugTracker::CHART_HEIGHT;
    }
    for (std::size_t i = used; i < charts_.size(); ++i) charts_[i].bitmap->setVisible(false);
}

// ---- DebugTracker ----

DebugTracker::DebugTracker() = default;

DebugTracker::DebugTracker(Stage* stage, bool developerMode)
    : stage_(stage), developerMode_(developerMode) {
    if (!stage_) return;
    // Starting both clocks now makes the first frame rate cover a full second instead of the time
    // since the timer's zero.
    lastFpsMs_ = lastChartMs_ = getTimer();
    frameId_ = enterFrame().subscribe([this] { update(); });
    if (developerMode_) showPanel();
}

// The panel refers to this tracker and the subscription captures it, so both must end here.
DebugTracker::~DebugTracker() {
    panel_.reset();
    if (frameId_) enterFrame().unsubscribe(frameId_);
}

// The tracker's own fps and mem entries are registered once, so switching developer mode off and
// on does not bring back one that was stopped. self_ must stay held, since the entries refer to it
// weakly.
void DebugTracker::showPanel() {
    if (!ownTracked_) {
        ownTracked_ = true;
        self_ = std::make_shared<TrackableValues>("[object DebugTracker]");
        self_->add("fps", [this] { return ConsoleValue(fps()); });
        self_->add("mem", [this] { return ConsoleValue(mem()); });
        track(self_, "fps", {.chart = true});
        track(self_, "mem", {.chart = true, .decimals = 2});
    }
    if (!panel_) panel_ = std::make_unique<TrackerPanel>(*this, *stage_);
    changed_ = true;
}

void DebugTracker::setDeveloperMode(bool on) {
    if (developerMode_ == on) return;
    developerMode_ = on;
    if (!stage_) return;
    if (on) {
        showPanel();
    } else {
        // Just the view goes; entries stay and update() keeps sampling them.
        panel_.reset();
    }
}

// Returns false without a stage or object, or for a pair already tracked, and throws for an
// unknown property. The getter runs before the duplicate check, and what it throws reaches the
// caller, unlike in readValue().
bool DebugTracker::track(const std::shared_ptr<const Trackable>& object,
                         const std::string& property, TrackOptions options) {
    if (!stage_ || !object) return false;
    std::optional<ConsoleValue> value = object->trackedValue(property);
    if (!value) {
        throw std::invalid_argument("Property '" + property + "' does not exist on object " +
                                    object->trackableName() + ".");
    }
    if (entry(object.get(), property)) return false;

    // The type seen now decides for good: a property that is not a number at this moment gets no
    // chart, even if it becomes one later.
    bool numeric = std::holds_alternative<double>(*value);
    Property added;
    added.owner = object;
    added.ownerKey = object.get();
    added.name = property;
    // The default colour follows the current entry count and wraps round the palette; the mask
    // drops any alpha bits, which plot() sets itself.
    added.color = options.color.value_or(COLORS[entries_.size() % std::size(COLORS)]) & 0xFFFFFF;
    added.min = options.min;
    added.max = options.max;
    added.chart = numeric && options.chart;
    added.decimals = numeric ? std::max(0, options.decimals) : 0;
    added.text = property + " " + formatValue(value, added.decimals);
    if (added.chart) added.pixels.assign(CHART_WIDTH * CHART_HEIGHT, CHART_BACKGROUND);
    entries_.push_back(std::move(added));
    changed_ = true;
    return true;
}

void DebugTracker::stopTracking(const Trackable* object, const std::string& property) {
    auto before = entries_.size();
    std::erase_if(entries_,
                  [&](const Property& p) { return p.ownerKey == object && p.name == property; });
    if (entries_.size() != before) changed_ = true;
}

void DebugTracker::stopAllTracking() {
    // The tracker's own entries survive. If they were never created, everything is erased.
    const Trackable* own = self_.get();
    std::erase_if(entries_, [&](const Property& p) { return own == nullptr || p.ownerKey != own; });
    changed_ = true;
}

// The pointer leads into entries_, so don't keep it across a call that adds or removes entries.
const DebugTracker::Property* DebugTracker::entry(const Trackable* object,
                                                  const std::string& property) const {
    for (const Property& p : entries_)
        if (p.ownerKey == object && p.name == property) return &p;
    return nullptr;
}

void DebugTracker::minimize() {
    if (!stage_) return;
    maximized_ = false;
    changed_ = true;
}

void DebugTracker::maximize() {
    if (!stage_) return;
    maximized_ = true;
    changed_ = true;
}

void DebugTracker::toggle() {
    maximized_ ? minimize() : maximize();
}

double DebugTracker::mem() const {
    double bytes = memoryProbe_ ? memoryProbe_() : residentBytes();
    return bytes / 1048576.0;
}

// A missing value reads "null"; 3.14159 with 2 decimals reads "3.14". Infinities and NaN take the
// general text form, and snprintf bounds the rest to the buffer.
std::string DebugTracker::formatValue(const std::optional<ConsoleValue>& value, int decimals) {
    if (!value) return "null";
    if (const auto* number = std::get_if<double>(&*value)) {
        if (!std::isfinite(*number)) return consoleValueText(*value);
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 20), *number);
        return text;
    }
    return consoleValueText(*value);
}

void DebugTracker::update() {
    if (!stage_) return;
    std::uint64_t now = getTimer();

    ++frames_;
    // The rate is the plain number of frames counted until at least 1000 ms have passed, so 61
    // frames in 1016 ms read as 61.
    if (now - lastFpsMs_ >= 1000) {
        fps_ = frames_;
        frames_ = 0;
        lastFpsMs_ = now;
    }

    // Entries whose object has gone.
    auto before = entries_.size();
    std::erase_if(entries_, [](const Property& p) { return p.owner.expired(); });
    if (entries_.size() != before) changed_ = true;

    // Texts are refreshed only while visible, but charts below are sampled even when minimized, so
    // their history has no gap on unfolding.
    if (maximized_) {
        for (Property& p : entries_) p.text = p.name + " " + formatValue(readValue(p), p.decimals);
    }

    // Any change, folding included, takes a sample at once and restarts the interval.
    if (now - lastChartMs_ >= updateInterval_ || changed_) {
        for (Property& p : entries_) {
            if (!p.chart) continue;
            std::optional<ConsoleValue> value = readValue(p);
            if (value && std::holds_alternative<double>(*value))
                updateChart(p, std::get<double>(*value));
        }
        lastChartMs_ = now;
        changed_ = false;
    }

    if (panel_) panel_->update();
}

// Within the known range the picture just shifts left and gains one point. A value outside it
// changes the scale of all earlier points, so the chart is redrawn from the samples, newest first.
// The range widens but does not shrink when an extreme sample drops out.
void DebugTracker::updateChart(Property& p, double value) {
    p.samples.push_front(value);
    if (p.samples.size() > MAX_SAMPLES) p.samples.pop_back();
    ++p.chartVersion;
    bool widened = false;
    if (value < p.min) {
        p.min = value;
        widened = true;
    }
    if (value > p.max) {
        p.max = value;
        widened = true;
    }
    if (!widened) {
        for (int y = 0; y < CHART_HEIGHT; ++y) {
            std::uint32_t* row = &p.pixels[y * CHART_WIDTH];
            // Copying forwards is right for this overlap, because the destination starts before
            // the source.
            std::copy(row + 1, row + CHART_WIDTH, row);
            row[CHART_WIDTH - 1] = CHART_BACKGROUND;
        }
        plot(p, PLOT_X, value);
        return;
    }
    std::fill(p.pixels.begin(), p.pixels.end(), CHART_BACKGROUND);
    for (std::size_t i = 0; i < p.samples.size(); ++i) {
        int x = PLOT_X - static_cast<int>(i);
        if (x < 0) break;
        plot(p, x, p.samples[i]);
    }
}

// The maximum maps to row 0 and the minimum to the bottom row: with a range of 0 to 60, a value of
// 45 lies a quarter of the way down. The row is clamped but x is not, so callers must pass a valid
// column.
void DebugTracker::plot(Property& p, int x, double value) {
    double y = std::fabs(1 - (value - p.min) / (p.max - p.min)) * (CHART_HEIGHT - 1);
    // A flat range gives no position; it is drawn on the top row.
    int row = std::isfinite(y) ? static_cast<int>(y) : 0;
    row = std::clamp(row, 0, CHART_HEIGHT - 1);
    p.pixels[row * CHART_WIDTH + x] = 0xFF000000 | p.color;
}

}  // namespace tw
