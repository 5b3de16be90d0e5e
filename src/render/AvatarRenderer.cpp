/*
 * Chooses the frame and position of walking figures from the state of their model. Move events set
 * the directional frame when a step begins; render then slides the graphic while the step lasts
 * and settles it on its cell afterwards. The two share the work, so a render branch that only
 * slides leaves the frame chosen by the event showing. Characters and monsters replace parts of
 * this with their own states, tested in order of precedence.
 */
#include "render/AvatarRenderer.h"

#include <variant>

#include "platform/assets/Assets.h"
#include "platform/display/MovieClip.h"
#include "platform/tween/Tween.h"
#include "world/Character.h"
#include "world/Monsters.h"

namespace tw {

namespace {

// Each value is the first of four consecutive frames, so STANDING covers 1 to 4 and PUSHING 15 to
// 18. ACTION and BULL_MOVING can both be 5 because they belong to different clips.
constexpr int STANDING = 1;      // down, right, up, left
constexpr int ACTION = 5;        // characters
constexpr int WALKING = 9;       // characters
constexpr int PUSHING = 15;      // characters
constexpr int BULL_MOVING = 5;   // bull
constexpr int BULL_SLAMMED = 9;  // bull

// The frame of the first direction under way, tested right, down, left, up; 0 for none.
int directionalFrame(const Movable& m, int first) {
    if (m.movingr) return AvatarRenderer::facingFrame(first, RIGHT);
    if (m.movingd) return AvatarRenderer::facingFrame(first, DOWN);
    if (m.movingl) return AvatarRenderer::facingFrame(first, LEFT);
    if (m.movingu) return AvatarRenderer::facingFrame(first, UP);
    return 0;
}

bool isGlow(const Filter& f) {
    return std::holds_alternative<GlowFilter>(f);
}

}  // namespace

// ---- AvatarRenderer ----

int AvatarRenderer::facingFrame(int first, int facing) {
    // Adding 4 after the first modulo brings negative rotations into range: -1 becomes 3, which is
    // up, and gives first + 2.
    switch (((facing % 4) + 4) % 4) {
        case RIGHT:
            return first + 1;
        case DOWN:
            return first;
        case LEFT:
            return first + 3;
        default:
            return first + 2;
    }
}

Avatar* AvatarRenderer::avatar() const {
    return dynamic_cast<Avatar*>(prop());
}

int AvatarRenderer::facing() const {
    const Tile* t = tile();
    // Without a tile the figure faces down, the first frame of each set.
    return t ? t->facing() : DOWN;
}

int AvatarRenderer::walkingFrame() const {
    const Avatar* a = avatar();
    if (!a) return 0;
    return directionalFrame(*a, WALKING);
}

void AvatarRenderer::placeAtOnce() {
    // The tweens are stopped first, or a running slide would carry the graphic off its cell again.
    if (_displayObject) Tween::killTweensOf(*_displayObject);
    place();
}

void AvatarRenderer::handlePropMove(const InputData&) {
    const Avatar* a = avatar();
    if (!a) return;
    if (a->movingh && a->movingv) {
        // A diagonal pair of steps shows the sideways walk, even when it shows already.
        if (MovieClip* mc = clip(); mc && (a->movingr || a->movingl))
            mc->gotoAndStop(facingFrame(WALKING, a->movingr ? RIGHT : LEFT));
        return;
    }
    // Frames count from 1, so 0 can stand for no direction, and the current frame then stays.
    if (const int frame = walkingFrame()) showFrame(frame);
}

void AvatarRenderer::settle(int frame) {
    // While the last slide still runs, nothing changes, so the walking frame stays until a later
    // render finds the tween ended.
    if (isTweening()) return;
    place();
    showFrame(frame);
}

void AvatarRenderer::render(IView* view) {
    if (isMoving()) {
        slide();
    } else {
        settle(facingFrame(STANDING, facing()));
    }
    renderDebugInfo(view);
    drawOn(view);
}

// ---- CharacterRenderer ----

void CharacterRenderer::init(Prop* prop, Kernel* kernel) {
    AvatarRenderer::init(prop, kernel);
    listenTo("onPerfomedAction", &CharacterRenderer::handleCharacterActionPerformed);
}

void CharacterRenderer::handlePropMove(const InputData& data) {
    const auto* c = dynamic_cast<const Character*>(prop());
    // A move event during an action must not replace the action's frame.
    if (!c || c->performingAction) return;
    if (c->isPushing) {
        if (const int frame = directionalFrame(*c, PUSHING)) showFrame(frame);
        // Returns even when no direction is under way, so a pushing character does not fall back
        // to the walking frames.
        return;
    }
    AvatarRenderer::handlePropMove(data);
}

// Sets the frame once; render keeps it by taking the sliding branch while performingAction holds,
// instead of settling to a standing frame.
void CharacterRenderer::handleCharacterActionPerformed(const InputData&) {
    showFrame(facingFrame(ACTION, facing()));
}

void CharacterRenderer::render(IView* view) {
    const auto* c = dynamic_cast<const Character*>(prop());
    // Arriving and leaving are tested before movement, so their single frames win even if a step
    // is under way.
    if (c && c->isStarting) {
        place();
        showFrame(ARRIVING_FRAME);
    } else if (c && c->isEnding) {
        place();
        showFrame(LEAVING_FRAME);
    } else if (isMoving() || (c && c->performingAction)) {
        slide();
    } else {
        settle(facingFrame(STANDING, facing()));
    }
    renderDebugInfo(view);
    drawOn(view);
}

// Null when the graphic is not a container, so callers must check the result.
MovieClip* CharacterRenderer::mark() const {
    const auto* container = dynamic_cast<const Container*>(_displayObject.get());
    return container ? container->getChild<MovieClip>(MARK).get() : nullptr;
}

void CharacterRenderer::showExclamation() {
    // Frame 1 is the mark's idle state. Starting only from there keeps repeated calls from
    // restarting an animation that is already playing.
    if (MovieClip* m = mark(); m && m->currentFrame() == 1) m->gotoAndPlay(2);
}

void CharacterRenderer::hideExclamation() {
    if (MovieClip* m = mark(); m && m->currentFrame() != 1) m->gotoAndStop(1);
}

void CharacterRenderer::showSelect() {
    if (!_displayObject) return;
    GlowFilter glow;
    glow.color = 0xFFFFFF;
    glow.alpha = 1;
    glow.blurX = glow.blurY = 5;
    glow.strength = 10;
    _displayObject->setFilters({glow});
    TweenProps fade;
    fade.glowAlpha = 0;
    TweenOptions options;
    options.delayMs = 1000;
    // The callback holds the graphic weakly, so it does not keep it alive and does nothing once it
    // is gone.
    std::weak_ptr<DisplayObject> graphic = _displayObject;
    options.onComplete = [graphic] {
        auto g = graphic.lock();
        if (!g) return;
        FilterList filters = g->filters();
        // Only glows are removed when the fade ends; other filters on the graphic stay.
        std::erase_if(filters, isGlow);
        g->setFilters(std::move(filters));
    };
    Tween::to(_displayObject, 1000, fade, std::move(options));
}

void CharacterRenderer::removeSelect() {
    if (!_displayObject) return;
    Tween::killTweensOf(*_displayObject);
    _displayObject->setFilters({});
}

bool CharacterRenderer::contains(double x, double y, bool shapeFlag) const {
    if (const MovieClip* m = mark(); m && m->hitTestPoint(x, y, shapeFlag)) return false;
    return AvatarRenderer::contains(x, y, shapeFlag);
}

// ---- Monsters ----

int MonsterRenderer::movingFrame() const {
    // Unless a kind overrides this, a monster slides in its standing frames.
    return STANDING;
}

int MonsterRenderer::restingFrame() const {
    return facingFrame(STANDING, facing());
}

// Does not use the base walking frames, which start at 9: in the bull's clip those show it
// slammed. A bull stepping left shows 5 + 3 = 8.
void MonsterRenderer::handlePropMove(const InputData&) {
    if (const Avatar* a = avatar()) {
        if (const int frame = directionalFrame(*a, movingFrame())) showFrame(frame);
    }
}

void MonsterRenderer::render(IView* view) {
    const auto* monster = dynamic_cast<const Monster*>(prop());
    // Movement is tested first, so a monster stunned in mid-step shows its stunned frame only once
    // it no longer counts as moving.
    if (isMoving()) {
        slide();
    } else if (monster && monster->isStunned) {
        placeAtOnce();
        showFrame(stunnedFrame());
    } else if (snapsOntoItsCell()) {
        placeAtOnce();
        showFrame(restingFrame());
    } else {
        settle(restingFrame());
    }
    renderDebugInfo(view);
    drawOn(view);
}

PatrolMonsterRenderer::PatrolMonsterRenderer()
    : PatrolMonsterRenderer(Assets::create("PatrolMonsterGraphic")) {}

PatrolMonsterRenderer::PatrolMonsterRenderer(std::shared_ptr<DisplayObject> graphic)
    : MonsterRenderer(std::move(graphic)) {}

BullMonsterRenderer::BullMonsterRenderer()
    : BullMonsterRenderer(Assets::create("BullMonsterGraphic")) {}

BullMonsterRenderer::BullMonsterRenderer(std::shared_ptr<DisplayObject> graphic)
    : MonsterRenderer(std::move(graphic)) {}

int BullMonsterRenderer::movingFrame() const {
    return BULL_MOVING;
}

int BullMonsterRenderer::restingFrame() const {
    const auto* bull = dynamic_cast<const BullMonster*>(prop());
    // Both sets have four facings: a slammed bull facing up shows 9 + 2 = 11, a standing one 3.
    return facingFrame(bull && bull->isSlammed ? BULL_SLAMMED : STANDING, facing());
}

int ChaseMonsterRenderer::restingFrame() const {
    const auto* monster = dynamic_cast<const ChaseMonster*>(prop());
    // Sleep has one frame for all facings, so the direction matters only when awake.
    return monster && monster->isSleeping() ? ASLEEP_FRAME : facingFrame(STANDING, facing());
}

}  // namespace tw
