// Bundles shared by the level format tests: one entry of every storable type code.
#pragma once

#include "engine/Bundle.h"

namespace tw::test {

// Values chosen to survive both forms exactly: FLOAT values are exact in 32 bits, BYTE and
// SHORT values fit their widths.
inline BundlePtr everyTypeBundle() {
    auto b = std::make_shared<Bundle>();
    b->putUtfString("classname", "door");
    // The characters < > & and the double quote have a meaning in XML, so this text only survives
    // if the writer escapes them and the reader restores them.
    b->putUtfString("targetname", "gate <1> & \"two\"");
    b->putBool("isOn", true);
    b->putBool("isAnd", false);
    b->putByte("byte", -100);
    b->putDouble("x", 3);
    // 0.1 has no exact binary form, so it shows whether a DOUBLE keeps all its 64 bits.
    b->putDouble("ratio", 0.1);
    b->putFloat("tweenTime", 320.5);
    // Written as a subtraction because 2147483648 does not fit in an int, so the smallest int
    // cannot be spelled as a single int literal.
    b->putInt("frame", -2147483647 - 1);
    b->putShort("short", -32768);
    b->putUtfString("empty", "");
    b->putBoolArray("flags", std::make_shared<BoolList>(BoolList{true, false, true}));
    b->putByteArray("blob",
                    std::make_shared<ByteBuffer>(std::vector<std::uint8_t>{0, 1, 2, 255, 128}));
    // 5e-324 is the smallest positive double, a subnormal, and is lost if digits or bits are
    // dropped.
    b->putDoubleArray("reals", std::make_shared<DoubleList>(DoubleList{1.5, -1e300, 5e-324}));
    b->putFloatArray("floats", std::make_shared<DoubleList>(DoubleList{0.25, -8}));
    b->putIntArray("ints", std::make_shared<IntList>(IntList{1, -1, 2147483647}));
    b->putShortArray("shorts", std::make_shared<IntList>(IntList{32767, -32768, 0}));
    // The second name ends in a two-byte UTF-8 character, so its byte length differs from its
    // character count; the third is empty.
    b->putUtfStringArray("names",
                         std::make_shared<StringList>(StringList{"a", "b\xC3\xA9", "", "c d"}));
    // Builds a Bundle that holds an array of Bundles, so readers and writers have to recurse
    // through both container types.
    auto nested = std::make_shared<Bundle>();
    auto target = std::make_shared<Bundle>();
    target->putUtfString("inputName", "tileActivated");
    target->putUtfString("classname", "grid");
    nested->putBundleArray("targets", std::make_shared<BundleList>(BundleList{target}));
    b->putBundle("onActivate", nested);
    auto second = std::make_shared<Bundle>();
    second->putInt("n", 7);
    b->putBundleArray("list",
                      std::make_shared<BundleList>(BundleList{std::make_shared<Bundle>(), second}));
    return b;
}

// The order of the puts matters: the tests compare the written bytes and the XML text exactly, and
// both list classname, x, y, rotation in this order.
inline BundlePtr wallBundle() {
    auto b = std::make_shared<Bundle>();
    b->putUtfString("classname", "wall");
    b->putDouble("x", 3);
    b->putDouble("y", 4);
    b->putDouble("rotation", 0);
    return b;
}

}  // namespace tw::test
