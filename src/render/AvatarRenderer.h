// Renderers of the things that walk: the five characters and the walking monsters. They
// slide between cells like a push block and pick their frame from the way the model faces
// and from what it is doing. The character renderer also plays the exclamation mark inside
// the character's graphic and shows the short white glow of the selected character.
//
// Frames are numbered from 1. Facing (rotation modulo 4): 0 right, 1 down, 2 left, 3 up.
#pragma once

#include <memory>

#include "render/TileRenderer.h"
#include "world/RendererFactory.h"

namespace tw {

class Avatar;

class AvatarRenderer : public MovableRenderer {
  public:
    using MovableRenderer::MovableRenderer;

    void handlePropMove(const InputData& data) override;
    void render(IView* view) override;

    // Frames of a clip with four facings in the order down, right, up, left from `first`.
    static int facingFrame(int first, int facing);

  protected:
    Avatar* avatar() const;
    int facing() const;
    // The walking frame of the base rule, or 0 with no move under way.
    int walkingFrame() const;
    // Puts the graphic on its cell, stopping a slide that runs.
    void placeAtOnce();
    // Once the last slide has ended: on its cell, showing the frame.
    void settle(int frame);
};

class CharacterRenderer : public AvatarRenderer, public ICharacterMarks {
  public:
    static constexpr int ARRIVING_FRAME = 13;
    static constexpr int LEAVING_FRAME = 14;
    static constexpr const char* MARK = "mark_mc";

    using AvatarRenderer::AvatarRenderer;

    void init(Prop* prop, Kernel* kernel) override;
    void handlePropMove(const InputData& data) override;
    void render(IView* view) override;
    void handleCharacterActionPerformed(const InputData& data);

    void showExclamation() override;
    void hideExclamation() override;
    // A white glow that fades out after a second.
    void showSelect();
    // Stops every tween of the graphic (the slide too) and removes all filters.
    void removeSelect();

    // Never true on a shown exclamation mark.
    bool contains(double x, double y, bool shapeFlag = false) const override;

  private:
    MovieClip* mark() const;
};

// What every walking monster shows: its moving frames while a step slides, the stunned frame
// placed at once on its cell, and at rest the frame of its kind.
class MonsterRenderer : public AvatarRenderer {
  public:
    using AvatarRenderer::AvatarRenderer;

    void handlePropMove(const InputData& data) override;
    void render(IView* view) override;

  protected:
    // The first of the four facings shown while a step is under way.
    virtual int movingFrame() const;
    virtual int stunnedFrame() const = 0;
    // At rest: standing the way it faces, unless the kind says otherwise.
    virtual int restingFrame() const;
    // At rest a monster lets its last slide end, unless it snaps onto its cell.
    virtual bool snapsOntoItsCell() const { return false; }
};

class PatrolMonsterRenderer : public MonsterRenderer {
  public:
    static constexpr int STUNNED_FRAME = 5;

    PatrolMonsterRenderer();
    explicit PatrolMonsterRenderer(std::shared_ptr<DisplayObject> graphic);

  protected:
    int stunnedFrame() const override { return STUNNED_FRAME; }
    // The patroller jumps from cell to cell.
    bool snapsOntoItsCell() const override { return true; }
};

class BullMonsterRenderer : public MonsterRenderer {
  public:
    static constexpr int STUNNED_FRAME = 13;

    BullMonsterRenderer();
    explicit BullMonsterRenderer(std::shared_ptr<DisplayObject> graphic);

  protected:
    int movingFrame() const override;
    int stunnedFrame() const override { return STUNNED_FRAME; }
    // Slammed into a wall, or standing.
    int restingFrame() const override;
};

// The genie and the ghost.
class ChaseMonsterRenderer : public MonsterRenderer {
  public:
    static constexpr int ASLEEP_FRAME = 5;
    static constexpr int STUNNED_FRAME = 6;

    using MonsterRenderer::MonsterRenderer;

  protected:
    int stunnedFrame() const override { return STUNNED_FRAME; }
    // Asleep while it chases no one, or standing.
    int restingFrame() const override;
};

}  // namespace tw
