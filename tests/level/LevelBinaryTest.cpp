// The binary level form: exact bytes, round trips, narrowing, and clean failure on bad data.
#include "level/LevelBinary.h"

#include <gtest/gtest.h>

#include <cmath>

#include "level/LevelFixtures.h"
#include "level/Zlib.h"

namespace tw {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Starts from an empty ByteBuffer on each call, so the returned bytes are those of this one write
// and can be compared whole.
Bytes written(const BundleList& saves) {
    ByteBuffer out;
    LevelBinary::write(saves, out);
    return out.bytes();
}

BundleList readBytes(const Bytes& bytes) {
    ByteBuffer in(bytes);
    return LevelBinary::read(in);
}

// Appends an entry's header: a two-byte big-endian key length, the key and the type code. The high
// length byte is fixed at 0, so keys must stay under 256 bytes. Key "x" gives 0, 1, 'x', code; the
// caller then appends the value bytes.
void appendKey(Bytes& b, std::string_view key, int code) {
    b.push_back(0);
    b.push_back(static_cast<std::uint8_t>(key.size()));
    b.insert(b.end(), key.begin(), key.end());
    b.push_back(static_cast<std::uint8_t>(code));
}

TEST(LevelBinary, WritesAWallExactly) {
    // Two big-endian 16-bit counts: one record, then four entries in that record. A count that
    // differs from the entries appended below would make the data invalid.
    Bytes expected = {0, 1, 0, 4};
    appendKey(expected, "classname", DataType::UTF_STRING);
    expected.insert(expected.end(), {0, 4, 'w', 'a', 'l', 'l'});
    appendKey(expected, "x", DataType::DOUBLE);
    // 3.0 as a big-endian IEEE 754 double is 0x4008000000000000, and 4.0 below is
    // 0x4010000000000000.
    expected.insert(expected.end(), {0x40, 0x08, 0, 0, 0, 0, 0, 0});
    appendKey(expected, "y", DataType::DOUBLE);
    expected.insert(expected.end(), {0x40, 0x10, 0, 0, 0, 0, 0, 0});
    appendKey(expected, "rotation", DataType::DOUBLE);
    expected.insert(expected.end(), {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(written({test::wallBundle()}), expected);
}

TEST(LevelBinary, RoundTripsEveryTypeWithItsCode) {
    // The empty Bundle at the end covers a record whose entry count is zero.
    const BundleList saves = {test::everyTypeBundle(), test::wallBundle(),
                              std::make_shared<Bundle>()};
    const BundleList back = readBytes(written(saves));
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < saves.size(); ++i) {
        // Both sides are dereferenced so that contents are compared; comparing the pointers would
        // only test identity and would fail for every record read back.
        EXPECT_EQ(*back[i], *saves[i]) << back[i]->toString() << "\n" << saves[i]->toString();
    }
    // Shorts share IntList with ints, and floats share DoubleList with doubles, so the container
    // alone does not show which type was stored. The codes are therefore checked by name.
    EXPECT_EQ(back[0]->getType("byte"), DataType::BYTE);
    EXPECT_EQ(back[0]->getType("shorts"), DataType::SHORT_ARRAY);
    EXPECT_EQ(back[0]->getType("floats"), DataType::FLOAT_ARRAY);
    // A blob must come back with its position at the start, ready to be read from its first byte.
    EXPECT_EQ(back[0]->getByteArray("blob")->position(), 0u);
}

TEST(LevelBinary, NarrowsOnlyWhenWriting) {
    auto b = std::make_shared<Bundle>();
    // The values put here do not fit their stored widths, so each one changes on its way through
    // the bytes.
    b->putFloat("f", 0.1);
    b->putByte("b", 300);
    b->putShort("s", 70000);
    b->putFloatArray("fa", std::make_shared<DoubleList>(DoubleList{0.1}));
    b->putShortArray("sa", std::make_shared<IntList>(IntList{-32769}));
    const auto back = readBytes(written({b}));
    ASSERT_EQ(back.size(), 1u);
    // The 32-bit float nearest to 0.1 widens to about 0.100000001490116, so the exact comparison
    // is with 0.1f and not with 0.1.
    EXPECT_EQ(back[0]->getFloat("f"), static_cast<double>(0.1f));
    EXPECT_NEAR(back[0]->getFloat("f"), 0.100000001490116, 1e-15);
    // Integers keep only their low bits: 300 - 256 = 44 in a byte and 70000 - 65536 = 4464 in a
    // short.
    EXPECT_EQ(back[0]->getByte("b"), 44);
    EXPECT_EQ(back[0]->getShort("s"), 4464);
    EXPECT_EQ(back[0]->getFloatArray("fa")->at(0), static_cast<double>(0.1f));
    // Wrapping also crosses the sign: -32769 + 65536 = 32767.
    EXPECT_EQ(back[0]->getShortArray("sa")->at(0), 32767);
}

TEST(LevelBinary, BoolArrayIsACountThenOneBytePerElement) {
    auto b = std::make_shared<Bundle>();
    b->putBoolArray("f", std::make_shared<BoolList>(BoolList{true, false, true}));
    Bytes expected = {0, 1, 0, 1};
    appendKey(expected, "f", DataType::BOOL_ARRAY);
    // The count 3 takes two bytes, then each element takes one byte holding 1 or 0.
    expected.insert(expected.end(), {0, 3, 1, 0, 1});
    EXPECT_EQ(written({b}), expected);
}

// Removing a key leaves an entry behind that still counts. The record therefore says one entry,
// and that entry is a key with the VOID code and no value bytes. Reading it back puts nothing, so
// the record is empty again.
TEST(LevelBinary, RemovedKeyIsCountedAndWrittenAsVoid) {
    auto b = std::make_shared<Bundle>();
    b->putInt("gone", 5);
    b->remove("gone");
    Bytes expected = {0, 1, 0, 1};
    appendKey(expected, "gone", DataType::VOID);
    EXPECT_EQ(written({b}), expected);
    EXPECT_TRUE(readBytes(expected).at(0)->isEmpty());
}

TEST(LevelBinary, ReadsAnyNonZeroBoolByteAsTrue) {
    Bytes data = {0, 1, 0, 2};
    appendKey(data, "a", DataType::BOOL);
    // Neither 7 nor 0x80 equals 1, so a reader that compared with 1 would fail here, for the
    // single value as well as for the array element.
    data.push_back(7);
    appendKey(data, "b", DataType::BOOL_ARRAY);
    data.insert(data.end(), {0, 2, 0, 0x80});
    const auto b = readBytes(data).at(0);
    EXPECT_TRUE(b->getBool("a"));
    EXPECT_EQ(*b->getBoolArray("b"), (BoolList{false, true}));
}

TEST(LevelBinary, CodesWithoutValueBytesPutNothingAndReadingGoesOn) {
    // Seven entries are announced: six whose codes carry no value bytes, then one INT. If the
    // reader consumed even one byte for any of the six, the next key length would be misread and
    // "last" would not come out as 9.
    Bytes data = {0, 1, 0, 7};
    for (int code : {DataType::VOID, DataType::LONG, DataType::LONG_ARRAY, DataType::OUTPUT,
                     DataType::INPUT, DataType::SERIALIZABLE}) {
        appendKey(data, "k" + std::to_string(code), code);
    }
    appendKey(data, "last", DataType::INT);
    data.insert(data.end(), {0, 0, 0, 9});
    const auto b = readBytes(data).at(0);
    EXPECT_EQ(b->size(), 1);
    EXPECT_EQ(b->getInt("last"), 9);
}

TEST(LevelBinary, NegativeCountsReadAsNothing) {
    // Counts are signed 16-bit numbers: 0xFFFF is -1 records, 0x8000 is -32768 entries and 0xFFFE
    // below is -2 elements. Each is treated as zero.
    EXPECT_TRUE(readBytes({0xFF, 0xFF}).empty());
    EXPECT_TRUE(readBytes({0, 1, 0x80, 0x00}).at(0)->isEmpty());
    Bytes data = {0, 1, 0, 2};
    appendKey(data, "list", DataType::INT_ARRAY);
    data.insert(data.end(), {0xFF, 0xFE});
    // An entry after the negative list shows that the reader stopped right behind the count and is
    // still aligned.
    appendKey(data, "after", DataType::BYTE);
    data.push_back(0xFF);
    const auto b = readBytes(data).at(0);
    EXPECT_TRUE(b->getIntArray("list")->empty());
    EXPECT_EQ(b->getByte("after"), -1);
}

TEST(LevelBinary, EveryCutOffPrefixIsAnError) {
    const Bytes full = written({test::everyTypeBundle(), test::wallBundle()});
    // Runs from the empty input up to one byte short of the full data. Counts and lengths come
    // before what they describe, so every cut leaves something announced but absent.
    for (std::size_t n = 0; n < full.size(); ++n) {
        const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(readBytes(prefix), LevelFormatError) << "prefix of " << n << " bytes";
    }
}

TEST(LevelBinary, BadDataIsAnErrorWithAReason) {
    Bytes unknownCode = {0, 1, 0, 1};
    appendKey(unknownCode, "k", 22);
    Bytes badBlob = {0, 1, 0, 1};
    appendKey(badBlob, "blob", DataType::BYTE_ARRAY);
    // The length 3 matches the three bytes that follow, so the entry is complete; it is refused
    // because 1, 2, 3 is no zlib stream.
    badBlob.insert(badBlob.end(), {0, 3, 1, 2, 3});
    // One record whose list says 32767 texts and holds one.
    Bytes countBeyondData = {0, 1, 0, 1};
    appendKey(countBeyondData, "k", DataType::UTF_STRING_ARRAY);
    countBeyondData.insert(countBeyondData.end(), {0x7F, 0xFF, 0, 1, 'a'});
    struct Case {
        Bytes data;
        const char* reason;
    };
    // Each reason is a fragment of the expected message, so the surrounding wording may change as
    // long as the fragment stays.
    const Case cases[] = {{unknownCode, "unknown type code 22"},
                          {badBlob, "byte array 'blob'"},
                          {countBeyondData, "cut off"},
                          // More records than the grid holds, refused before any is read.
                          {{0x7F, 0xFF, 0, 1}, "32767 records, more than the 748"},
                          {{}, "empty"}};
    // A plain EXPECT_THROW would not look at the message, hence the explicit try. An exception of
    // another type is not caught here and fails the test.
    for (const auto& c : cases) {
        try {
            readBytes(c.data);
            ADD_FAILURE() << "no error for " << c.reason;
        } catch (const LevelFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(LevelBinary, MutatedDataReadsOrFailsCleanly) {
    const Bytes good = written({test::everyTypeBundle(), test::wallBundle()});
    // A fixed seed makes each run use the same mutations, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition.
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525 + 1013904223; };
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes data = good;
        const int flips = 1 + static_cast<int>(next() % 4);
        for (int i = 0; i < flips; ++i) {
            data[next() % data.size()] = static_cast<std::uint8_t>(next() >> 24);
        }
        // Every third round also cuts the data, to a length from 0 up to one less than before.
        // This comes after the flips because they take a remainder by data.size(), which must not
        // be zero.
        if (round % 3 == 0) data.resize(next() % data.size());
        try {
            readBytes(data);
        } catch (const LevelFormatError&) {
            ++failures;
        }
    }
    // Guards against a run in which no mutation was ever noticed, which would prove nothing.
    EXPECT_GT(failures, 0);
}

TEST(LevelBinary, RefusesToWriteWhatCannotBeReadBack) {
    const auto withList = [](std::size_t n) {
        auto b = std::make_shared<Bundle>();
        b->putIntArray("l", std::make_shared<IntList>(n, 1));
        return b;
    };
    // 32767 is the largest signed 16-bit count. 32768 would be stored as 0x8000 and read back as
    // negative, that is, as an empty list, so the writer has to throw.
    EXPECT_NO_THROW(written({withList(32767)}));
    EXPECT_THROW(written({withList(32768)}), LevelFormatError);

    auto longText = std::make_shared<Bundle>();
    // Text lengths are unsigned, unlike counts, so the limit is 65535 bytes; one byte more no
    // longer fits in two bytes.
    longText->putUtfString("t", std::string(65535, 'a'));
    EXPECT_EQ(readBytes(written({longText})).at(0)->getUtfString("t")->size(), 65535u);
    longText->putUtfString("t", std::string(65536, 'a'));
    EXPECT_THROW(written({longText}), LevelFormatError);

    // Bytes that do not compress exceed the 32767-byte limit of the compressed length.
    Bytes noise(40000);
    std::uint32_t seed = 1;
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    auto blob = std::make_shared<Bundle>();
    blob->putByteArray("b", std::make_shared<ByteBuffer>(noise));
    EXPECT_THROW(written({blob}), LevelFormatError);

    // The list holds 32768 pointers to one shared empty Bundle, which keeps the case cheap in
    // memory while the record count is one past the signed maximum.
    EXPECT_THROW(written(BundleList(32768, std::make_shared<Bundle>())), LevelFormatError);
}

TEST(LevelBinary, RefusesNestingBeyondTheLimit) {
    auto deep = std::make_shared<Bundle>();
    // Each pass wraps the previous result in a new Bundle, so the outermost ends up with
    // LEVEL_MAX_NESTING + 1 levels below it.
    for (int i = 0; i < LEVEL_MAX_NESTING + 1; ++i) {
        auto outer = std::make_shared<Bundle>();
        outer->putBundle("n", deep);
        deep = outer;
    }
    EXPECT_THROW(written({deep}), LevelFormatError);

    // A crafted file nesting far deeper fails cleanly instead of exhausting the stack.
    Bytes data = {0, 1};
    // Each pass opens a record with one entry whose value is again a record, in the same layout as
    // the bytes {0, 1} plus a key elsewhere. Running out of stack would end the whole test
    // program, not throw.
    for (int i = 0; i < 100000; ++i) {
        data.insert(data.end(), {0, 1});
        appendKey(data, "n", DataType::BUNDLE);
    }
    EXPECT_THROW(readBytes(data), LevelFormatError);
}

}  // namespace
}  // namespace tw
