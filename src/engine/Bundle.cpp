/*
 * Stores typed values by key, and copies, compares and prints them. The puts that store anything
 * go through set, which keeps three members in step: the value map, the type code map and the list
 * of keys in put order. Getters look a value up with find and convert by the kind the variant
 * holds, while merge, comparison and printing also read the type code. merge picks a getter and a
 * put by that code, and clone is a merge into an empty Bundle. Nested Bundles make clone,
 * operator== and toString recurse one level down.
 */
#include "engine/Bundle.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace tw {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives null in three cases that callers cannot tell apart: no value, a value of another kind, and
// a stored null pointer. Otherwise the result shares the stored object, so writing through it
// changes the Bundle.
template <typename T>
std::shared_ptr<T> pointerAs(const BundleValue* value) {
    if (!value) return nullptr;
    if (const auto* p = std::get_if<std::shared_ptr<T>>(value)) return *p;
    return nullptr;
}

// One level of copying is enough here, because the elements are plain bools, numbers or strings.
// Lists of Bundles are cloned element by element in merge instead.
template <typename T>
std::shared_ptr<T> copyList(const std::shared_ptr<T>& list) {
    return list ? std::make_shared<T>(*list) : nullptr;
}

// Plain == is false for NaN against itself, so without the second test a Bundle holding a NaN
// would not equal its own clone.
bool sameDouble(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool sameValue(const BundleValue& a, const BundleValue& b);

template <typename T>
bool sameList(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
    // Two null lists match; a null list and an empty one do not.
    if (!a || !b) return !a && !b;
    return *a == *b;
}

bool sameValue(const BundleValue& a, const BundleValue& b) {
    // std::get below throws when the variant holds another kind, so this test has to come first.
    // It also makes an integer 1 and a real 1.0 unequal.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&b](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            const auto& y = std::get<T>(b);
            if constexpr (std::is_same_v<T, std::monostate>) {
                return true;
            } else if constexpr (std::is_same_v<T, double>) {
                return sameDouble(x, y);
            } else if constexpr (std::is_same_v<T, DoubleListPtr>) {
                if (!x || !y) return !x && !y;
                if (x->size() != y->size()) return false;
                // Compared one by one because the vector's own == would treat two NaN entries as
                // different.
                for (std::size_t i = 0; i < x->size(); ++i) {
                    if (!sameDouble((*x)[i], (*y)[i])) return false;
                }
                return true;
            } else if constexpr (std::is_same_v<T, ByteBufferPtr>) {
                if (!x || !y) return !x && !y;
                // The whole content counts, including bytes already read; the read position is not
                // compared.
                return x->bytes() == y->bytes();
            } else if constexpr (std::is_same_v<T, BundlePtr>) {
                if (!x || !y) return !x && !y;
                return *x == *y;
            } else if constexpr (std::is_same_v<T, BundleListPtr>) {
                if (!x || !y) return !x && !y;
                if (x->size() != y->size()) return false;
                for (std::size_t i = 0; i < x->size(); ++i) {
                    const auto& p = (*x)[i];
                    const auto& q = (*y)[i];
                    // Elements may be null: two nulls at the same index match, and both pointers
                    // are tested before either is dereferenced.
                    if (!p || !q) {
                        if (p || q) return false;
                    } else if (!(*p == *q)) {
                        return false;
                    }
                }
                return true;
            } else if constexpr (std::is_same_v<T, BoolListPtr> || std::is_same_v<T, IntListPtr> ||
                                 std::is_same_v<T, StringListPtr>) {
                return sameList(x, y);
            } else {
                // What is left is bool, 32-bit integer and Text. Absent text equals absent text
                // but differs from empty text.
                return x == y;
            }
        },
        a);
}

// Text for people, not for reading back: reals get the stream's default six significant digits, so
// 1234567.0 prints as 1.23457e+06, and quotes inside a text are not escaped.
std::string describe(const BundleValue& value) {
    std::ostringstream out;
    std::visit(
        [&out](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out << "void";
            } else if constexpr (std::is_same_v<T, bool>) {
                out << (x ? "true" : "false");
            } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, double>) {
                out << x;
            } else if constexpr (std::is_same_v<T, Text>) {
                if (x) {
                    out << '"' << *x << '"';
                } else {
                    out << "null";
                }
            } else if constexpr (std::is_same_v<T, ByteBufferPtr>) {
                if (x) {
                    out << "bytes(" << x->length() << ")";
                } else {
                    out << "null";
                }
            } else if constexpr (std::is_same_v<T, BundlePtr>) {
                out << (x ? x->toString() : "null");
            } else if constexpr (std::is_same_v<T, BundleListPtr>) {
                if (!x) {
                    out << "null";
                    return;
                }
                out << '[';
                for (std::size_t i = 0; i < x->size(); ++i) {
                    if (i) out << ", ";
                    out << ((*x)[i] ? (*x)[i]->toString() : "null");
                }
                out << ']';
            } else {
                // Lists of bools, integers, reals and strings end up here. Bools print as 1 and 0,
                // unlike a single bool, and strings stand without quotes.
                if (!x) {
                    out << "null";
                    return;
                }
                out << '[';
                for (std::size_t i = 0; i < x->size(); ++i) {
                    if (i) out << ", ";
                    out << (*x)[i];
                }
                out << ']';
            }
        },
        value);
    return out.str();
}

}  // namespace

