// The character roster agrees with the classes the world defines and with the key bindings'
// character actions, which sit in a lower layer and so keep their own ids.
#include "world/CharacterRoster.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/Kernel.h"
#include "game/KeyBindings.h"
#include "world/GameClasses.h"

namespace tw::test {

TEST(CharacterRosterTest, EveryRowIsACharacterClassWithItsOwnKeyAndLetter) {
    defineGameClasses();
    std::set<char> letters;
    for (std::size_t i = 0; i < CHARACTER_ROSTER.size(); ++i) {
        const CharacterEntry& entry = CHARACTER_ROSTER[i];
        const std::string classname(entry.classname);
        SCOPED_TRACE(classname);
        EXPECT_TRUE(Kernel::extendsBaseClassname(classname, "character"));
        EXPECT_EQ(entry.numberKey, static_cast<char>('1' + i));
        EXPECT_TRUE(letters.insert(entry.mapLetter).second);
        EXPECT_EQ(rosterEntry(classname), &entry);
    }
    EXPECT_EQ(rosterEntry("patrolMonster"), nullptr);
}

TEST(CharacterRosterTest, TheKeyBindingsCharacterActionsFollowTheRoster) {
    for (std::size_t i = 0; i < CHARACTER_ROSTER.size(); ++i) {
        const auto action = static_cast<GameAction>(static_cast<int>(GameAction::Dog) + i);
        const auto& info = KeyBindings::actions()[static_cast<std::size_t>(action)];
        EXPECT_EQ(info.id, CHARACTER_ROSTER[i].classname);
        EXPECT_EQ(info.label, CHARACTER_ROSTER[i].displayName);
    }
}

}  // namespace tw::test
