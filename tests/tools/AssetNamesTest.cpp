// Every asset name the game asks for, created through the asset library: graphics with their
// frame counts, frame labels and named children, and every sound and music by name. The
// lists are the game's own (renderers, HUD, dialogs, screens, sound calls), written out here
// rather than read from the manifest, so a manifest that loses a name fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/Bundle.h"
#include "level/ConfigDocuments.h"
#include "level/LevelBinary.h"
#include "level/Zlib.h"
#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Button.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"
#include "platform/sound/SdlSoundPlayer.h"
#include "platform/sound/SoundLibrary.h"
#include "render/TileRenderer.h"
#include "world/Levels.h"

namespace tw {
namespace {

const std::vector<std::string> CHARACTERS = {"dog", "bigKid", "girlKid", "heavyKid", "nerdKid"};
// The classnames the level play can introduce with the monster panel: those of classname
// "monster" that draw themselves.
const std::vector<std::string> MONSTERS = {"patrolMonster", "genieMonster", "ghostMonster",
                                           "bullMonster"};
constexpr int COLLECTIBLE_FRAMES = 12;  // a collectible's frame is drawn from 1 to 12

class AssetNames : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Assets::reset();
        const std::string root = Assets::findAssetRoot();
        ASSERT_FALSE(root.empty());
        ASSERT_TRUE(Assets::loadFrom(root + "/graphics"));
    }
};

std::shared_ptr<MovieClip> clipOf(const std::string& name) {
    return Assets::createAs<MovieClip>(name);
}

bool hasLabel(const MovieClip& clip, const std::string& label) {
    for (const auto& [l, frame] : clip.labels()) {
        if (l == label) return true;
    }
    return false;
}

// The child of that name while the clip stands on `frame`.
std::shared_ptr<DisplayObject> childOn(MovieClip& clip, int frame, const std::string& name) {
    clip.gotoAndStop(frame);
    return clip.getChildByName(name);
}

bool clickable(const std::shared_ptr<DisplayObject>& object) {
    auto interactive = std::dynamic_pointer_cast<InteractiveObject>(object);
    return interactive && interactive->mouseEnabled();
}

// ---- Tile, character and monster graphics --------------------------------------------------

struct ClipNeed {
    const char* name;
    int frames;
    // Frames that may draw nothing when first shown (a character arriving fades in from
    // nothing); every other frame up to `frames` must draw something.
    std::set<int> mayStartEmpty = {};
};

void PrintTo(const ClipNeed& need, std::ostream* os) {
    *os << need.name;
}

class GraphicFrames : public AssetNames, public ::testing::WithParamInterface<ClipNeed> {};

TEST_P(GraphicFrames, ExistsWithEveryFrameItNeedsAndEachFrameDraws) {
    const ClipNeed& need = GetParam();
    auto clip = clipOf(need.name);
    ASSERT_TRUE(clip) << need.name << " is not a clip of the asset library";
    ASSERT_GE(clip->totalFrames(), need.frames) << need.name;
    for (int frame = 1; frame <= need.frames; ++frame) {
        clip->gotoAndStop(frame);
        EXPECT_EQ(clip->currentFrame(), frame);
        if (!need.mayStartEmpty.count(frame)) {
            EXPECT_FALSE(clip->bounds().isEmpty())
                << need.name << " draws nothing on frame " << frame;
        }
    }
}

const std::set<int> ARRIVE_LEAVE = {13, 14};