std::int32_t toInt32(double value) {
    if (!std::isfinite(value)) return 0;
    double t = std::trunc(value);
    // Casting a real to an integer is defined only when the truncated value fits, hence the range
    // test before the cast.
    if (t >= -2147483648.0 && t <= 2147483647.0) return static_cast<std::int32_t>(t);
    // Reduces modulo 2^32, with a negative remainder shifted up into the unsigned range.
    // 3000000000 stays as it is and the last cast turns it into -1294967296; -2147483649 is
    // shifted to 2147483647, which is the result.
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    const auto u = static_cast<std::uint32_t>(m);
    return static_cast<std::int32_t>(u);
}

// Keeps the rule that values_, types_ and order_ hold the same keys. A known key keeps its place
// in order_, even after remove: put a, put b, remove a, put a still lists a before b.
void Bundle::set(const std::string& key, int type, BundleValue value) {
    auto it = types_.find(key);
    if (it == types_.end()) {
        order_.push_back(key);
        types_.emplace(key, type);
    } else {
        it->second = type;
    }
    values_[key] = std::move(value);
}

// The pointer leads into the map itself and holds until clear() or the end of the Bundle. A
// removed key gives a pointer to std::monostate, not null.
const BundleValue* Bundle::find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void Bundle::putBool(const std::string& key, bool value) {
    set(key, DataType::BOOL, value);
}
void Bundle::putByte(const std::string& key, std::int32_t value) {
    set(key, DataType::BYTE, value);
}
void Bundle::putDouble(const std::string& key, double value) {
    set(key, DataType::DOUBLE, value);
}
void Bundle::putFloat(const std::string& key, double value) {
    set(key, DataType::FLOAT, value);
}
void Bundle::putInt(const std::string& key, std::int32_t value) {
    set(key, DataType::INT, value);
}
void Bundle::putShort(const std::string& key, std::int32_t value) {
    set(key, DataType::SHORT, value);
}
void Bundle::putUtfString(const std::string& key, Text value) {
    set(key, DataType::UTF_STRING, std::move(value));
}
void Bundle::putBoolArray(const std::string& key, BoolListPtr value) {
    set(key, DataType::BOOL_ARRAY, std::move(value));
}
void Bundle::putByteArray(const std::string& key, ByteBufferPtr value) {
    set(key, DataType::BYTE_ARRAY, std::move(value));
}
void Bundle::putDoubleArray(const std::string& key, DoubleListPtr value) {
    set(key, DataType::DOUBLE_ARRAY, std::move(value));
}
// Stored in the same kind of list as putDoubleArray; the code alone tells the two apart.
void Bundle::putFloatArray(const std::string& key, DoubleListPtr value) {
    set(key, DataType::FLOAT_ARRAY, std::move(value));
}
void Bundle::putIntArray(const std::string& key, IntListPtr value) {
    set(key, DataType::INT_ARRAY, std::move(value));
}
void Bundle::putShortArray(const std::string& key, IntListPtr value) {
    set(key, DataType::SHORT_ARRAY, std::move(value));
}
void Bundle::putUtfStringArray(const std::string& key, StringListPtr value) {
    set(key, DataType::UTF_STRING_ARRAY, std::move(value));
}
void Bundle::putBundle(const std::string& key, BundlePtr value) {
    set(key, DataType::BUNDLE, std::move(value));
}
void Bundle::putBundleArray(const std::string& key, BundleListPtr value) {
    set(key, DataType::BUNDLE_ARRAY, std::move(value));
}
// The key is not listed either, and a value it held before stays as it was.
void Bundle::putLong(const std::string&, double) {}
void Bundle::putLongArray(const std::string&, DoubleListPtr) {}

