// Bundle: the engine's typed key/value bag. Prototypes, model saves (and so every level
// file), event payloads and output target records all travel in one. Each key holds a
// value together with its DataType code, so a writer can store a Bundle without knowing
// what it means and a model can read back the properties its class declares.
//
// Values: BYTE, SHORT and INT are held as 32-bit integers and FLOAT and DOUBLE as 64-bit
// reals, never narrowed here (binary level files narrow them). Text may be absent
// (std::nullopt), which differs from the empty text. Lists, byte buffers and nested
// Bundles are held by shared_ptr: a put stores that very object and a get returns it, so
// every holder sees changes made through any other. Only clone() and a deep merge() copy.
//
// Getters convert rather than check the type code: getInt of a stored real truncates it
// toward zero (prototypes write some integers as floats), getBool is false for false, 0,
// NaN, empty or absent values. A missing key reads as false, 0, NaN, absent text or null.
// Keys are listed in the order they were first put.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/DataType.h"
#include "platform/ByteBuffer.h"

namespace tw {

class Bundle;

using BoolList = std::vector<bool>;
using IntList = std::vector<std::int32_t>;  // INT_ARRAY and SHORT_ARRAY
using DoubleList = std::vector<double>;     // DOUBLE_ARRAY and FLOAT_ARRAY
using StringList = std::vector<std::string>;
using BundleList = std::vector<std::shared_ptr<Bundle>>;

using BoolListPtr = std::shared_ptr<BoolList>;
using IntListPtr = std::shared_ptr<IntList>;
using DoubleListPtr = std::shared_ptr<DoubleList>;
using StringListPtr = std::shared_ptr<StringList>;
using ByteBufferPtr = std::shared_ptr<ByteBuffer>;
using BundlePtr = std::shared_ptr<Bundle>;
using BundleListPtr = std::shared_ptr<BundleList>;

// Optional text: std::nullopt is absent text.
using Text = std::optional<std::string>;

// One stored value. std::monostate is the value of a removed key.
using BundleValue =
    std::variant<std::monostate, bool, std::int32_t, double, Text, BoolListPtr, IntListPtr,
                 DoubleListPtr, StringListPtr, ByteBufferPtr, BundlePtr, BundleListPtr>;

class Bundle {
  public:
    Bundle() = default;

    // Typed puts: each replaces whatever value and code the key held before.
    void putBool(const std::string& key, bool value);
    void putByte(const std::string& key, std::int32_t value);
    void putDouble(const std::string& key, double value);
    void putFloat(const std::string& key, double value);
    void putInt(const std::string& key, std::int32_t value);
    void putShort(const std::string& key, std::int32_t value);
    void putUtfString(const std::string& key, Text value);
    void putBoolArray(const std::string& key, BoolListPtr value);
    void putByteArray(const std::string& key, ByteBufferPtr value);
    void putDoubleArray(const std::string& key, DoubleListPtr value);
    void putFloatArray(const std::string& key, DoubleListPtr value);
    void putIntArray(const std::string& key, IntListPtr value);
    void putShortArray(const std::string& key, IntListPtr value);
    void putUtfStringArray(const std::string& key, StringListPtr value);
    void putBundle(const std::string& key, BundlePtr value);
    void putBundleArray(const std::string& key, BundleListPtr value);
    // LONG has no storage: these do nothing.
    void putLong(const std::string& key, double value);
    void putLongArray(const std::string& key, DoubleListPtr value);

    bool getBool(const std::string& key) const;
    std::int32_t getByte(const std::string& key) const { return getInt(key); }
    double getDouble(const std::string& key) const;
    double getFloat(const std::string& key) const { return getDouble(key); }
    std::int32_t getInt(const std::string& key) const;
    std::int32_t getShort(const std::string& key) const { return getInt(key); }
    Text getUtfString(const std::string& key) const;
    BoolListPtr getBoolArray(const std::string& key) const;
    ByteBufferPtr getByteArray(const std::string& key) const;
    DoubleListPtr getDoubleArray(const std::string& key) const;
    DoubleListPtr getFloatArray(const std::string& key) const { return getDoubleArray(key); }
    IntListPtr getIntArray(const std::string& key) const;
    IntListPtr getShortArray(const std::string& key) const { return getIntArray(key); }
    StringListPtr getUtfStringArray(const std::string& key) const;
    BundlePtr getBundle(const std::string& key) const;
    BundleListPtr getBundleArray(const std::string& key) const;
    double getLong(const std::string& key) const;              // always NaN
    DoubleListPtr getLongArray(const std::string& key) const;  // always null

    // The key's type code; VOID for a missing or removed key.
    int getType(const std::string& key) const;
    // True only for a value that is not false, 0, NaN, empty text or absent.
    bool contains(const std::string& key) const { return getBool(key); }
    bool isEmpty() const { return order_.empty(); }
    int size() const { return static_cast<int>(order_.size()); }
    std::vector<std::string> getAllKeys() const { return order_; }
    void forEach(const std::function<void(const std::string& key, int type,
                                          const BundleValue& value)>& fn) const;
    // The key stays listed with code VOID and no value.
    void remove(const std::string& key);
    void clear();
    const std::unordered_map<std::string, BundleValue>& hash() const { return values_; }

    // A new Bundle into which this one is merged with deep copy.
    BundlePtr clone() const;
    // Copies every key of source into this Bundle, overwriting. deepCopy is a copy depth,
    // not an overwrite switch: without it lists, buffers and nested Bundles are shared.
    void merge(const Bundle& source, bool deepCopy = true);

    // Same keys with the same codes and equal values, lists and nested Bundles compared by
    // content, key order ignored, NaN equal to NaN. For tests and round-trip checks.
    friend bool operator==(const Bundle& a, const Bundle& b);
    // A one-line description for diagnostics: {key:CODE=value, ...}.
    std::string toString() const;

  private:
    void set(const std::string& key, int type, BundleValue value);
    const BundleValue* find(const std::string& key) const;

    std::unordered_map<std::string, BundleValue> values_;
    std::unordered_map<std::string, int> types_;
    std::vector<std::string> order_;
};

// The two operations of an object that turns itself into a Bundle and back.
class ISerializable {
  public:
    virtual ~ISerializable() = default;
    virtual void deserialize(const Bundle& bundle) = 0;
    // A new Bundle describing the object, or null when there is nothing worth storing.
    virtual BundlePtr serialize() = 0;
};

// ECMAScript ToInt32: truncation toward zero, wrapping at 32 bits; NaN and infinities give 0.
std::int32_t toInt32(double value);

}  // namespace tw
