/*
 * Implements the base model: a registry-driven property store, a set of named outputs and inputs,
 * and a small lifecycle. The constructor binds property names to getter and setter closures and
 * creates the lifecycle outputs; init then attaches them to a kernel, activate and deactivate
 * register and unregister them there, and destroy drops them. Bundles pass through the class
 * definitions: prototype and restore read the keys a bundle holds, save writes the properties
 * marked for saving, and both convert values between the declared type code and the bound member's
 * type. Names tie it together, since a defined property must match a bound member, an output or an
 * input of the instance.
 */
#include "engine/Model.h"

#include <algorithm>
#include <cmath>

#include "engine/Kernel.h"

namespace tw {

namespace detail {

// Tests the alternatives one by one. Text counts as true when present and not empty, so "0" and
// "false" are both true.
bool valueToBool(const BundleValue& value) {
    if (const auto* b = std::get_if<bool>(&value)) return *b;
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i != 0;
    // NaN compares unequal to 0, so without the explicit check it would come out true.
    if (const auto* d = std::get_if<double>(&value)) return *d != 0 && !std::isnan(*d);
    if (const auto* t = std::get_if<Text>(&value)) return t->has_value() && !(*t)->empty();
    if (std::holds_alternative<std::monostate>(value)) return false;
    return std::visit(
        [](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            // A list, buffer or nested bundle is true when its pointer is set, even if it holds no
            // elements.
            if constexpr (IsSharedPtr<T>::value) {
                return x != nullptr;
            } else {
                return false;
            }
        },
        value);
}

// Anything that is not a double, int32 or bool becomes NaN. serializeProperty relies on this: it
// leaves a NaN out of the bundle instead of writing a made-up number.
double valueToDouble(const BundleValue& value) {
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    if (const auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    return std::nan("");
}

// Values with no numeric meaning become 0, so unlike valueToDouble the result does not tell a real
// zero from a failed conversion.
std::int32_t valueToInt(const BundleValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) return toInt32(*d);
    if (const auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    return 0;
}

}  // namespace detail

namespace {

// The value a typed get of the code reads from the Bundle.
BundleValue readTyped(const Bundle& bundle, const std::string& name, int type) {
    // Narrow types share the getter of their wide form: BYTE and SHORT read as INT, FLOAT as
    // DOUBLE. The declared width matters only in serializeProperty, which picks a separate put for
    // each.
    switch (type) {
        case DataType::BOOL:
            return bundle.getBool(name);
        case DataType::BYTE:
        case DataType::SHORT:
        case DataType::INT:
            return bundle.getInt(name);
        case DataType::DOUBLE:
        case DataType::FLOAT:
            return bundle.getDouble(name);
        case DataType::LONG:
            return bundle.getLong(name);
        case DataType::UTF_STRING:
            return bundle.getUtfString(name);
        case DataType::BOOL_ARRAY:
            return bundle.getBoolArray(name);
        case DataType::BYTE_ARRAY:
            return bundle.getByteArray(name);
        case DataType::DOUBLE_ARRAY:
        case DataType::FLOAT_ARRAY:
            return bundle.getDoubleArray(name);
        case DataType::LONG_ARRAY:
            return bundle.getLongArray(name);
        case DataType::INT_ARRAY:
        case DataType::SHORT_ARRAY:
            return bundle.getIntArray(name);
        case DataType::UTF_STRING_ARRAY:
            return bundle.getUtfStringArray(name);
        case DataType::BUNDLE:
            return bundle.getBundle(name);
        case DataType::BUNDLE_ARRAY:
            return bundle.getBundleArray(name);
        default:
            // The setter that receives this converts it to the member's fallback: false, 0, NaN,
            // an empty string, absent text or a null pointer.
            return std::monostate{};
    }
}

// A mismatch never throws here; it yields the fallback of T. An int32 asked for as Text, for
// example, comes back absent.
template <class T>
T valueAs(const BundleValue& value) {
    return detail::fromBundleValue<T>(value);
}

}  // namespace

// Caches the registry lookup in mutable fields, so a const call may write them. The number is kept
// together with the registry version it was read under and looked up again once that version
// differs.
int Model::classIndex() const {
    const std::uint64_t version = Kernel::registryVersion();
    if (classIndexVersion_ != version) {
        classIndex_ = Kernel::classIndexOf(classname_);
        classIndexVersion_ = version;
    }
    return classIndex_;
}

// The closures capture this, which stays valid because a model can be neither copied nor assigned.
// kernel_ is still null at this point, so createOutput only stores the outputs; init and activate
// do the rest. A subclass constructor runs later, and binding one of these names again there
// replaces the binding made here.
Model::Model() {
    // Assigns the field directly, so setMember("id", 7) replaces an id already given, whereas
    // setID acts only while the id is negative.
    bindProperty(
        "id", [this] { return id_; }, [this](int v) { id_ = v; });
    bindProperty(
        "classname", [this] { return classname_; },
        [this](const std::string& v) { classname_ = v; });
    // Plain assignment without touching the kernel's index; setTargetname is the call that
    // re-indexes.
    bindProperty(
        "targetname", [this] { return targetname_; }, [this](const Text& v) { targetname_ = v; });
    bindProperty(
        "isIndexable", [this] { return indexable_; }, [this](bool v) { indexable_ = v; });
    bindProperty(
        "isSavable", [this] { return savable_; }, [this](bool v) { savable_ = v; });
    createOutput(ModelEvent::ACTIVATE);
    createOutput(ModelEvent::DEACTIVATE);
    createOutput(ModelEvent::DEATH);
}

Model::~Model() = default;

// The define calls name no class, so they must stand between beginModelDef and endModelDef. Each
// name has to be bound or created by the constructor as well, because reading or writing a defined
// property the instance lacks throws ReferenceError.
void Model::defineClass() {
    Kernel::beginModelDef("model", classOf<Model>());
    Kernel::defineSaveProperty("id", DataType::INT, "ID");
    Kernel::defineSaveProperty("classname", DataType::UTF_STRING, "Classname");
    Kernel::defineProperty("targetname", DataType::UTF_STRING, "Targetname");
    Kernel::definePrototypeProperty("isIndexable", DataType::BOOL, "Is Indexable");
    Kernel::definePrototypeProperty("isSavable", DataType::BOOL, "Is Savable");
    Kernel::defineOutput(ModelEvent::ACTIVATE, "On Activate");
    Kernel::defineOutput(ModelEvent::DEACTIVATE, "On Deactivate");
    Kernel::defineOutput(ModelEvent::DEATH, "On Death");
    Kernel::endModelDef();
}

void Model::init(Kernel* kernel, Text targetname, Model* owner) {
    kernel_ = kernel;
    // weak_from_this gives an empty handle when no shared_ptr holds the owner, and owner() then
    // returns null.
    owner_ = owner ? owner->weak_from_this() : ModelRef();
    targetname_ = std::move(targetname);
    for (const auto& output : outputs_) output->init(this, kernel_);
    for (const auto& input : inputs_) input->init(this);
}

// Does not unregister anything from the kernel. Since kernel_ is cleared here and the lists are
// emptied, a later deactivate can neither reach the kernel nor fire, so an active model has to be
// deactivated first.
void Model::destroy() {
    kernel_ = nullptr;
    owner_.reset();
    for (const auto& output : outputs_) output->destroy();
    for (const auto& input : inputs_) input->destroy();
    outputs_.clear();
    inputs_.clear();
    destroyed_ = true;
}

void Model::activate() {
    if (active_) return;
    // Set before the loop so that an output added by a kernel listener meanwhile is registered by
    // addOutput itself; the copy being walked would miss it.
    active_ = true;
    if (kernel_) {
        // Copies: a kernel listener may add outputs to this model.
        auto outputs = outputs_;
        for (const auto& output : outputs) kernel_->addOutput(output);
        auto inputs = inputs_;
        for (const auto& input : inputs) kernel_->addInput(input);
    }
    // Comes last, so outputs and inputs are already registered with the kernel when listeners hear
    // of the activation.
    fireOutput(ModelEvent::ACTIVATE);
}

// Mirrors activate in reverse: the event fires first, while the outputs and inputs are still
// registered, and only then are they removed. Clearing the flag up front makes a nested call from
// a listener return at once.
void Model::deactivate() {
    if (!active_) return;
    active_ = false;
    fireOutput(ModelEvent::DEACTIVATE);
    if (kernel_) {
        auto outputs = outputs_;
        for (const auto& output : outputs) kernel_->removeOutput(output);
        auto inputs = inputs_;
        for (const auto& input : inputs) kernel_->removeInput(input);
    }
}

// Only marks the model dead and announces it; deactivating and destroying remain separate calls.
// The flag is never reset, so this fires the death output at most once.
void Model::kill() {
    if (dead_) return;
    dead_ = true;
    fireOutput(ModelEvent::DEATH);
}

void Model::setTargetname(Text targetname) {
    const bool reindex = kernel_ && indexable_;
    // The kernel gets only the model pointer, so the old targetname must still be in place while
    // the entry is taken out, and the new one stored before it is put back.
    if (reindex) kernel_->deindexModel(this);
    targetname_ = std::move(targetname);
    if (reindex) kernel_->indexModel(this);
}

// With targetname "door" and id 7 the result is {classname='model', targetname='door', id=7}. The
// middle part is dropped when the targetname is absent, but an empty one still prints as ''.
std::string Model::toString() const {
    std::string text = "{classname='" + classname_ + "', ";
    if (targetname_) text += "targetname='" + *targetname_ + "', ";
    return text + "id=" + std::to_string(id_) + "}";
}

std::shared_ptr<Output> Model::createOutput(const std::string& name) {
    return addOutput(std::make_shared<Output>(name));
}

std::shared_ptr<Output> Model::addOutput(std::shared_ptr<Output> output) {
    if (!output) return nullptr;
    // getOutput returns the first match, so a second output of the same name could not be reached
    // by name. The check runs before the list changes, leaving the model untouched when it throws.
    if (hasOutput(output->name())) {
        throw ReferenceError("Cannot add Output '" + output->name() +
                             "'. An Output with that name already exists.");
    }
    outputs_.push_back(output);
    // One added after init would otherwise have no kernel and could never fire.
    if (kernel_) output->init(this, kernel_);
    // For a model not yet active, activate registers the whole list later.
    if (kernel_ && active_) kernel_->addOutput(output);
    return output;
}

// Returns the removed output even when it has been destroyed, and null when the name is unknown.
// Pass destroy as false to keep the detached output intact.
std::shared_ptr<Output> Model::removeOutput(const std::string& name, bool destroy) {
    auto it = std::find_if(outputs_.begin(), outputs_.end(),
                           [&name](const auto& o) { return o->name() == name; });
    if (it == outputs_.end()) return nullptr;
    // Takes a share before the erase, which invalidates the iterator and may release the last
    // other reference.
    std::shared_ptr<Output> output = *it;
    outputs_.erase(it);
    if (kernel_ && active_) kernel_->removeOutput(output);
    if (destroy) output->destroy();
    return output;
}

std::shared_ptr<Output> Model::getOutput(const std::string& name) const {
    for (const auto& output : outputs_) {
        if (output->name() == name) return output;
    }
    return nullptr;
}

// False covers two cases: no output of that name, or the output itself declining the listener.
// addOutputTarget and addOutputInput report the same way.
bool Model::addOutputListener(const std::string& outputName, FunctionKey key,
                              Output::Listener listener) {
    auto output = getOutput(outputName);
    return output && output->addListener(std::move(key), std::move(listener));
}

bool Model::addOutputTarget(const std::string& outputName, const std::string& inputName,
                            Text classname, Text targetname) {
    auto output = getOutput(outputName);
    return output && output->addTarget(inputName, std::move(classname), std::move(targetname));
}

bool Model::addOutputInput(const std::string& outputName, std::shared_ptr<Input> input) {
    auto output = getOutput(outputName);
    return output && output->addInput(std::move(input));
}

bool Model::fireOutput(const std::string& name, Model* activator, BundlePtr params) {
    // The local shared_ptr keeps the output alive for the whole call, even if a listener removes
    // it from this model while it fires.
    std::shared_ptr<Output> output = getOutput(name);
    if (!output) return false;
    return output->fire(activator, std::move(params));
}

std::shared_ptr<Input> Model::createInput(const std::string& name, Input::Handler handler) {
    return addInput(std::make_shared<Input>(name, std::move(handler)));
}

std::shared_ptr<Input> Model::addInput(std::shared_ptr<Input> input) {
    if (!input) return nullptr;
    if (hasInput(input->name())) {
        throw ReferenceError("Cannot add Input '" + input->name() +
                             "'. An Input with that name already exists.");
    }
    inputs_.push_back(input);
    // Runs with or without a kernel, unlike in addOutput, because an input is initialised with its
    // model alone.
    input->init(this);
    if (kernel_ && active_) kernel_->addInput(input);
    return input;
}

// Same contract as removeOutput: the input is returned even after being destroyed, and the kernel
// is told only while the model is active.
std::shared_ptr<Input> Model::removeInput(const std::string& name, bool destroy) {
    auto it = std::find_if(inputs_.begin(), inputs_.end(),
                           [&name](const auto& i) { return i->name() == name; });
    if (it == inputs_.end()) return nullptr;
    std::shared_ptr<Input> input = *it;
    inputs_.erase(it);
    if (kernel_ && active_) kernel_->removeInput(input);
    if (destroy) input->destroy();
    return input;
}

std::shared_ptr<Input> Model::getInput(const std::string& name) const {
    // Looked up by the name each input carries now, which deserialize may have changed.
    for (const auto& input : inputs_) {
        if (input->name() == name) return input;
    }
    return nullptr;
}

// Applies only the properties whose definition carries the prototype flag; other keys in the
// bundle are passed over.
void Model::prototype(const Bundle& bundle) {
    readProperties(bundle, false);
}

// Applies only the properties whose definition carries the save flag.
void Model::restore(const Bundle& bundle) {
    readProperties(bundle, true);
}

// Walks the keys of the bundle, not the definitions, so a property the bundle does not mention
// keeps its current value. Keys without a definition are skipped silently.
void Model::readProperties(const Bundle& bundle, bool fromSave) {
    for (const std::string& key : bundle.getAllKeys()) {
        std::optional<PropertyDef> def = Kernel::getPropertyDef(classname_, key);
        if (!def) continue;
        if (fromSave ? def->save : def->prototype) deserializeProperty(key, def->type, bundle);
    }
}

void Model::save(Bundle& bundle) {
    bundle.putUtfString("classname", classname_);
    // An absent or empty targetname leaves no key behind, so restoring such a bundle does not
    // touch the targetname.
    if (targetname_ && !targetname_->empty()) bundle.putUtfString("targetname", targetname_);
    // Driven by the definitions, so a member that is bound but never defined is not saved.
    for (const PropertyDef& def : Kernel::getPropertyDefs(classname_)) {
        if (def.save) serializeProperty(bundle, def.name, def.type);
    }
}

BundleValue Model::getMember(const std::string& name) const {
    auto it = members_.find(name);
    if (it == members_.end() || !it->second.get) return std::monostate{};
    return it->second.get();
}

// True means a setter ran, not that the value fitted. Writing text to "id", for instance, stores 0
// and still returns true.
bool Model::setMember(const std::string& name, const BundleValue& value) {
    auto it = members_.find(name);
    if (it == members_.end() || !it->second.set) return false;
    it->second.set(value);
    return true;
}

// Handles classname, targetname and id directly, without looking at the declared type or the
// bindings. Every other name must exist on the instance, and its type code then selects a nested
// object, an output, an input or a plain value.
void Model::deserializeProperty(const std::string& name, int type, const Bundle& bundle) {
    if (name == "classname") {
        classname_ = bundle.getUtfString(name).value_or("");
        return;
    }
    if (name == "targetname") {
        targetname_ = bundle.getUtfString(name);
        return;
    }
    // Overwrites any id already held, so that a restored model gets back its saved one.
    if (name == "id") {
        id_ = bundle.getInt(name);
        return;
    }
    // Reached when the registry defines a name that the constructor neither bound nor created.
    if (!hasProperty(name)) {
        throw ReferenceError("Property '" + name + "' does not exist on model '" + classname_ +
                             "'.");
    }
    switch (type) {
        case DataType::SERIALIZABLE: {
            auto it = members_.find(name);
            ISerializable* member = it != members_.end() && it->second.serializable
                                        ? it->second.serializable()
                                        : nullptr;
            BundlePtr nested = bundle.getBundle(name);
            // The existing object is updated in place. If either the object or the nested bundle
            // is missing, the member stays as it is.
            if (member && nested) member->deserialize(*nested);
            return;
        }
        case DataType::OUTPUT: {
            BundlePtr nested = bundle.getBundle(name);
            // Only an output the model already has is filled in; none is created from the bundle.
            if (auto output = getOutput(name); output && nested) output->deserialize(*nested);
            return;
        }
        case DataType::INPUT: {
            BundlePtr nested = bundle.getBundle(name);
            if (auto input = getInput(name); input && nested) input->deserialize(*nested);
            return;
        }
        default:
            break;
    }
    // SERIALIZABLE, OUTPUT and INPUT have returned above, so this accepts the plain value codes
    // from BOOL to BUNDLE_ARRAY. Any other code throws instead of storing a fallback value.
    const bool readable = type != DataType::VOID && type != DataType::OUTPUT &&
                          type != DataType::INPUT && type >= DataType::BOOL &&
                          type <= DataType::BUNDLE_ARRAY;
    if (!readable) {
        throw std::logic_error("Property type '" + std::to_string(type) +
                               "' not deserializable. Unable to deserialize '" + name + "'.");
    }
    // The result is ignored: a name that exists only as an output or input but is declared with a
    // plain type has no setter, and nothing is stored.
    setMember(name, readTyped(bundle, name, type));
}

void Model::serializeProperty(Bundle& bundle, const std::string& name, int type) {
    if (!hasProperty(name)) {
        throw ReferenceError("Property '" + name + "' does not exist on model '" + classname_ +
                             "'.");
    }
    auto member = members_.find(name);
    // False for outputs, inputs and serializable members, which have no getter. Most plain types
    // then write nothing.
    const bool hasValue = member != members_.end() && member->second.get;
    const BundleValue value = hasValue ? member->second.get() : BundleValue{};
    // The declared type decides the put, and the value is converted to suit it, so a double field
    // declared INT is stored as an integer.
    switch (type) {
        case DataType::BOOL:
            if (hasValue) bundle.putBool(name, valueAs<bool>(value));
            return;
        case DataType::BYTE:
            if (hasValue) bundle.putByte(name, valueAs<std::int32_t>(value));
            return;
        case DataType::SHORT:
            if (hasValue) bundle.putShort(name, valueAs<std::int32_t>(value));
            return;
        case DataType::INT:
            if (hasValue) bundle.putInt(name, valueAs<std::int32_t>(value));
            return;
        case DataType::DOUBLE:
        case DataType::FLOAT: {
            if (!hasValue) return;
            const double d = valueAs<double>(value);
            // With the key left out, a later restore keeps whatever the member holds then.
            if (std::isnan(d)) return;
            if (type == DataType::DOUBLE) {
                bundle.putDouble(name, d);
            } else {
                bundle.putFloat(name, d);
            }
            return;
        }
        case DataType::LONG:
        case DataType::LONG_ARRAY:
            return;
        case DataType::UTF_STRING: {
            Text text = valueAs<Text>(value);
            // Absent text is skipped, while a present but empty string is written.
            if (hasValue && text) bundle.putUtfString(name, std::move(text));
            return;
        }
        case DataType::BUNDLE: {
            BundlePtr nested = valueAs<BundlePtr>(value);
            // A null bundle is not written. The array cases below differ: they hand over the
            // pointer even if it is null.
            if (nested) bundle.putBundle(name, std::move(nested));
            return;
        }
        case DataType::BOOL_ARRAY:
            if (hasValue) bundle.putBoolArray(name, valueAs<BoolListPtr>(value));
            return;
        case DataType::BYTE_ARRAY:
            if (hasValue) bundle.putByteArray(name, valueAs<ByteBufferPtr>(value));
            return;
        case DataType::DOUBLE_ARRAY:
            if (hasValue) bundle.putDoubleArray(name, valueAs<DoubleListPtr>(value));
            return;
        case DataType::FLOAT_ARRAY:
            if (hasValue) bundle.putFloatArray(name, valueAs<DoubleListPtr>(value));
            return;
        case DataType::INT_ARRAY:
            if (hasValue) bundle.putIntArray(name, valueAs<IntListPtr>(value));
            return;
        case DataType::SHORT_ARRAY:
            if (hasValue) bundle.putShortArray(name, valueAs<IntListPtr>(value));
            return;
        case DataType::UTF_STRING_ARRAY:
            if (hasValue) bundle.putUtfStringArray(name, valueAs<StringListPtr>(value));
            return;
        case DataType::BUNDLE_ARRAY:
            if (hasValue) bundle.putBundleArray(name, valueAs<BundleListPtr>(value));
            return;
        case DataType::SERIALIZABLE: {
            ISerializable* object = member != members_.end() && member->second.serializable
                                        ? member->second.serializable()
                                        : nullptr;
            if (!object) return;
            // A null result from serialize means there is nothing to store, and no key is written;
            // outputs and inputs follow the same rule.
            if (BundlePtr nested = object->serialize()) bundle.putBundle(name, nested);
            return;
        }
        case DataType::OUTPUT: {
            // Needs no binding: the output is found by the property's name, just as
            // deserializeProperty finds it.
            auto output = getOutput(name);
            if (!output) return;
            if (BundlePtr nested = output->serialize()) bundle.putBundle(name, nested);
            return;
        }
        case DataType::INPUT: {
            auto input = getInput(name);
            if (!input) return;
            if (BundlePtr nested = input->serialize()) bundle.putBundle(name, nested);
            return;
        }
        // An unsupported code fails loudly during save, matching the error deserializeProperty
        // raises on reading.
        default:
            throw std::logic_error("Property type '" + std::to_string(type) +
                                   "' not serializable. Unable to serialize '" + name + "'.");
    }
}

}  // namespace tw
