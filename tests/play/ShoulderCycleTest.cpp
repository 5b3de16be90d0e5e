// The controller's shoulder buttons step through the characters of a level as their number
// keys would, and the play's log keeps the step so that a rewind or a replay of the log
// makes the same choices.
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "platform/KeyCodes.h"
#include "platform/sdl/GamepadKeys.h"
#include "play/ReplayLog.h"

namespace tw::test {
namespace {

class ShoulderCycle : public PlayFixture {
  protected:
    // One frame with the shoulder button held, let go before the next.
    void shoulder(std::uint32_t button) {
        play->stage().keyDown(button);
        play->frame();
        play->stage().keyUp(button);
        play->frame();
    }
    std::string selected() {
        Character* c = game().selectedCharacter();
        return c ? c->classname() : std::string();
    }
};

struct CycleCase {
    std::vector<std::uint32_t> presses;
    std::string expected;
};

class ShoulderCycleCases : public ShoulderCycle,
                           public ::testing::WithParamInterface<CycleCase> {};

TEST_P(ShoulderCycleCases, StepsInKeyOrderSkippingMissingAndCagedCharacters) {
    start(THREE_FREE_KIDS);
    play->runTo(ARRIVED_MS);
    const CycleCase& c = GetParam();
    for (std::uint32_t button : c.presses) shoulder(button);
    EXPECT_EQ(selected(), c.expected);
    EXPECT_EQ(hudClip(c.expected)->currentFrame(), Hud::BUTTON_SELECTED);
    // Every press here lands on another character: the number key's sound, and its press
    // in the log, once each.
    EXPECT_EQ(timesPlayed("PanelOpenSnd"), static_cast<int>(c.presses.size()));
    const std::string log = game().inputLog().script();
    int logged = 0;
    for (auto at = log.find(" press "); at != std::string::npos; at = log.find(" press ", at + 1)) {
        ++logged;
    }
    EXPECT_EQ(logged, static_cast<int>(c.presses.size())) << log;
}

constexpr std::uint32_t L = PadKey::LEFT_SHOULDER;
constexpr std::uint32_t R = PadKey::RIGHT_SHOULDER;

INSTANTIATE_TEST_SUITE_P(Presses, ShoulderCycleCases,
                         ::testing::Values(CycleCase{{R}, "girlKid"},
                                           CycleCase{{R, R}, "nerdKid"},
                                           CycleCase{{R, R, R}, "dog"},  // round again
                                           CycleCase{{L}, "nerdKid"},
                                           CycleCase{{L, L}, "girlKid"},
                                           CycleCase{{R, L, L}, "nerdKid"}));

TEST_F(ShoulderCycle, ACycleIsLoggedAsTheChosenCharactersKey) {
    start(THREE_FREE_KIDS);
    play->runTo(ARRIVED_MS);
    shoulder(R);
    shoulder(L);
    shoulder(L);
    const std::string log = game().inputLog().script();
    const auto first = log.find(" press 3\n");
    const auto second = log.find(" press 1\n");
    const auto third = log.find(" press 5\n");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    ASSERT_NE(third, std::string::npos) << log;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // The stored form reads back to the same script.
    auto stored = ReplayLog::fromJson(game().inputLog().toJson());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->script(), log);
}

TEST_F(ShoulderCycle, BothShouldersAtOnceOrASingleCharacterChangeNothing) {
    start({{"dog", 2, 2, "start"}, {"girlKid", 6, 6, std::nullopt, {{"isLocked", true}}}});
    play->runTo(ARRIVED_MS);
    shoulder(R);  // the only other one is caged
    EXPECT_EQ(selected(), "dog");
    play->stage().keyDown(L);
    play->stage().keyDown(R);
    play->frame();
    play->stage().keyUp(L);
    play->stage().keyUp(R);
    play->frame();
    EXPECT_EQ(selected(), "dog");
    EXPECT_EQ(timesPlayed("PanelOpenSnd"), 0);
    EXPECT_EQ(game().inputLog().script().find("press"), std::string::npos)
        << game().inputLog().script();
}

TEST_F(ShoulderCycle, ARewindRebuildsTheSameChoicesAndMoves) {
    start(THREE_FREE_KIDS);
    play->runTo(ARRIVED_MS);
    const double girlX = character("girlKid")->x(), dogY = character("dog")->y();
    shoulder(R);  // the girl walks right
    play->stage().keyDown(KeyCode::RIGHT);
    play->runTo(ARRIVED_MS + 400);
    play->stage().keyUp(KeyCode::RIGHT);
    shoulder(L);  // back to the dog, who walks down
    play->stage().keyDown(KeyCode::DOWN);
    play->runTo(ARRIVED_MS + 900);
    play->stage().keyUp(KeyCode::DOWN);
    shoulder(L);  // the nerd
    play->runTo(ARRIVED_MS + 1500);
    const std::uint64_t at = game().playTimeMs();
    const nlohmann::json then = worldState(play->dump());
    ASSERT_EQ(selected(), "nerdKid");
    play->runTo(ARRIVED_MS + 2500);
    ASSERT_TRUE(game().rewindTo(at));
    const nlohmann::json difference = nlohmann::json::diff(then, worldState(play->dump()));
    EXPECT_TRUE(difference.empty()) << difference.dump() << "\n" << game().inputLog().script();
    EXPECT_EQ(selected(), "nerdKid");
    // Both walks happened, each by the character selected then.
    EXPECT_GT(character("girlKid")->x(), girlX);
    EXPECT_GT(character("dog")->y(), dogY);

    // Rewound to between the two steps back, the girl is selected again.
    ASSERT_TRUE(game().rewindTo(ARRIVED_MS + 300));
    EXPECT_EQ(selected(), "girlKid");
    EXPECT_EQ(hudClip("girlKid")->currentFrame(), Hud::BUTTON_SELECTED);
}

TEST_F(ShoulderCycle, TheLogPlayedAgainWithoutAPadMakesTheSamePlay) {
    start(THREE_FREE_KIDS);
    play->runTo(ARRIVED_MS);
    shoulder(R);
    play->stage().keyDown(KeyCode::RIGHT);
    play->runTo(ARRIVED_MS + 400);
    play->stage().keyUp(KeyCode::RIGHT);
    shoulder(L);
    shoulder(L);
    play->stage().keyDown(KeyCode::UP);
    play->runTo(ARRIVED_MS + 1000);
    play->stage().keyUp(KeyCode::UP);
    play->runTo(ARRIVED_MS + 1200);
    const nlohmann::json played = worldState(play->dump());
    const ReplayLog log = game().inputLog();

    play.reset();
    start(THREE_FREE_KIDS);
    play->setActions(log.actions);
    play->runTo(ARRIVED_MS + 1200);
    const nlohmann::json difference = nlohmann::json::diff(played, worldState(play->dump()));
    EXPECT_TRUE(difference.empty()) << difference.dump() << "\n" << log.script();
    EXPECT_EQ(selected(), "nerdKid");
}

}  // namespace
}  // namespace tw::test