// contains() is this same test, so a key holding false or 0 counts as not contained. getType tells
// a stored 0 from a missing key.
bool Bundle::getBool(const std::string& key) const {
    const BundleValue* value = find(key);
    if (!value) return false;
    return std::visit(
        [](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return false;
            } else if constexpr (std::is_same_v<T, bool>) {
                return x;
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                return x != 0;
            } else if constexpr (std::is_same_v<T, double>) {
                // NaN != 0 is true, so NaN needs its own test to read as false.
                return x != 0 && !std::isnan(x);
            } else if constexpr (std::is_same_v<T, Text>) {
                // The text is not parsed: "false" and "0" both read as true.
                return x.has_value() && !x->empty();
            } else {
                // A list, buffer or Bundle is true by being there, even when it is empty; a null
                // pointer is false.
                return x != nullptr;
            }
        },
        *value);
}

// Integers widen exactly. Text is not parsed, so a key holding "12" gives NaN, just as a missing
// key does.
double Bundle::getDouble(const std::string& key) const {
    const BundleValue* value = find(key);
    if (!value) return kNaN;
    if (const auto* d = std::get_if<double>(value)) return *d;
    if (const auto* i = std::get_if<std::int32_t>(value)) return *i;
    if (const auto* b = std::get_if<bool>(value)) return *b ? 1.0 : 0.0;
    return kNaN;
}

// getByte and getShort end up here too and return the full integer: 300 put as BYTE reads back as
// 300. A real goes through toInt32, so -2.7 gives -2 and NaN gives 0.
std::int32_t Bundle::getInt(const std::string& key) const {
    const BundleValue* value = find(key);
    if (!value) return 0;
    if (const auto* i = std::get_if<std::int32_t>(value)) return *i;
    if (const auto* d = std::get_if<double>(value)) return toInt32(*d);
    if (const auto* b = std::get_if<bool>(value)) return *b ? 1 : 0;
    return 0;
}

// Numbers and bools are not turned into text, so nullopt can mean a missing key, absent text or a
// value of another kind.
Text Bundle::getUtfString(const std::string& key) const {
    const BundleValue* value = find(key);
    if (!value) return std::nullopt;
    if (const auto* t = std::get_if<Text>(value)) return *t;
    return std::nullopt;
}

BoolListPtr Bundle::getBoolArray(const std::string& key) const {
    return pointerAs<BoolList>(find(key));
}
ByteBufferPtr Bundle::getByteArray(const std::string& key) const {
    return pointerAs<ByteBuffer>(find(key));
}
DoubleListPtr Bundle::getDoubleArray(const std::string& key) const {
    return pointerAs<DoubleList>(find(key));
}
IntListPtr Bundle::getIntArray(const std::string& key) const {
    return pointerAs<IntList>(find(key));
}
StringListPtr Bundle::getUtfStringArray(const std::string& key) const {
    return pointerAs<StringList>(find(key));
}
BundlePtr Bundle::getBundle(const std::string& key) const {
    return pointerAs<Bundle>(find(key));
}
BundleListPtr Bundle::getBundleArray(const std::string& key) const {
    return pointerAs<BundleList>(find(key));
}
double Bundle::getLong(const std::string&) const {
    return kNaN;
}
DoubleListPtr Bundle::getLongArray(const std::string&) const {
    return nullptr;
}

int Bundle::getType(const std::string& key) const {
    auto it = types_.find(key);
    return it == types_.end() ? DataType::VOID : it->second;
}

void Bundle::forEach(
    const std::function<void(const std::string&, int, const BundleValue&)>& fn) const {
    // A copy of the key list: fn may put into this Bundle.
    const std::vector<std::string> keys = order_;
    // Keys that fn adds are not visited in this pass. Code and value are looked up just before
    // each call, so a later key that fn has changed is passed with its new value.
    for (const auto& key : keys) {
        auto it = values_.find(key);
        // Stands in for keys that fn drops with clear(): they are still in the copied list and are
        // passed with code VOID and no value.
        static const BundleValue none;
        fn(key, getType(key), it == values_.end() ? none : it->second);
    }
}

// size(), getAllKeys() and forEach still count the key afterwards. A key that was never put stays
// unlisted.
void Bundle::remove(const std::string& key) {
    auto it = types_.find(key);
    if (it == types_.end()) return;
    it->second = DataType::VOID;
    values_[key] = std::monostate{};
}

void Bundle::clear() {
    values_.clear();
    types_.clear();
    order_.clear();
}

// Removed keys do not come along, since merge skips code VOID; the others keep their relative
// order.
BundlePtr Bundle::clone() const {
    auto copy = std::make_shared<Bundle>();
    copy->merge(*this, true);
    return copy;
}

