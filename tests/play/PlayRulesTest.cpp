// The win and loss of a play, decided by the rules alone on a bare kernel: no HUD, no
// input, no dialog.
#include "play/PlayRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/GameEvent.h"
#include "game/Player.h"
#include "world/WorldFixture.h"

namespace tw::test {

namespace {

// Each hook writes into a member, so a test reads what the rules told the play after the fact.
// Characters have to be placed before watch is called, because it hands the rules those the kernel
// finds at that moment.
class PlayRulesTest : public WorldFixture {
  protected:
    // Rules watching the characters placed so far, noting what they tell the play.
    PlayRules& watch(Player* who) {
        PlayRules::Hooks hooks;
        hooks.collectiblesChanged = [this](int left, int) { collectiblesLeft.push_back(left); };
        hooks.keysChanged = [this] { ++keyReports; };
        // The win callback is stored, not run, so a test can look at the state while the
        // introduction is still open and then finish it by calling introducedWin.
        hooks.introduceCharacter = [this](const std::string& classname, std::function<void()> win) {
            introduced = classname;
            introducedWin = std::move(win);
        };
        hooks.ended = [this](bool won) {
            // Samples ended() from inside the hook, which shows whether the rules already count
            // the play as over at that point. Its entries pair up with those of ends.
            endedWhileDeciding.push_back(rules->ended());
            ends.push_back(won);
        };
        hooks.report = [this](GameEvent& event) {
            reports.push_back(event.type());
            // leave stays empty when the event carries no such parameter, which keeps a missing
            // choice apart from a false one.
            if (event.params().has("leave")) leave = event.params().getBool("leave");
        };
        rules = std::make_unique<PlayRules>(*kernel, who, std::move(hooks));
        rules->watch(kernel->find("character"));
        return *rules;
    }

    // Goes through the character's own input instead of clearing isLocked, so the rules hear of
    // the unlocking.
    void unlock(Character& character) { character.getInput("unlock")->fire(InputData(&character)); }

    std::unique_ptr<PlayRules> rules;
    std::vector<int> collectiblesLeft;
    int keyReports = 0;
    std::string introduced;
    std::function<void()> introducedWin;
    std::vector<bool> ends;
    std::vector<bool> endedWhileDeciding;
    std::vector<std::string> reports;
    std::optional<bool> leave;
};

}  // namespace

// Each row has the kid take one collectible, and the play may end only if that was the last one
// and nobody is caged.
TEST_F(PlayRulesTest, TheLastCollectibleWinsOnlyWhenNobodyIsLocked) {
    struct Case {
        const char* name;
        bool somebodyLocked;
        int collectibles;
        std::vector<bool> ends;
    };
    const std::vector<Case> cases = {
        {"last one, nobody locked", false, 1, {true}},
        {"one of two", false, 2, {}},
        {"last one, a kid still caged", true, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework sets up once per test, so each row renews the world by hand. The two
        // vectors belong to this class and need clearing separately, or a win from the first row
        // would show in the second.
        TearDown();
        SetUp();
        ends.clear();
        collectiblesLeft.clear();
        // The collectibles stand at x 6 and 9. The kid steps from 5 to 6, so it takes the first
        // alone, and with two placed one is left.
        for (int n = 0; n < c.collectibles; ++n) place("collectible", 6 + n * 3, 5);
        auto* kid = place<Character>("nerdKid", 5, 5);
        if (c.somebodyLocked) {
            place<Character>("dog", 1, 1, std::nullopt, [](Character& d) { d.isLocked = true; });
        }
        auto& play = watch(nullptr);
        kid->setRotation(RIGHT);
        ASSERT_TRUE(kid->moveRight());
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(play.collected(), 1);
        EXPECT_EQ(collectiblesLeft, std::vector<int>{c.collectibles - 1});
        EXPECT_EQ(play.ended(), !c.ends.empty());
        EXPECT_TRUE(played("Collectible1Snd"));
    }
}

// With no collectibles placed, the cage is all that holds back the win. The reset player does not
// know heavyKid yet, so the unlocking asks for an introduction, and the end waits until its
// callback runs.
TEST_F(PlayRulesTest, FreeingTheLastCagedCharacterWinsOnceItIsIntroduced) {
    auto* caged =
        place<Character>("heavyKid", 1, 1, std::nullopt, [](Character& d) { d.isLocked = true; });
    place<Character>("dog", 5, 5);
    Player player;
    player.reset();
    ASSERT_FALSE(player.hasUnlockedCharacter("heavyKid"));
    auto& play = watch(&player);
    unlock(*caged);
    EXPECT_EQ(introduced, "heavyKid");
    EXPECT_TRUE(player.hasUnlockedCharacter("heavyKid"));
    EXPECT_FALSE(play.ended());
    ASSERT_TRUE(introducedWin);
    introducedWin();
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_TRUE(play.won());
}

TEST_F(PlayRulesTest, FreeingAKnownCharacterWinsAtOnceButNotWithCollectiblesLeft) {
    // The player already knows the dog, so no introduction comes between the unlocking and the
    // decision. The two rows differ only in the collectible, which keeps the play open.
    for (const bool collectibleLeft : {false, true}) {
        SCOPED_TRACE(collectibleLeft ? "a collectible left" : "nothing left");
        TearDown();
        SetUp();
        ends.clear();
        introduced.clear();
        if (collectibleLeft) place("collectible", 9, 9);
        auto* dog =
            place<Character>("dog", 1, 1, std::nullopt, [](Character& d) { d.isLocked = true; });
        // The player is reset before the dog is unlocked, so the dog is known whatever a new
        // Player starts with.
        Player player;
        player.reset();
        player.unlockCharacter("dog");
        watch(&player);
        unlock(*dog);
        EXPECT_EQ(introduced, "");
        EXPECT_EQ(ends, collectibleLeft ? std::vector<bool>{} : std::vector<bool>{true});
    }
}

// The first onDeactivate decides the loss. The second one and the later end(true) must neither
// call the hook again nor turn the loss into a win, so ends holds a single false.
TEST_F(PlayRulesTest, ACharacterLeavingLosesAndTheEndIsDecidedOnce) {
    auto* kid = place<Character>("nerdKid", 5, 5);
    place("collectible", 9, 9);
    auto& play = watch(nullptr);
    kid->fireOutput("onDeactivate", kid);
    kid->fireOutput("onDeactivate", kid);
    play.end(true);
    EXPECT_EQ(ends, std::vector<bool>{false});
    // The play around the rules reacts to the end before the rules call it decided.
    EXPECT_EQ(endedWhileDeciding, std::vector<bool>{false});
    EXPECT_TRUE(play.ended());
    EXPECT_FALSE(play.won());
}

// The key lies one tile to the right of the kid, so a single step picks it up. The second half
// checks that reported() changes with report() and not with picking up a key.
TEST_F(PlayRulesTest, KeysAreReportedAndTheReportCarriesItsChoice) {
    place<Key>("key", 6, 5, std::string("K"));
    auto* kid = place<Character>("nerdKid", 5, 5);
    auto& play = watch(nullptr);
    kid->setRotation(RIGHT);
    ASSERT_TRUE(kid->moveRight());
    EXPECT_EQ(keyReports, 1);
    EXPECT_TRUE(played("Collectible0Snd"));
    EXPECT_FALSE(play.reported());
    play.report(GameEvent::COMPLETE, true);
    EXPECT_TRUE(play.reported());
    EXPECT_EQ(reports, std::vector<std::string>{std::string(GameEvent::COMPLETE)});
    EXPECT_EQ(leave, std::optional<bool>(true));
}

}  // namespace tw::test