INSTANTIATE_TEST_SUITE_P(
    TheGame, GraphicFrames,
    ::testing::Values(
        // tiles: frames chosen from the model's state
        ClipNeed{"HoleGraphic", 7}, ClipNeed{"FloorSpikesGraphic", 2},
        ClipNeed{"PressurePlateGraphic", 2}, ClipNeed{"BrokenWireGraphic", 2},
        ClipNeed{"DoorGraphic", 4}, ClipNeed{"WireGraphic", 11}, ClipNeed{"SoundAlarmGraphic", 2},
        ClipNeed{"LockedDoorGraphic", 2}, ClipNeed{"SoundTriggerGraphic", 2},
        ClipNeed{"PowerSourceGraphic", 1}, ClipNeed{"WallGraphic", 1}, ClipNeed{"BarsGraphic", 1},
        ClipNeed{"SpikesGraphic", 1}, ClipNeed{"TunnelGraphic", 1}, ClipNeed{"KeyGraphic", 1},
        ClipNeed{"CollectibleGraphic", COLLECTIBLE_FRAMES}, ClipNeed{"PushBlockGraphic", 3},
        ClipNeed{"MonsterWallGraphic", 3}, ClipNeed{"TutorialGraphic", 1},
        ClipNeed{"TileBitmap", 1},
        // characters: standing, action, walking, arriving, leaving, pushing
        ClipNeed{"BigGraphic", 18, ARRIVE_LEAVE}, ClipNeed{"DogGraphic", 18, ARRIVE_LEAVE},
        ClipNeed{"GirlGraphic", 18, ARRIVE_LEAVE}, ClipNeed{"HeavyGraphic", 18, ARRIVE_LEAVE},
        ClipNeed{"NerdGraphic", 18, ARRIVE_LEAVE},
        // monsters: four facings and their states
        ClipNeed{"PatrolMonsterGraphic", 5}, ClipNeed{"GenieMonsterGraphic", 6},
        ClipNeed{"GhostMonsterGraphic", 6}, ClipNeed{"BullMonsterGraphic", 13},
        // the shell's transition cover
        ClipNeed{"BlackGraphic", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A wall picks its look by label from the eight cells around it: every one of the 256
// neighbourhoods must find a frame that draws.
TEST_F(AssetNames, EveryNeighbourhoodOfAWallHasItsLook) {
    auto clip = clipOf("WallGraphic");
    ASSERT_TRUE(clip);
    for (int bits = 0; bits < 256; ++bits) {
        WallRenderer::Neighbours n;
        n.left = bits & 1, n.right = bits & 2, n.up = bits & 4, n.down = bits & 8;
        n.upLeft = bits & 16, n.upRight = bits & 32, n.downLeft = bits & 64;
        n.downRight = bits & 128;
        const std::string label = WallRenderer::frameLabel(n);
        ASSERT_TRUE(hasLabel(*clip, label)) << label << " for neighbours " << bits;
        clip->gotoAndStop(label);
        EXPECT_EQ(clip->currentFrameLabel(), label);
        EXPECT_FALSE(clip->bounds().isEmpty()) << label;
    }
    // The lone wall is the first frame: what the editor's palette and a new wall show.
    clip->gotoAndStop(1);
    EXPECT_EQ(clip->currentFrameLabel(), WallRenderer::frameLabel({}));
}

TEST_F(AssetNames, TheFloorImageIsABitmapOfOneCell) {
    auto bitmap = Assets::createBitmapData("TileBitmap");
    ASSERT_TRUE(bitmap);
    // It repeats under every cell, so it must at least fill one.
    EXPECT_GE(bitmap->width(), 30);
    EXPECT_GE(bitmap->height(), 30);
}

class CharacterMark : public AssetNames, public ::testing::WithParamInterface<const char*> {};

TEST_P(CharacterMark, MarkIsOnEveryFrameEmptyFirstThenShows) {
    auto clip = clipOf(GetParam());
    ASSERT_TRUE(clip);
    std::shared_ptr<DisplayObject> first;
    for (int frame = 1; frame <= 18; ++frame) {
        auto mark = std::dynamic_pointer_cast<MovieClip>(childOn(*clip, frame, "mark_mc"));
        ASSERT_TRUE(mark) << GetParam() << " has no clip mark_mc on frame " << frame;
        // One instance across the frames, so a showing mark survives a change of pose.
        if (first) EXPECT_EQ(mark, first) << "mark_mc is made anew on frame " << frame;
        first = mark;
    }
    auto mark = std::dynamic_pointer_cast<MovieClip>(first);
    ASSERT_GE(mark->totalFrames(), 2);
    mark->gotoAndStop(1);
    EXPECT_TRUE(mark->bounds().isEmpty()) << "the mark's first frame must show nothing";
    for (int frame = 2; frame <= mark->totalFrames(); ++frame) {
        mark->gotoAndStop(frame);
        EXPECT_FALSE(mark->bounds().isEmpty()) << "the mark shows nothing on frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(TheGame, CharacterMark,
                         ::testing::Values("BigGraphic", "DogGraphic", "GirlGraphic",
                                           "HeavyGraphic", "NerdGraphic"));

TEST_F(AssetNames, EveryEffectTheConfigurationNamesPlaysOnceFromFrameOne) {
    pugi::xml_document doc;
    std::string error;
    ASSERT_TRUE(loadConfigDocument(GAME_CONFIG, doc, &error)) << error;
    std::set<std::string> effects;
    for (const auto& node : doc.select_nodes("//utfString[@name='graphicClass']")) {
        effects.insert(node.node().text().as_string());
    }
    // The alarm's and the girl's sound wave, and one per death effect.
    ASSERT_GE(effects.size(), 7u);
    for (const auto& name : effects) {
        SCOPED_TRACE(name);
        auto clip = clipOf(name);
        ASSERT_TRUE(clip);
        // The effect renderer waits for the last frame, so there must be more than one,
        // and the clip must run by itself.
        EXPECT_GE(clip->totalFrames(), 2);
        EXPECT_TRUE(clip->isPlaying());
        EXPECT_EQ(clip->currentFrame(), 1);
    }
}

TEST_F(AssetNames, EveryPictureFrameTheBuiltInLevelsUseExists) {
    auto tutorial = clipOf("TutorialGraphic");
    auto collectible = clipOf("CollectibleGraphic");
    ASSERT_TRUE(tutorial && collectible);
    int levels = 0, tutorials = 0;
    for (int index = 0; index < Levels::LEVEL_COUNT; ++index) {
        ByteBufferPtr packed = Levels::getLevel(index);
        if (!packed) continue;  // a level still being written
        auto raw = zlibUncompress(packed->bytes());
        ASSERT_TRUE(raw) << "level " << index;
        ByteBuffer in(std::move(*raw));
        ++levels;
        for (const auto& record : LevelBinary::read(in)) {
            const auto classname = record->getUtfString("classname").value_or("");
            if (classname != "tutorial" && classname != "collectible") continue;
            if (!record->hash().count("frame")) continue;
            const int frame = record->getInt("frame");
            auto& clip = classname == "tutorial" ? *tutorial : *collectible;
            EXPECT_GE(frame, 1) << classname << " in level " << index;
            EXPECT_LE(frame, clip.totalFrames()) << classname << " in level " << index;
            if (classname == "tutorial") ++tutorials;
        }
    }
    EXPECT_GT(levels, 0);
    EXPECT_GT(tutorials, 0) << "the first levels teach with tutorial pictures";
}

// ---- HUD and touch buttons ------------------------------------------------------------------

TEST_F(AssetNames, HudHoldsEveryNamedChild) {
    auto hud = clipOf("HudGraphic");
    ASSERT_TRUE(hud);
    EXPECT_TRUE(hud->getChild<TextField>("level_txt"));
    EXPECT_TRUE(hud->getChild<Container>("KeymodeMc"));
    EXPECT_TRUE(hud->getChild<MovieClip>("info_mc"));
    for (const char* name : {"menu_btn", "reset_btn"}) {
        EXPECT_TRUE(clickable(hud->getChildByName(name))) << name;
    }
    auto key = hud->getChild<MovieClip>("key_mc");
    ASSERT_TRUE(key);
    EXPECT_GE(key->totalFrames(), 2);
    for (const auto& who : CHARACTERS) {
        auto button = hud->getChild<MovieClip>(who);
        ASSERT_TRUE(button) << who;
        EXPECT_GE(button->totalFrames(), 5) << who;  // 1 selectable, 3 selected, 5 not available
        EXPECT_TRUE(clickable(button)) << who;
    }
    auto pause = hud->getChild<MovieClip>("pause_mc");
    ASSERT_TRUE(pause);
    for (const char* name : {"resume_btn", "reset_btn", "settings_btn", "quit_btn"}) {
        EXPECT_TRUE(clickable(pause->getChildByName(name))) << "pause_mc > " << name;
    }
}

TEST_F(AssetNames, HudObjectiveShowsCountAndPictureThenCharacter) {
    auto hud = clipOf("HudGraphic");
    ASSERT_TRUE(hud);
    auto objective = hud->getChild<MovieClip>("objective_mc");
    ASSERT_TRUE(objective);
    ASSERT_GE(objective->totalFrames(), 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<TextField>(childOn(*objective, 1, "totalLeft_txt")));
    auto picture = std::dynamic_pointer_cast<MovieClip>(childOn(*objective, 1, "collectible_mc"));
    ASSERT_TRUE(picture);
    EXPECT_GE(picture->totalFrames(), COLLECTIBLE_FRAMES);
    auto face = std::dynamic_pointer_cast<MovieClip>(childOn(*objective, 2, "character_mc"));
    ASSERT_TRUE(face);
    for (const auto& who : CHARACTERS) EXPECT_TRUE(hasLabel(*face, who)) << who;
}

// The panels go to the frame labelled with a classname; their continue button is hooked once,
// so it must be one instance on every such frame.
struct PanelNeed {
    const char* child;
    const std::vector<std::string>* labels;
};

void PrintTo(const PanelNeed& need, std::ostream* os) {
    *os << need.child;
}

class HudPanel : public AssetNames, public ::testing::WithParamInterface<PanelNeed> {};

TEST_P(HudPanel, HasAFramePerClassnameAndOneContinueButton) {
    auto hud = clipOf("HudGraphic");
    ASSERT_TRUE(hud);
    auto panel = hud->getChild<MovieClip>(GetParam().child);
    ASSERT_TRUE(panel) << GetParam().child;
    std::shared_ptr<DisplayObject> button;
    for (const auto& label : *GetParam().labels) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(hasLabel(*panel, label));
        panel->gotoAndStop(label);
        EXPECT_EQ(panel->currentFrameLabel(), label);
        EXPECT_FALSE(panel->bounds().isEmpty());
        auto here = panel->getChildByName("continue_btn");
        EXPECT_TRUE(clickable(here));
        if (button) EXPECT_EQ(here, button);
        button = here;
    }
}

INSTANTIATE_TEST_SUITE_P(TheGame, HudPanel,
                         ::testing::Values(PanelNeed{"monster_mc", &MONSTERS},
                                           PanelNeed{"character_mc", &CHARACTERS}),
                         [](const auto& info) { return std::string(info.param.child); });

TEST_F(AssetNames, KeyModeHasEveryTouchButtonUpAndHeld) {
    auto keys = clipOf("KeyMode");
    ASSERT_TRUE(keys);
    for (const char* name :
         {"RightBtn", "LeftBtn", "UpBtn", "DownBtn", "SpaceBtn", "med", "krot"}) {
        auto button = keys->getChild<MovieClip>(name);
        ASSERT_TRUE(button) << name;
        EXPECT_GE(button->totalFrames(), 2) << name;
        // The touch handler finds the button by the name of what was touched.
        EXPECT_TRUE(clickable(button)) << name;
    }
}

// ---- Dialogs --------------------------------------------------------------------------------

struct DialogNeed {
    const char* name;
    std::vector<std::string> buttons;
    std::vector<std::string> texts;
};

void PrintTo(const DialogNeed& need, std::ostream* os) {
    *os << need.name;
}

class Dialog : public AssetNames, public ::testing::WithParamInterface<DialogNeed> {};

TEST_P(Dialog, HasItsButtonsAndTextsAndIsDrawnAroundItsCentre) {
    const DialogNeed& need = GetParam();
    auto dialog = std::dynamic_pointer_cast<Container>(Assets::create(need.name));
    ASSERT_TRUE(dialog) << need.name;
    for (const auto& name : need.buttons) {
        EXPECT_TRUE(clickable(dialog->getChildByName(name))) << name;
    }
    for (const auto& name : need.texts) {
        EXPECT_TRUE(dialog->getChild<TextField>(name)) << name;
    }
    // The dialog box puts the graphic's origin at the stage centre.
    const Rect box = dialog->bounds();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_LT(std::fabs(box.x + box.width / 2), box.width * 0.1);
    EXPECT_LT(std::fabs(box.y + box.height / 2), box.height * 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    TheGame, Dialog,
    ::testing::Values(DialogNeed{"SettingsDB", {"done_btn", "soundOn_btn", "soundOff_btn"}, {}},
                      DialogNeed{"LevelWinDB", {"next_btn", "retry_btn", "leave_btn"}, {}},
                      DialogNeed{"LevelLoseDB", {"retry_btn", "skip_btn", "leave_btn"}, {}},
                      DialogNeed{"YesNoDB", {"yes_btn", "no_btn"}, {"title_txt", "text_txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Shell: cover and screens ---------------------------------------------------------------

TEST_F(AssetNames, TheCoverHidesTheWholeStageFromTheOrigin) {
    auto cover = Assets::create("BlackGraphic");
    ASSERT_TRUE(cover);
    const Rect box = cover->bounds();
    EXPECT_LE(box.x, 0);
    EXPECT_LE(box.y, 0);
    EXPECT_GE(box.right(), 800);
    EXPECT_GE(box.bottom(), 550);
}

TEST_F(AssetNames, MainMenuHasItsButtonsAndBackground) {
    auto menu = clipOf("MainMenuScreen");
    ASSERT_TRUE(menu);
    for (const char* name : {"play_btn", "settings_btn", "clearSave_btn", "RankingBtn"}) {
        EXPECT_TRUE(clickable(menu->getChildByName(name))) << name;
    }
    EXPECT_TRUE(menu->getChild<MovieClip>("background_mc"));
}

TEST_F(AssetNames, LevelSelectHasThirtyNineLevelButtonsKeepingTheirNumber) {
    auto screen = clipOf("LevelSelectScreen");
    ASSERT_TRUE(screen);
    for (int index = 0; index < 39; ++index) {
        const std::string name = "l" + std::to_string(index);
        SCOPED_TRACE(name);
        auto button = screen->getChild<MovieClip>(name);
        ASSERT_TRUE(button);
        ASSERT_GE(button->totalFrames(), 7);  // new, skipped, completed with roll-overs; locked
        // The number is written once; rolling over must not make a new, empty text.
        std::shared_ptr<DisplayObject> first;
        for (int frame = 1; frame <= 7; ++frame) {
            auto text = std::dynamic_pointer_cast<TextField>(childOn(*button, frame, "level_txt"));
            ASSERT_TRUE(text) << "frame " << frame;
            if (first) EXPECT_EQ(text, first) << "frame " << frame;
            first = text;
        }
    }
    auto characters = screen->getChild<MovieClip>("characters_mc");
    ASSERT_TRUE(characters);
    EXPECT_GE(characters->totalFrames(), 5);  // one per number of unlocked characters
    EXPECT_TRUE(clickable(screen->getChildByName("menu_btn")));
    EXPECT_TRUE(clickable(screen->getChildByName("settings_btn")));
    EXPECT_TRUE(screen->getChild<TextField>("level_txt"));
}

class PagedScreen : public AssetNames, public ::testing::WithParamInterface<const char*> {};

TEST_P(PagedScreen, OneContinueButtonOnEveryPage) {
    auto screen = clipOf(GetParam());
    ASSERT_TRUE(screen);
    std::shared_ptr<DisplayObject> first;
    for (int page = 1; page <= screen->totalFrames(); ++page) {
        auto button = childOn(*screen, page, "continue_btn");
        EXPECT_TRUE(clickable(button)) << "page " << page;
        EXPECT_FALSE(screen->bounds().isEmpty()) << "page " << page;
        // Listened to once when the screen is made.
        if (first) EXPECT_EQ(button, first) << "page " << page;
        first = button;
    }
}

INSTANTIATE_TEST_SUITE_P(TheGame, PagedScreen,
                         ::testing::Values("Story1Screen", "Story2Screen", "EndScreen"));

// ---- Sounds ---------------------------------------------------------------------------------

class SoundName : public ::testing::TestWithParam<const char*> {
  protected:
    static void SetUpTestSuite() { player_ = SdlSoundPlayer::create(); }
    static void TearDownTestSuite() { player_.reset(); }
    static std::unique_ptr<SoundPlayer> player_;
};
std::unique_ptr<SoundPlayer> SoundName::player_;

TEST_P(SoundName, IsASoundOfTheLibrary) {
    const std::string name = GetParam();
    EXPECT_TRUE(player_->hasSound(name));
    SoundLibrary library(defaultSoundFolders());
    const auto file = library.find(name);
    ASSERT_TRUE(file) << name;
    const auto length = wavLengthMs(*file);
    ASSERT_TRUE(length) << file->string();
    EXPECT_GT(*length, 0u);
    // Music loops play for minutes; a track shorter than a few bars would be a stub.
    if (name.ends_with("Music")) EXPECT_GE(*length, 4000u);
}

INSTANTIATE_TEST_SUITE_P(TheGame, SoundName,
                         ::testing::Values("ButtonSnd", "PanelOpenSnd", "KidTeleportSnd",
                                           "LevelSuccessSnd", "GameOverSnd", "Collectible0Snd",
                                           "Collectible1Snd", "Collectible2Snd", "Collectible3Snd",
                                           "Collectible4Snd", "KeySnd", "DoorOpenSnd",
                                           "DoorCloseSnd", "LockedDoorOpenSnd", "PressurePadOnSnd",
                                           "PressurePadOffSnd", "FloorSpikesOnSnd", "HoleAnimSnd",
                                           "SoundAlarmSnd", "PushBlockSnd", "DogBarkSnd",
                                           "BigKidJumpSnd", "GirlScreamSnd", "HeavyKidRollSnd",
                                           "NerdFixWiresSnd", "ChaseMonsterWakeSnd",
                                           "MainMenuMusic", "CutsceneMusic", "InGameMusic"));

TEST(SoundNames, AnUnknownNameIsNoSound) {
    // Guards the lookups above: the player must not answer yes to anything.
    auto player = SdlSoundPlayer::create();
    EXPECT_FALSE(player->hasSound("NoSuchSnd"));
}

}  // namespace
}  // namespace tw