// Reads each value with the getter of its code and stores it with the matching put, so code and
// value arrive together. Keys the target already has keep their place, new ones are appended, and
// keys found only in the target are untouched.
void Bundle::merge(const Bundle& source, bool deepCopy) {
    const std::vector<std::string> keys = source.order_;
    for (const auto& key : keys) {
        const int type = source.getType(key);
        switch (type) {
            case DataType::BOOL:
                putBool(key, source.getBool(key));
                break;
            case DataType::BYTE:
                putByte(key, source.getByte(key));
                break;
            case DataType::SHORT:
                putShort(key, source.getShort(key));
                break;
            case DataType::INT:
                putInt(key, source.getInt(key));
                break;
            case DataType::DOUBLE:
                putDouble(key, source.getDouble(key));
                break;
            case DataType::FLOAT:
                putFloat(key, source.getFloat(key));
                break;
            case DataType::UTF_STRING:
                putUtfString(key, source.getUtfString(key));
                break;
            case DataType::BOOL_ARRAY: {
                auto list = source.getBoolArray(key);
                putBoolArray(key, deepCopy ? copyList(list) : list);
                break;
            }
            case DataType::DOUBLE_ARRAY: {
                auto list = source.getDoubleArray(key);
                putDoubleArray(key, deepCopy ? copyList(list) : list);
                break;
            }
            case DataType::FLOAT_ARRAY: {
                auto list = source.getFloatArray(key);
                putFloatArray(key, deepCopy ? copyList(list) : list);
                break;
            }
            case DataType::INT_ARRAY: {
                auto list = source.getIntArray(key);
                putIntArray(key, deepCopy ? copyList(list) : list);
                break;
            }
            case DataType::SHORT_ARRAY: {
                auto list = source.getShortArray(key);
                putShortArray(key, deepCopy ? copyList(list) : list);
                break;
            }
            case DataType::UTF_STRING_ARRAY: {
                auto list = source.getUtfStringArray(key);
                putUtfStringArray(key, deepCopy ? copyList(list) : list);
                break;
            }
            case DataType::BYTE_ARRAY: {
                auto buffer = source.getByteArray(key);
                if (deepCopy && buffer) {
                    // The copy holds the unread part of the source. The source's position
                    // is left alone, so cloning the same Bundle twice gives equal copies.
                    const auto& bytes = buffer->bytes();
                    // Caps the start at the buffer's end, so a position past it gives an empty
                    // copy. With 10 bytes and position 4 the copy holds the last 6.
                    const std::size_t start = std::min(buffer->position(), bytes.size());
                    auto copy = std::make_shared<ByteBuffer>(std::vector<std::uint8_t>(
                        bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end()));
                    putByteArray(key, copy);
                } else {
                    putByteArray(key, buffer);
                }
                break;
            }
            case DataType::BUNDLE: {
                auto nested = source.getBundle(key);
                // The nested Bundle replaces the target's as a whole; their keys are not combined.
                // Merging {a: {y}} into {a: {x}} leaves a with just y.
                putBundle(key, deepCopy && nested ? nested->clone() : nested);
                break;
            }
            case DataType::BUNDLE_ARRAY: {
                auto list = source.getBundleArray(key);
                if (deepCopy && list) {
                    auto copy = std::make_shared<BundleList>();
                    copy->reserve(list->size());
                    for (const auto& element : *list) {
                        // Null elements are kept so that the others do not change their index.
                        copy->push_back(element ? element->clone() : nullptr);
                    }
                    putBundleArray(key, copy);
                } else {
                    putBundleArray(key, list);
                }
                break;
            }
            // Nothing is put here, so a value the target holds under such a key survives the
            // merge.
            default:
                break;  // removed keys and the kinds without storage
        }
    }
}

bool operator==(const Bundle& a, const Bundle& b) {
    // order_ holds no key twice, so equal counts plus finding each key of a in b prove that the
    // key sets match. A removed key still counts: a Bundle with one differs from a Bundle that
    // never had it.
    if (a.order_.size() != b.order_.size()) return false;
    for (const auto& key : a.order_) {
        auto bt = b.types_.find(key);
        // INT 5 and SHORT 5 hold the same integer but compare as unequal, because their codes
        // differ.
        if (bt == b.types_.end() || bt->second != a.getType(key)) return false;
        auto av = a.values_.find(key);
        auto bv = b.values_.find(key);
        static const BundleValue none;
        if (!sameValue(av == a.values_.end() ? none : av->second,
                       bv == b.values_.end() ? none : bv->second)) {
            return false;
        }
    }
    return true;
}

// Keys come out in put order, so two Bundles that compare equal can print differently.
std::string Bundle::toString() const {
    std::string out = "{";
    bool first = true;
    for (const auto& key : order_) {
        if (!first) out += ", ";
        first = false;
        out += key + ":" + std::string(DataType::name(getType(key))) + "=";
        auto it = values_.find(key);
        out += it == values_.end() ? "void" : describe(it->second);
    }
    return out + "}";
}

}  // namespace tw
