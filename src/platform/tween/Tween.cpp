/*
 * Moves an object's position, scale, alpha and glow towards given values over time. Tween::to adds
 * a record to one process-wide list, and updateAll walks that list, writes the eased values and
 * drops records that are done. Tween::from works out the end values and then goes through to. A
 * new record takes its properties away from older records of the same object, so two never drive
 * the same property. A record leaves the list before its completion runs, so a completion may
 * start or kill tweens.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "platform/Time.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayRuntime.h"

namespace tw {

namespace {

// The order must match unpack and the slots in Tween::from, which fill their arrays by position.
// COUNT sizes those arrays and has to stay last.
enum Prop {
    X,
    Y,
    SCALE_X,
    SCALE_Y,
    ALPHA,
    GLOW_ALPHA,
    GLOW_STRENGTH,
    GLOW_BLUR_X,
    GLOW_BLUR_Y,
    COUNT
};

struct Channel {
    bool active = false;
    double from = 0, to = 0;
};

// The weak pointer lets the target die while it is being tweened. raw serves only to compare
// identity and is never dereferenced. started says that the from values are fixed.
struct Record {
    Tween::Id id;
    std::weak_ptr<DisplayObject> target;
    const DisplayObject* raw;
    double startMs, delayMs, durationMs;
    Ease ease;
    std::array<Channel, COUNT> channels;
    bool started = false;
    std::function<void()> onComplete;
};

// Records are shared so that a loop over a copy of the list keeps each one alive after its
// removal.
struct State {
    std::vector<std::shared_ptr<Record>> records;
    Tween::Id nextId = 1;
};
State& state() {
    static State s;
    return s;
}

void ensureSubscribed() {
    display_detail::ensureFrameHook();
}

const GlowFilter* glowOf(const DisplayObject& o) {
    for (const auto& f : o.filters())
        if (auto* g = std::get_if<GlowFilter>(&f)) return g;
    return nullptr;
}

// Glow properties come from the object's first glow filter and read as 0 when it has none.
double read(const DisplayObject& o, int p) {
    switch (p) {
        case X:
            return o.x();
        case Y:
            return o.y();
        case SCALE_X:
            return o.scaleX();
        case SCALE_Y:
            return o.scaleY();
        case ALPHA:
            return o.alpha();
        default:
            break;
    }
    const GlowFilter* g = glowOf(o);
    if (!g) return 0;
    switch (p) {
        case GLOW_ALPHA:
            return g->alpha;
        case GLOW_STRENGTH:
            return g->strength;
        case GLOW_BLUR_X:
            return g->blurX;
        case GLOW_BLUR_Y:
            return g->blurY;
        default:
            return 0;
    }
}

// k is the eased progress: 0 gives from and 1 gives to. Inactive channels are left alone, so other
// tweens or direct setters can drive those properties.
void write(DisplayObject& o, const std::array<Channel, COUNT>& ch, double k) {
    auto value = [&](int p) { return ch[p].from + (ch[p].to - ch[p].from) * k; };
    if (ch[X].active && ch[Y].active) {
        o.setPosition(value(X), value(Y));
    } else if (ch[X].active) {
        o.setX(value(X));
    } else if (ch[Y].active) {
        o.setY(value(Y));
    }
    if (ch[SCALE_X].active) o.setScaleX(value(SCALE_X));
    if (ch[SCALE_Y].active) o.setScaleY(value(SCALE_Y));
    if (ch[ALPHA].active) o.setAlpha(value(ALPHA));
    bool glow = ch[GLOW_ALPHA].active || ch[GLOW_STRENGTH].active || ch[GLOW_BLUR_X].active ||
                ch[GLOW_BLUR_Y].active;
    if (!glow) return;
    // The list is changed as a copy and handed back through setFilters. Only the first glow filter
    // is altered, the one read looks at; without one, nothing is written.
    FilterList filters = o.filters();
    for (auto& f : filters) {
        if (auto* g = std::get_if<GlowFilter>(&f)) {
            if (ch[GLOW_ALPHA].active) g->alpha = value(GLOW_ALPHA);
            if (ch[GLOW_STRENGTH].active) g->strength = value(GLOW_STRENGTH);
            if (ch[GLOW_BLUR_X].active) g->blurX = value(GLOW_BLUR_X);
            if (ch[GLOW_BLUR_Y].active) g->blurY = value(GLOW_BLUR_Y);
            o.setFilters(std::move(filters));
            return;
        }
    }
}

std::array<std::optional<double>, COUNT> unpack(const TweenProps& p) {
    return {p.x,         p.y,        p.scaleX, p.scaleY, p.alpha, p.glowAlpha, p.glowStrength,
            p.glowBlurX, p.glowBlurY};
}

// Fixes the start values from the object's present state. For a delayed tween this happens when
// the delay is over, so changes made meanwhile are taken into account.
void capture(Record& r, DisplayObject& o) {
    for (int p = 0; p < COUNT; ++p)
        if (r.channels[p].active) r.channels[p].from = read(o, p);
    r.started = true;
}

bool animatesAnything(const Record& r) {
    return std::any_of(r.channels.begin(), r.channels.end(),
                       [](const Channel& c) { return c.active; });
}

void finish(const std::shared_ptr<Record>& r, bool runCompletion) {
    State& s = state();
    // Erasing comes first, so a completion that counts or lists tweens no longer sees this one.
    std::erase(s.records, r);
    if (runCompletion && r->onComplete) {
        // Moving the function out keeps it alive in a local variable while it runs.
        auto fn = std::move(r->onComplete);
        fn();
    }
}

}  // namespace

// Progress outside 0 to 1 is clamped. At t = 0.5 QuadIn gives 0.25 and QuadOut 0.75; the two
// halves of QuadInOut meet there at 0.5.
double applyEase(Ease ease, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::QuadIn:
            return t * t;
        case Ease::QuadOut:
            return t * (2 - t);
        case Ease::QuadInOut:
            return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

Tween::Id Tween::to(const std::shared_ptr<DisplayObject>& target, double durationMs,
                    TweenProps props, TweenOptions options) {
    if (!target) throw std::invalid_argument("Tween::to: the target must not be null");
    State& s = state();
    auto r = std::make_shared<Record>();
    r->id = s.nextId++;
    r->target = target;
    r->raw = target.get();
    r->startMs = static_cast<double>(getTimer());
    // Negative delays and durations count as 0.
    r->delayMs = std::max(0.0, options.delayMs);
    r->durationMs = std::max(0.0, durationMs);
    r->ease = options.ease;
    r->onComplete = std::move(options.onComplete);
    auto values = unpack(props);
    for (int p = 0; p < COUNT; ++p) {
        if (!values[p]) continue;
        r->channels[p].active = true;
        r->channels[p].to = *values[p];
    }
    // The newest tween of a property owns it.
    for (auto& other : std::vector(s.records)) {
        if (other->raw != r->raw) continue;
        for (int p = 0; p < COUNT; ++p)
            if (r->channels[p].active) other->channels[p].active = false;
        // An older tween that has lost all its properties is dropped without running its
        // completion; one that keeps some carries on with those.
        if (!animatesAnything(*other)) finish(other, false);
    }
    // Without a delay the start values are taken now, not at the next update.
    if (r->delayMs == 0) capture(*r, *target);
    s.records.push_back(r);
    ensureSubscribed();
    return r->id;
}

Tween::Id Tween::from(const std::shared_ptr<DisplayObject>& target, double durationMs,
                      TweenProps fromProps, TweenOptions options) {
    if (!target) throw std::invalid_argument("Tween::from: the target must not be null");
    auto values = unpack(fromProps);
    TweenProps end;
    // Pointers to the fields in Prop order let the loop below fill the end values by index.
    std::array<std::optional<double>*, COUNT> slots = {
        &end.x,        &end.y,         &end.scaleX,       &end.scaleY,
        &end.alpha,    &end.glowAlpha, &end.glowStrength, &end.glowBlurX,
        &end.glowBlurY};
    std::array<Channel, COUNT> start{};
    for (int p = 0; p < COUNT; ++p) {
        if (!values[p]) continue;
        *slots[p] = read(*target, p);
        start[p].active = true;
        // With from equal to to, write puts the given value in place whatever the progress.
        start[p].from = start[p].to = *values[p];
    }
    // This must follow the loop, which reads the end values from the untouched object. With x at
    // 100 and a given x of 20, the end is 100 and the object jumps to 20 at once, even when a
    // delay follows.
    write(*target, start, 0);
    options.delayMs = std::max(0.0, options.delayMs);
    Id id = to(target, durationMs, end, std::move(options));
    // The start values are the given ones even when a delay postpones the capture.
    for (auto& r : state().records)
        if (r->id == id) {
            for (int p = 0; p < COUNT; ++p)
                if (r->channels[p].active) r->channels[p].from = *values[p];
            // Marking it started stops updateAll from capturing again and losing the given values.
            r->started = true;
        }
    return id;
}

bool Tween::isTweening(const DisplayObject& target) {
    const auto& records = state().records;
    return std::any_of(records.begin(), records.end(),
                       [&](const auto& r) { return r->raw == &target; });
}

void Tween::killTweensOf(const DisplayObject& target, bool complete) {
    // Looping over a copy is needed because finish erases from the real list. Tweens that a
    // completion starts are not in the copy and so survive.
    for (auto& r : std::vector(state().records)) {
        if (r->raw != &target) continue;
        if (complete) {
            if (auto t = r->target.lock()) {
                // A tween still in its delay has no start values yet, and write computes from them
                // even at full progress.
                if (!r->started) capture(*r, *t);
                write(*t, r->channels, 1);
            }
        }
        finish(r, complete);
    }
}

bool Tween::kill(Id id) {
    for (auto& r : state().records)
        if (r->id == id) {
            // r refers to an element of the list that finish erases from, so a copy of the pointer
            // has to outlive the erasure.
            auto record = r;
            finish(record, false);
            return true;
        }
    return false;
}

// No completions run, and the targets stay at their current values.
void Tween::killAll() {
    state().records.clear();
}

std::size_t Tween::count() {
    return state().records.size();
}

void Tween::updateAll() {
    double now = static_cast<double>(getTimer());
    // The copy means that tweens started by a completion wait for the next update.
    for (auto& r : std::vector(state().records)) {
        // Finished or killed by an earlier completion in this update.
        if (std::find(state().records.begin(), state().records.end(), r) == state().records.end())
            continue;
        auto target = r->target.lock();
        // When the target is gone its tween is dropped and its completion does not run.
        if (!target) {
            finish(r, false);
            continue;
        }
        // With a start at 1000, a delay of 200 and a duration of 400, an update at 1300 gives 100
        // elapsed and t = 0.25.
        double elapsed = now - r->startMs - r->delayMs;
        if (elapsed < 0) continue;
        if (!r->started) capture(*r, *target);
        // A zero duration goes straight to the end, which also avoids dividing by zero.
        double t = r->durationMs > 0 ? std::min(1.0, elapsed / r->durationMs) : 1.0;
        write(*target, r->channels, applyEase(r->ease, t));
        // The end values are written before the completion runs, so it sees the object in its
        // final state.
        if (t >= 1) finish(r, true);
    }
}

}  // namespace tw
