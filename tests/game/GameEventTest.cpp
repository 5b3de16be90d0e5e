/*
 * Checks the events that game screens send: their type strings, the typed parameter object they
 * carry and their delivery to a listener. An event is built from a type string and an optional
 * shared parameter object; readers then ask that object for a value of a given type and get
 * nothing back when the key or the type does not match. Clones hold the same parameter object, so
 * a write through one event shows in the other.
 */
#include "game/GameEvent.h"

#include <gtest/gtest.h>

#include <set>

namespace tw {
namespace {

TEST(GameEventTest, VocabularyHasTwentyFourDistinctTypes) {
    const auto& types = GameEvent::types();
    // The set collapses repeats, so 24 is the number of different strings and not the length of
    // the list.
    std::set<std::string_view> distinct(types.begin(), types.end());
    EXPECT_EQ(distinct.size(), 24u);
    for (std::string_view type : types) {
        EXPECT_TRUE(type.starts_with("gameEvent_")) << type;
    }
}

TEST(GameEventTest, TypeStringsOfTheShellVocabulary) {
    struct Case {
        std::string_view constant;
        std::string_view text;
    };
    const Case cases[] = {
        {GameEvent::PLAY, "gameEvent_play"},
        {GameEvent::COMPLETE, "gameEvent_complete"},
        {GameEvent::QUIT, "gameEvent_quit"},
        {GameEvent::RESET, "gameEvent_reset"},
        {GameEvent::SKIP, "gameEvent_skip"},
        {GameEvent::EDIT, "gameEvent_edit"},
        {GameEvent::TEST, "gameEvent_test"},
        {GameEvent::BACK, "gameEvent_back"},
        {GameEvent::GAME_OVER, "gameEvent_gameOver"},
        {GameEvent::CHECKPOINT, "gameEvent_checkpoint"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.constant, c.text);
    // The first and last entries also pin the order of the list at both ends.
    EXPECT_EQ(GameEvent::types().front(), "gameEvent_game");
    EXPECT_EQ(GameEvent::types().back(), "gameEvent_back");
}

TEST(GameEventTest, EventWithoutParamsHasAnEmptyObject) {
    GameEvent event(std::string(GameEvent::PLAY));
    // An event built without params still carries an object, so code reading it need not test for
    // null before asking for a key.
    ASSERT_NE(event.sharedParams(), nullptr);
    EXPECT_TRUE(event.params().empty());
    EXPECT_EQ(event.params().get("level"), nullptr);
    EXPECT_FALSE(event.params().getInt("level").has_value());
    EXPECT_FALSE(event.params().getBool("leave").has_value());
    EXPECT_EQ(event.params().getBytes("levelBytes"), nullptr);
}

TEST(GameEventTest, TypedReadsFindOnlyTheirOwnType) {
    auto params = std::make_shared<EventParams>();
    params->set("level", std::int32_t{7});
    params->set("leave", true);
    params->set("levelBytes", std::make_shared<ByteBuffer>(std::vector<std::uint8_t>{1, 2}));
    GameEvent event(std::string(GameEvent::COMPLETE), params);
    // The stored integer 7 also answers getNumber as 7.0, but getBool finds nothing: a nonzero
    // integer is not taken for true.
    EXPECT_EQ(event.params().getInt("level"), 7);
    EXPECT_EQ(event.params().getNumber("level"), 7.0);
    EXPECT_FALSE(event.params().getBool("level").has_value());
    EXPECT_EQ(event.params().getBool("leave"), true);
    ASSERT_NE(event.params().getBytes("levelBytes"), nullptr);
    EXPECT_EQ(event.params().getBytes("levelBytes")->length(), 2u);
}

TEST(GameEventTest, ParamsFromAList) {
    GameEvent event(std::string(GameEvent::COMPLETE),
                    EventParams::make({{"leave", true}, {"level", 4}, {"name", "x"}}));
    EXPECT_EQ(event.params().getBool("leave"), true);
    EXPECT_EQ(event.params().getInt("level"), 4);
    EXPECT_EQ(event.params().getString("name"), "x");
    EXPECT_EQ(event.params().size(), 3u);
}

TEST(GameEventTest, CloneSharesParamsBothWays) {
    GameEvent event(std::string(GameEvent::PLAY));
    GameEvent copy = event.clone();
    EXPECT_EQ(copy.type(), event.type());
    // Compares the pointers, so this proves one shared object rather than two equal copies.
    EXPECT_EQ(copy.sharedParams(), event.sharedParams());
    copy.params().set("level", std::int32_t{3});
    EXPECT_EQ(event.params().getInt("level"), 3);
    event.params().set("leave", false);
    EXPECT_EQ(copy.params().getBool("leave"), false);
}

TEST(GameEventTest, DoesNotBubbleIsCancelableAndNamesItself) {
    GameEvent event(std::string(GameEvent::SKIP));
    EXPECT_FALSE(event.bubbles());
    EXPECT_TRUE(event.cancelable());
    // The phase already reads 2 here, though the event has not been dispatched.
    EXPECT_EQ(event.toString(),
              "[GameEvent type=\"gameEvent_skip\" bubbles=false cancelable=true eventPhase=2]");
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST(GameEventTest, ReachesAListenerThroughTheDispatcher) {
    EventDispatcher screen;
    std::optional<std::int32_t> level;
    screen.addEventListener(std::string(GameEvent::PLAY), [&](Event& event) {
        // The cast gives null for another kind of event, in which case level would stay empty and
        // the last check would fail.
        if (auto* game = event.as<GameEvent>()) level = game->params().getInt("level");
    });
    auto params = std::make_shared<EventParams>();
    params->set("level", std::int32_t{12});
    GameEvent event(std::string(GameEvent::PLAY), params);
    EXPECT_TRUE(screen.dispatchEvent(event));
    // The listener captured level by reference and has run by the time dispatchEvent returns, so
    // the value can be read at once.
    EXPECT_EQ(level, 12);
}

}  // namespace
}  // namespace tw
