/*
 * Keeps a short list of timed caption strips and one process-wide overlay to show them. The sound
 * engine's listener passes each text to addCaption, which appends a line or renews the one already
 * up; update then works out each line's opacity from its start time every frame and drops the
 * expired ones. lines_ runs oldest to newest and layout turns that order into positions, so a
 * change that leaves lines in the list must be followed by layout. install and uninstall handle
 * the overlay, its listener and the remembered stage together.
 */
#include "ui/CaptionOverlay.h"

#include <algorithm>

#include "game/GameSettings.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "sound/SoundEngine.h"

namespace tw {

namespace {

struct Installed {
    // The overlay is owned here, so it outlives removal from its parent; the stage is only
    // observed. A listener of 0 means none is registered.
    std::shared_ptr<CaptionOverlay> overlay;
    std::weak_ptr<DisplayObject> stage;
    std::uint64_t listener = 0;
};

Installed& installedState() {
    static Installed s;
    return s;
}

}  // namespace

CaptionOverlay::CaptionOverlay(double stageWidth, double stageHeight)
    : stageWidth_(stageWidth), stageHeight_(stageHeight) {
    setName("captions_mc");
    setMouseEnabled(false);
    setMouseChildren(false);
    // The subscription holds a bare this, so the destructor has to end it.
    frame_ = enterFrame().subscribe([this] { update(); });
}

CaptionOverlay::~CaptionOverlay() {
    enterFrame().unsubscribe(frame_);
}

std::shared_ptr<Container> CaptionOverlay::makeStrip(const std::string& text) const {
    auto label = std::make_shared<TextField>();
    TextFormat format;
    format.size = 15;
    format.bold = true;
    format.color = 0xFFFFFF;
    format.align = TextFormat::Align::Center;
    label->setFormat(format);
    label->setSelectable(false);
    label->setMouseEnabled(false);
    label->setAutoSize(TextField::AutoSize::Center);
    label->setText(text);
    // Measured only once the text is set. The 24 leaves 12 on each side: text 100 wide gets a
    // strip 124 wide.
    const double width = label->textWidth() + 24;
    label->setPosition(-label->fieldWidth() / 2, -label->fieldHeight() / 2);

    auto strip = std::make_shared<Sprite>();
    strip->setMouseEnabled(false);
    strip->setMouseChildren(false);
    // The dialogs' navy at three quarters, rounded like their buttons.
    strip->graphics().beginFill(0x16204F, 0.75);
    strip->graphics().lineStyle(1, 0x7F9CFF, 0.6);
    // The strip is 26 - 4 = 22 high, so lines stacked 26 apart show a gap of 4.
    strip->graphics().drawRoundRect(-width / 2, -(LINE_HEIGHT - 4) / 2, width, LINE_HEIGHT - 4, 12,
                                    12);
    strip->graphics().endFill();
    strip->addChild(label);
    return strip;
}

void CaptionOverlay::addCaption(const std::string& text) {
    if (text.empty()) return;
    auto same = std::find_if(lines_.begin(), lines_.end(),
                             [&text](const Line& line) { return line.text == text; });
    if (same != lines_.end()) {
        // Taken out before erase destroys the element. Its strip is still a child of the overlay,
        // so it isn't added again.
        Line again = std::move(*same);
        lines_.erase(same);
        again.shownAt = getTimer();
        // The line may have been partly faded already.
        again.strip->setAlpha(1);
        lines_.push_back(std::move(again));
    } else {
        Line line{text, getTimer(), makeStrip(text)};
        addChild(line.strip);
        lines_.push_back(std::move(line));
    }
    // A fourth caption pushes out the oldest, even if its time isn't up.
    while (lines_.size() > MAX_LINES) {
        removeChild(*lines_.front().strip);
        lines_.erase(lines_.begin());
    }
    layout();
}

std::vector<std::string> CaptionOverlay::captions() const {
    std::vector<std::string> out;
    for (const Line& line : lines_) out.push_back(line.text);
    return out;
}

void CaptionOverlay::update() {
    const std::uint64_t now = getTimer();
    bool dropped = false;
    for (auto it = lines_.begin(); it != lines_.end();) {
        const std::uint64_t age = now - it->shownAt;
        if (age >= SHOW_MS + FADE_MS) {
            removeChild(*it->strip);
            it = lines_.erase(it);
            dropped = true;
            continue;
        }
        // Full until 2500 ms, then linear: at 2750 ms it is 1 - 250 / 500 = 0.5.
        const double alpha =
            age <= SHOW_MS ? 1.0 : 1.0 - static_cast<double>(age - SHOW_MS) / FADE_MS;
        if (it->strip->alpha() != alpha) it->strip->setAlpha(alpha);
        ++it;
    }
    if (dropped) layout();
    // Whatever was added to the stage since stays below the captions.
    if (Container* holder = parent();
        holder && holder->getChildAt(holder->numChildren() - 1).get() != this)
        holder->setChildIndex(*this, holder->numChildren() - 1);
}

void CaptionOverlay::layout() {
    // Strips are placed by their centres. On a stage 550 high this is 550 - 10 - 13 = 527, so
    // three lines sit at 475, 501 and 527.
    const double bottom = stageHeight_ - BOTTOM_MARGIN - LINE_HEIGHT / 2;
    const auto count = static_cast<double>(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const double fromBottom = count - 1 - static_cast<double>(i);
        lines_[i].strip->setPosition(stageWidth_ / 2, bottom - fromBottom * LINE_HEIGHT);
    }
}

void CaptionOverlay::clear() {
    for (const Line& line : lines_) removeChild(*line.strip);
    lines_.clear();
}

std::shared_ptr<CaptionOverlay> CaptionOverlay::install(Stage& stage) {
    Installed& s = installedState();
    // An expired stage locks to null and never matches, so a new stage gets a new overlay.
    if (s.overlay && s.stage.lock().get() == &stage) return s.overlay;
    uninstall();
    s.overlay = std::make_shared<CaptionOverlay>(stage.stageWidth(), stage.stageHeight());
    s.stage = stage.weak_from_this();
    stage.addChild(s.overlay);
    // Held weakly so that the listener doesn't keep the overlay alive; a caption arriving after
    // its end is ignored.
    std::weak_ptr<CaptionOverlay> weak = s.overlay;
    s.listener =
        SoundEngine::addCaptionListener([weak](const std::string& caption, const std::string&) {
            if (auto overlay = weak.lock()) overlay->addCaption(caption);
        });
    SoundEngine::setCaptionsEnabled(GameSettings::captions());
    return s.overlay;
}

// Null while nothing is installed; the pointer doesn't own the overlay.
CaptionOverlay* CaptionOverlay::installed() {
    return installedState().overlay.get();
}

void CaptionOverlay::uninstall() {
    Installed& s = installedState();
    if (s.listener) SoundEngine::removeCaptionListener(s.listener);
    s.listener = 0;
    if (s.overlay) {
        if (Container* holder = s.overlay->parent()) holder->removeChild(*s.overlay);
    }
    s.overlay.reset();
    s.stage.reset();
}

}  // namespace tw
