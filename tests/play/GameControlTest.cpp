// How a level play turns keys, clicks and focus loss into steps, actions, character
// switches and pauses, and how it starts: the starting character, the monster panel.
#include "PlayFixture.h"
#include "debug/Debug.h"
#include "debug/DebugConsole.h"
#include "debug/DebugTracker.h"
#include "render/AvatarRenderer.h"
#include "render/DisplayObjectCameraView.h"
#include "render/DisplayObjectRenderer.h"

namespace tw::test {
namespace {

// Adds key and grid helpers to PlayFixture. Keys go in as stage events and the play reads them
// during frames, so a test presses, runs a frame and then checks.
class GameControl : public PlayFixture {
  protected:
    // Frames up to play time ms.
    void to(std::uint64_t ms) { play->runTo(ms); }
    // The result is dereferenced unchecked, so the name must be one that keyCodeOf knows.
    void keyDown(const char* key) { play->stage().keyDown(*HeadlessPlay::keyCodeOf(key)); }
    void keyUp(const char* key) { play->stage().keyUp(*HeadlessPlay::keyCodeOf(key)); }
    // One frame with the keys pressed in it, released before the next.
    void pressTogether(std::initializer_list<const char*> keys) {
        // All the keys go down before the one frame, so the play meets them together; that is how
        // a test shows which key wins.
        for (auto key : keys) keyDown(key);
        play->frame();
        for (auto key : keys) keyUp(key);
    }
    // Stage point at the centre of a grid cell.
    static Point cellCentre(int column, int row) {
        // Cells are 30 units square and counted from 0; the 15 moves the point from a cell's
        // corner to its middle, so column 6 gives VIEW_X + 195.
        return {Game::VIEW_X + column * 30 + 15, Game::VIEW_Y + row * 30 + 15};
    }
};

TEST_F(GameControl, ACharacterKeyForAMissingOrLockedCharacterEndsTheFrameBeforeTheAction) {
    start({{"dog", 1, 1, "start"}, {"girlKid", 6, 6, std::nullopt, {{"isLocked", true}}}});
    to(ARRIVED_MS);
    pressTogether({"2", "space"});  // no big kid
    // The space pressed in the same frame is lost: a character key that cannot be obeyed ends that
    // frame's input before the action is reached.
    EXPECT_FALSE(character("dog")->performingAction);
    pressTogether({"3", "space"});  // the girl is locked
    EXPECT_FALSE(character("dog")->performingAction);
    EXPECT_EQ(game().selectedCharacter(), character("dog"));
    // Space alone works, so it was the character key that held it back. The single bark counted
    // below also confirms that the two earlier frames made no sound.
    pressTogether({"space"});
    EXPECT_TRUE(character("dog")->performingAction);
    EXPECT_EQ(timesPlayed("DogBarkSnd"), 1);
}

TEST_F(GameControl, ACharacterKeySwitchesToThatCharacterAndTellsTheHud) {
    start({{"dog", 1, 1, "start"}, {"girlKid", 6, 6}});
    to(ARRIVED_MS);
    pressTogether({"3"});
    EXPECT_EQ(game().selectedCharacter(), character("girlKid"));
    EXPECT_EQ(hudClip("girlKid")->currentFrame(), Hud::BUTTON_SELECTED);
    EXPECT_EQ(hudClip("dog")->currentFrame(), Hud::BUTTON_SELECTABLE);
    EXPECT_EQ(timesPlayed("PanelOpenSnd"), 1);
    // Selecting the selected one again changes nothing.
    pressTogether({"3"});
    EXPECT_EQ(timesPlayed("PanelOpenSnd"), 1);
}

TEST_F(GameControl, AClickOnACharacterSelectsIt) {
    start({{"dog", 1, 1, "start"},
           {"girlKid", 6, 6},
           {"bigKid", 9, 6, std::nullopt, {{"isLocked", true}}}});
    to(ARRIVED_MS);
    // The locked character is tried first, while the dog is selected, so a wrong switch would
    // show.
    const Point locked = cellCentre(9, 6);
    play->stage().pointerMove(locked.x, locked.y);
    play->stage().pointerDown(locked.x, locked.y);
    // The button is held over a frame, as the play looks for the click while a frame runs.
    play->frame();
    play->stage().pointerUp(locked.x, locked.y);
    EXPECT_EQ(game().selectedCharacter(), character("dog"));

    const Point girl = cellCentre(6, 6);
    play->stage().pointerMove(girl.x, girl.y);
    play->stage().pointerDown(girl.x, girl.y);
    play->frame();
    play->stage().pointerUp(girl.x, girl.y);
    EXPECT_EQ(game().selectedCharacter(), character("girlKid"));
    EXPECT_EQ(hudClip("girlKid")->currentFrame(), Hud::BUTTON_SELECTED);
}

TEST_F(GameControl, OfTwoCharactersUnderThePointerTheOneLaterInTheRendererListIsChosen) {
    start({{"dog", 6, 6, "start"}, {"girlKid", 6, 6}});
    // Both characters stand on the same cell, so only the order of the list can decide between
    // them.
    to(ARRIVED_MS + 200);  // a restack has ordered the renderer list
    RenderManager* renders = game().kernel()->renderManager();
    Character* dog = character("dog");
    Character* girl = character("girlKid");
    // Which of the two comes later is looked up rather than assumed, so the test holds for either
    // order.
    const bool dogLater =
        renders->getRendererIndex(dog->renderer()) > renders->getRendererIndex(girl->renderer());
    Character* later = dogLater ? dog : girl;
    // Selects the character that should lose, so the click has to change the selection. If the dog
    // is later, "3" picks the girl first.
    pressTogether({dogLater ? "3" : "1"});
    // Without this the last check could pass with the click doing nothing.
    ASSERT_NE(game().selectedCharacter(), later);

    const Point cell = cellCentre(6, 6);
    play->stage().pointerMove(cell.x, cell.y);
    play->stage().pointerDown(cell.x, cell.y);
    play->frame();
    play->stage().pointerUp(cell.x, cell.y);
    EXPECT_EQ(game().selectedCharacter(), later);
}

TEST_F(GameControl, TheHudButtonOfALockedCharacterShowsUnavailableAndIgnoresClicks) {
    start({{"dog", 1, 1, "start"}, {"bigKid", 9, 6, std::nullopt, {{"isLocked", true}}}});
    to(ARRIVED_MS);
    EXPECT_EQ(hudClip("bigKid")->currentFrame(), Hud::BUTTON_UNAVAILABLE);
    // The nerd is not in this level at all; a missing character's button looks the same as a
    // locked one's.
    EXPECT_EQ(hudClip("nerdKid")->currentFrame(), Hud::BUTTON_UNAVAILABLE);
    // The button is found by its bounds on the stage, so the test does not depend on the HUD's
    // layout.
    const Rect box = hudClip("bigKid")->stageBounds();
    play->stage().pointerMove(box.x + box.width / 2, box.y + box.height / 2);
    play->stage().pointerDown(box.x + box.width / 2, box.y + box.height / 2);
    play->stage().pointerUp(box.x + box.width / 2, box.y + box.height / 2);
    play->frame();
    EXPECT_EQ(game().selectedCharacter(), character("dog"));
    EXPECT_EQ(hudClip("bigKid")->currentFrame(), Hud::BUTTON_UNAVAILABLE);
    // A refused click is silent too.
    EXPECT_EQ(timesPlayed("ButtonSnd"), 0);
}

TEST_F(GameControl, AHudCharacterButtonSelectsThatCharacter) {
    start({{"dog", 1, 1, "start"}, {"heavyKid", 9, 6}});
    to(ARRIVED_MS);
    const Rect box = hudClip("heavyKid")->stageBounds();
    play->stage().pointerMove(box.x + box.width / 2, box.y + box.height / 2);
    play->stage().pointerDown(box.x + box.width / 2, box.y + box.height / 2);
    play->stage().pointerUp(box.x + box.width / 2, box.y + box.height / 2);
    // No frame has run since the click: the button acts on the pointer events themselves, unlike a
    // click on a character in the level.
    EXPECT_EQ(game().selectedCharacter(), character("heavyKid"));
    EXPECT_EQ(hudClip("heavyKid")->currentFrame(), Hud::BUTTON_SELECTED);
    EXPECT_EQ(timesPlayed("ButtonSnd"), 1);
}

TEST_F(GameControl, PauseKeyStopsModelTimeButStepsStillLandOnTheGrid) {
    start({{"dog", 1, 1, "start"}});
    to(ARRIVED_MS);
    pressTogether({"p"});
    // The pause has to reach the game, the kernel and the menu alike.
    EXPECT_TRUE(game().paused());
    EXPECT_TRUE(game().kernel()->paused());
    EXPECT_TRUE(hud().isPauseMenuVisible());

    keyDown("right");
    play->frame();
    // A step is still taken while paused, and it lands on a whole cell, from 1 to 2.
    EXPECT_EQ(character("dog")->x(), 2);
    // The axis lock does not run down while paused: no second step.
    to(play->timeMs() + 600);
    EXPECT_EQ(character("dog")->x(), 2);
    keyUp("right");

    // The same key ends the pause.
    pressTogether({"p"});
    EXPECT_FALSE(game().paused());
    EXPECT_FALSE(hud().isPauseMenuVisible());
}

TEST_F(GameControl, LosingTheFocusShowsThePauseMenu) {
    start({{"dog", 1, 1, "start"}});
    to(ARRIVED_MS);
    play->stage().deactivate();
    // No frame is needed; the loss of focus pauses the play at once.
    EXPECT_TRUE(game().paused());
    EXPECT_TRUE(hud().isPauseMenuVisible());
}

TEST_F(GameControl, TheResetKeyAsksForARestart) {
    start({{"dog", 1, 1, "start"}});
    to(500);
    pressTogether({"r"});
    // The play only announces the reset, once and with no other event; starting again is left to
    // the listener.
    EXPECT_EQ(events, std::vector<std::string>{"gameEvent_reset"});
    // The input has already been shut down when the restart is asked for.
    EXPECT_FALSE(GameInput::initialized());
}

TEST_F(GameControl, TheFirstCharacterIsChosenWhenNoneIsNamedStart) {
    // Neither tile is named "start". The girl comes first in the level, so she is chosen, although
    // the dog has the lower number key.
    start({{"girlKid", 6, 6}, {"dog", 1, 1}});
    EXPECT_EQ(game().selectedCharacter(), character("girlKid"));
    bool warned = false;
    for (const auto& line : play->logLines()) {
        // Both texts must stand in the same log line.
        warned = warned || (line.find("WARNING:") != std::string::npos &&
                            line.find("No starting character specified. Choosing one for you.") !=
                                std::string::npos);
    }
    EXPECT_TRUE(warned);
    EXPECT_EQ(hudClip("girlKid")->currentFrame(), Hud::BUTTON_SELECTED);
}

TEST_F(GameControl, ALevelWithoutCharactersIsNotPlayed) {
    // Built by hand, so that the test can check the result of a start that fails.
    play = std::make_unique<HeadlessPlay>(20);
    EXPECT_FALSE(play->startBytes(levelBytes({{"wall", 1, 1}}), HeadlessPlay::seasonedPlayer()));
    EXPECT_EQ(play->error(), "Level does not contain any characters to play.");
    // A refused level leaves nothing behind: no initialised game, no HUD and no input.
    EXPECT_FALSE(play->game().initialised());
    EXPECT_EQ(play->game().hud(), nullptr);
    EXPECT_FALSE(GameInput::initialized());
}

TEST_F(GameControl, AnEditorLevelThatDoesNotRestoreIsNotPlayedHalfBuilt) {
    play = std::make_unique<HeadlessPlay>(20);
    // The dog alone would be playable, but one unknown class name is enough to refuse the whole
    // level.
    EXPECT_FALSE(play->startBytes(levelBytes({{"dog", 1, 1}, {"noSuchThing", 2, 2}}),
                                  HeadlessPlay::seasonedPlayer(), true));
    // Only part of the text is matched, so the message may carry more detail.
    EXPECT_NE(play->error().find("Failed to initialize level."), std::string::npos);
    EXPECT_FALSE(play->game().initialised());
    EXPECT_EQ(play->game().hud(), nullptr);
}

TEST_F(GameControl, AMissingBuiltInLevelIsNotPlayed) {
    play = std::make_unique<HeadlessPlay>(20);
    // No level has this index, and the error names it.
    EXPECT_FALSE(play->startBuiltIn(39, HeadlessPlay::seasonedPlayer()));
    EXPECT_EQ(play->error(), "Failed to retrieve level from level index: 39");
}

// The genie stands before the patrol monster here; the introduction test relies on that order.
std::vector<TileRecord> twoMonsterLevel() {
    return {{"dog", 1, 1, "start"},
            {"genieMonster", 12, 12},
            {"patrolMonster", 10, 10},
            {"collectible", 3, 3}};
}

TEST_F(GameControl, TheFirstUnseenMonsterIsIntroducedBeforePlayStarts) {
    // The second list names the monsters the player has not seen. It has the patrol monster first,
    // yet the genie is shown, so the order of that list does not decide.
    start(twoMonsterLevel(), playerWithout({}, {"patrolMonster", "genieMonster"}));
    EXPECT_TRUE(hud().isMonsterPanelVisible());
    EXPECT_EQ(hudClip("monster_mc")->currentFrameLabel(), "genieMonster");
    EXPECT_TRUE(play->player().seenMonster("genieMonster"));
    // Only the monster on the panel is marked as seen; the other stays unseen.
    EXPECT_FALSE(play->player().seenMonster("patrolMonster"));
    EXPECT_TRUE(game().paused());
    // The dog's start waits until the panel is gone.
    EXPECT_FALSE(character("dog")->isStarting);

    to(400);
    // This press is used up by closing the panel: play starts, but the dog does not bark.
    pressTogether({"space"});
    EXPECT_FALSE(hud().isMonsterPanelVisible());
    EXPECT_FALSE(game().paused());
    EXPECT_TRUE(character("dog")->isStarting);
    EXPECT_FALSE(character("dog")->performingAction);
}

TEST_F(GameControl, OpeningThePauseMenuOverTheMonsterPanelStartsPlay) {
    start(twoMonsterLevel(), playerWithout({}, {"genieMonster"}));
    ASSERT_TRUE(hud().isMonsterPanelVisible());
    // The two are never shown together: the pause menu takes the panel's place, and the start that
    // the panel held back goes ahead.
    hud().showPauseMenu();
    EXPECT_FALSE(hud().isMonsterPanelVisible());
    EXPECT_TRUE(character("dog")->isStarting);
}

TEST_F(GameControl, AnEditorTestPlayNeverIntroducesMonsters) {
    play = std::make_unique<HeadlessPlay>(20);
    // The final true makes this an editor test play. With the same unseen monsters as above, it
    // shows no panel, does not pause and leaves the player's record alone.
    ASSERT_TRUE(play->startBytes(levelBytes(twoMonsterLevel()),
                                 playerWithout({}, {"patrolMonster", "genieMonster"}), true));
    EXPECT_FALSE(play->game().hud()->isMonsterPanelVisible());
    EXPECT_FALSE(play->player().seenMonster("genieMonster"));
    EXPECT_FALSE(play->game().paused());
    EXPECT_NE(play->game().hud()->getChildByName(Hud::BACK_TO_EDITOR_NAME), nullptr);
}

TEST_F(GameControl, TheSelectionGlowAppearsTwoSecondsAfterTheStart) {
    start({{"dog", 1, 1, "start"}});
    // The glow is a filter on the renderer's display object, so the test has to reach through to
    // that object.
    auto* renderer = dynamic_cast<CharacterRenderer*>(character("dog")->renderer());
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->displayObject(), nullptr);
    // The two checks lie 20 ms on either side of the two-second mark.
    to(1980);
    EXPECT_TRUE(renderer->displayObject()->filters().empty());
    to(2020);
    EXPECT_FALSE(renderer->displayObject()->filters().empty());
}

TEST_F(GameControl, DeveloperHooksComeAndGoWithThePlay) {
    play = std::make_unique<HeadlessPlay>(20);
    // Set up before the level starts, because starting the play is what registers its watches and
    // the "td" command.
    DebugTools::init(play->stage(), true);
    ASSERT_TRUE(
        play->startBytes(levelBytes({{"dog", 1, 1, "start"}}), HeadlessPlay::seasonedPlayer()));
    std::vector<std::string> watched;
    for (const auto& entry : DebugTools::tracker().entries()) watched.push_back(entry.name);
    for (const char* name :
         {"total", "totalRenderers", "totalOutputs", "totalInputs", "updateTime", "renderTime"}) {
        EXPECT_NE(std::find(watched.begin(), watched.end(), name), watched.end()) << name;
    }
    ASSERT_TRUE(DebugTools::console().hasCommand("td"));
    // The command is a toggle: the first call turns the debug drawing on and the second turns it
    // off.
    DebugTools::console().executeCommand("td", {});
    EXPECT_TRUE(play->game().view()->showBounds);
    EXPECT_TRUE(DisplayObjectRenderer::showDebugInfo);
    DebugTools::console().executeCommand("td", {});
    EXPECT_FALSE(play->game().view()->showBounds);

    // While the console is open the play hears no keys.
    play->runTo(ARRIVED_MS);
    DebugTools::console().open();
    play->stage().keyDown(*HeadlessPlay::keyCodeOf("right"));
    play->frame();
    EXPECT_EQ(character("dog")->x(), 1);
    DebugTools::console().close();
    // The key was never released, so the first frame after the console closes takes the step from
    // 1 to 2 without a new press.
    play->frame();
    EXPECT_EQ(character("dog")->x(), 2);

    // Destroying the game must withdraw its command and watches, since the tools live on after it.
    play->game().destroy();
    EXPECT_FALSE(DebugTools::console().hasCommand("td"));
    for (const auto& entry : DebugTools::tracker().entries()) EXPECT_NE(entry.name, "total");
    play.reset();
    // The tools are shared by the whole process, so they are reset here to keep them out of later
    // tests.
    DebugTools::reset();
}

}  // namespace
}  // namespace tw::test
