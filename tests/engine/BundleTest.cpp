/*
 * Pins down how Bundle, a keyed store of typed values, behaves at its edges. The tests put values
 * through the typed setters, then read them back through getters of the same or another type,
 * through getType(), contains() and size(), or through a clone or merge. Three things are kept
 * apart throughout: whether a key is listed, which type code it has, and whether its value counts
 * as true. Each test builds its own bundles, so no order between them matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Bundle.h"

namespace tw {
namespace {

// A second put under the same key replaces the type code along with the value, and the key is
// still counted once.
TEST(Bundle, PutReplacesValueAndType) {
    Bundle b;
    b.putInt("a", 5);
    b.putUtfString("a", "x");
    EXPECT_EQ(b.getType("a"), DataType::UTF_STRING);
    EXPECT_EQ(b.getUtfString("a"), "x");
    EXPECT_EQ(b.size(), 1);
}

// contains() asks for a true value, not for a key. Code that must tell a stored false from a
// missing key has to use getType(), which gives BOOL here and VOID for a missing key.
TEST(Bundle, FalseIsListedButNotContained) {
    Bundle b;
    b.putBool("b", false);
    EXPECT_FALSE(b.contains("b"));
    EXPECT_EQ(b.getType("b"), DataType::BOOL);
    EXPECT_EQ(b.size(), 1);
}

// Reals are cut toward zero and then wrapped to 32 bits: 4294967301 is 2^32 + 5 and reads as 5,
// while 2147483648 is 2^31 and wraps to the lowest 32-bit value. NaN and infinity read as 0.
// getShort() and getByte() give the same full 32-bit result and do not narrow further.
TEST(Bundle, IntegerGettersConvertReals) {
    struct Case {
        double stored;
        std::int32_t expected;
    };
    const Case cases[] = {
        {320, 320}, {2.9, 2},     {-2.9, -2}, {4294967301.0, 5}, {2147483648.0, -2147483647 - 1},
        {NAN, 0},   {INFINITY, 0}};
    for (const auto& c : cases) {
        Bundle b;
        b.putFloat("t", c.stored);
        EXPECT_EQ(b.getInt("t"), c.expected) << c.stored;
        EXPECT_EQ(b.getShort("t"), c.expected) << c.stored;
        EXPECT_EQ(b.getByte("t"), c.expected) << c.stored;
    }
}

// The setter's name picks the type code but not the range: 300 survives putByte() and 70000
// survives putShort(). Had 0.1 passed through a 32-bit float, it would no longer equal the double
// 0.1.
TEST(Bundle, NoNarrowingInside) {
    Bundle b;
    b.putByte("k", 300);
    b.putShort("s", 70000);
    b.putFloat("f", 0.1);
    EXPECT_EQ(b.getByte("k"), 300);
    EXPECT_EQ(b.getShort("s"), 70000);
    EXPECT_EQ(b.getFloat("f"), 0.1);  // held as a 64-bit real
    EXPECT_EQ(b.getDouble("k"), 300.0);
}

// Putting a long or a long array lists no key at all, so size() stays 0 and the getters answer as
// they do for a missing key.
TEST(Bundle, LongHasNoStorage) {
    Bundle b;
    b.putLong("l", 7);
    b.putLongArray("la", std::make_shared<DoubleList>(DoubleList{1}));
    EXPECT_TRUE(std::isnan(b.getLong("l")));
    EXPECT_EQ(b.getLongArray("la"), nullptr);
    EXPECT_FALSE(b.contains("l"));
    EXPECT_EQ(b.size(), 0);
}

// The default depends on the getter: 0 for integers, NaN for reals, false for booleans, nullopt
// for strings and a null pointer for lists, bundles and bytes. Callers that do arithmetic on a
// missing real therefore carry NaN on.
TEST(Bundle, MissingKeyReads) {
    Bundle b;
    EXPECT_FALSE(b.getBool("m"));
    EXPECT_EQ(b.getInt("m"), 0);
    EXPECT_TRUE(std::isnan(b.getDouble("m")));
    EXPECT_TRUE(std::isnan(b.getFloat("m")));
    EXPECT_EQ(b.getUtfString("m"), std::nullopt);
    EXPECT_EQ(b.getIntArray("m"), nullptr);
    EXPECT_EQ(b.getBundle("m"), nullptr);
    EXPECT_EQ(b.getByteArray("m"), nullptr);
    EXPECT_EQ(b.getType("m"), DataType::VOID);
}

// Zero, NaN, the empty string and null values count as false, but an empty list or an empty bundle
// counts as true because the object exists. A string put as nullopt keeps its UTF_STRING type, and
// an empty string reads back as empty rather than as nullopt.
TEST(Bundle, ContainsFollowsTruthOfTheValue) {
    Bundle b;
    b.putInt("zero", 0);
    b.putDouble("nan", NAN);
    b.putUtfString("empty", "");
    b.putUtfString("absent", std::nullopt);
    b.putIntArray("nullList", nullptr);
    b.putInt("one", 1);
    b.putUtfString("text", "t");
    b.putIntArray("emptyList", std::make_shared<IntList>());
    b.putBundle("nested", std::make_shared<Bundle>());
    for (const char* key : {"zero", "nan", "empty", "absent", "nullList"}) {
        EXPECT_FALSE(b.contains(key)) << key;
    }
    for (const char* key : {"one", "text", "emptyList", "nested"}) {
        EXPECT_TRUE(b.contains(key)) << key;
    }
    EXPECT_EQ(b.getType("absent"), DataType::UTF_STRING);
    EXPECT_EQ(b.getUtfString("empty"), std::string());
}

// remove() blanks the value and sets the type to VOID but leaves the key in place, so size() and
// forEach() still meet it. Visitors must be ready for a monostate value. Only clear() empties the
// list of keys.
TEST(Bundle, RemoveKeepsTheKeyListed) {
    Bundle b;
    b.putInt("a", 3);
    b.remove("a");
    EXPECT_FALSE(b.isEmpty());
    EXPECT_EQ(b.size(), 1);
    EXPECT_EQ(b.getType("a"), DataType::VOID);
    EXPECT_FALSE(b.contains("a"));
    EXPECT_EQ(b.getInt("a"), 0);
    int visits = 0;
    b.forEach([&](const std::string& key, int type, const BundleValue& value) {
        ++visits;
        EXPECT_EQ(key, "a");
        EXPECT_EQ(type, DataType::VOID);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(value));
    });
    EXPECT_EQ(visits, 1);
    b.clear();
    EXPECT_TRUE(b.isEmpty());
}

// Putting "classname" again with another type keeps its first place instead of moving it to the
// end.
TEST(Bundle, KeysKeepTheOrderOfFirstPut) {
    Bundle b;
    b.putUtfString("classname", "wall");
    b.putDouble("x", 3);
    b.putDouble("y", 4);
    b.putInt("classname", 1);
    EXPECT_EQ(b.getAllKeys(), (std::vector<std::string>{"classname", "x", "y"}));
}

// The bundle stores the caller's pointer, so an element pushed after the put shows up in the
// bundle as well.
TEST(Bundle, ListsAreHeldByReference) {
    Bundle b;
    auto list = std::make_shared<IntList>(IntList{1});
    b.putIntArray("l", list);
    list->push_back(2);
    EXPECT_EQ(b.getIntArray("l").get(), list.get());
    EXPECT_EQ(b.getIntArray("l")->size(), 2u);
    // SHORT_ARRAY and INT_ARRAY share a representation, as do FLOAT and DOUBLE lists.
    b.putShortArray("s", list);
    EXPECT_EQ(b.getIntArray("s"), list);
    EXPECT_EQ(b.getDoubleArray("l"), nullptr);  // unrelated kind reads as missing
}

// The copy is changed at each kind of nesting: a bundle, a bundle inside a list, and a list of
// strings. The source must keep its old values, so none of these objects may be shared.
TEST(Bundle, CloneIsDeep) {
    Bundle source;
    auto nested = std::make_shared<Bundle>();
    nested->putInt("n", 1);
    auto element = std::make_shared<Bundle>();
    element->putInt("e", 1);
    source.putBundle("nested", nested);
    source.putBundleArray("list", std::make_shared<BundleList>(BundleList{element}));
    source.putUtfStringArray("names", std::make_shared<StringList>(StringList{"a"}));

    BundlePtr copy = source.clone();
    EXPECT_EQ(*copy, source);
    copy->getBundle("nested")->putInt("n", 2);
    copy->getBundleArray("list")->at(0)->putInt("e", 2);
    copy->getUtfStringArray("names")->push_back("b");
    EXPECT_EQ(nested->getInt("n"), 1);
    EXPECT_EQ(element->getInt("e"), 1);
    EXPECT_EQ(source.getUtfStringArray("names")->size(), 1u);
    EXPECT_FALSE(*copy == source);
}

// With false as the second argument the target receives the same list and bundle objects, and a
// push through the target is seen in the source.
TEST(Bundle, ShallowMergeSharesLists) {
    Bundle source;
    source.putIntArray("l", std::make_shared<IntList>(IntList{1}));
    source.putBundle("b", std::make_shared<Bundle>());
    Bundle target;
    target.merge(source, false);
    target.getIntArray("l")->push_back(2);
    EXPECT_EQ(source.getIntArray("l")->size(), 2u);
    EXPECT_EQ(target.getBundle("b"), source.getBundle("b"));
}

// The stored false must reach the target although contains() denies it, so merging cannot use
// contains() to choose its keys.
TEST(Bundle, MergeOverwritesWhateverTheType) {
    Bundle target;
    target.putUtfString("a", "text");
    target.putInt("kept", 4);
    Bundle source;
    source.putDouble("a", 1.5);
    source.putBool("b", false);
    target.merge(source);
    EXPECT_EQ(target.getType("a"), DataType::DOUBLE);
    EXPECT_EQ(target.getDouble("a"), 1.5);
    EXPECT_EQ(target.getType("b"), DataType::BOOL);
    EXPECT_EQ(target.getInt("kept"), 4);
}

// The removed key is still listed in the source with type VOID. Merging skips it, so a removal
// does not spread and the target keeps its 5.
TEST(Bundle, MergeSkipsRemovedKeys) {
    Bundle source;
    source.putInt("gone", 1);
    source.remove("gone");
    Bundle target;
    target.putInt("gone", 5);
    target.merge(source);
    EXPECT_EQ(target.getInt("gone"), 5);
    EXPECT_EQ(target.getType("gone"), DataType::INT);
}

// With the position at 1, only 2, 3 and 4 are copied. The second clone gives the same bytes, which
// would fail if the first had moved the source's position on.
TEST(Bundle, DeepMergeCopiesUnreadBytesAndLeavesSourcePosition) {
    auto buffer = std::make_shared<ByteBuffer>(std::vector<std::uint8_t>{1, 2, 3, 4});
    buffer->setPosition(1);
    Bundle source;
    source.putByteArray("bytes", buffer);
    BundlePtr first = source.clone();
    BundlePtr second = source.clone();
    EXPECT_EQ(first->getByteArray("bytes")->bytes(), (std::vector<std::uint8_t>{2, 3, 4}));
    EXPECT_EQ(second->getByteArray("bytes")->bytes(), first->getByteArray("bytes")->bytes());
    EXPECT_NE(first->getByteArray("bytes"), buffer);
    EXPECT_EQ(buffer->position(), 1u);
}

TEST(Bundle, EqualityComparesContentAndTypes) {
    Bundle a, b;
    a.putInt("x", 1);
    a.putDouble("n", NAN);
    b.putDouble("n", NAN);
    b.putInt("x", 1);
    EXPECT_EQ(a, b);  // key order and NaN do not matter
    b.putShort("x", 1);
    EXPECT_FALSE(a == b);  // same value, other code
}

}  // namespace
}  // namespace tw
