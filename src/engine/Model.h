// Model: the base of every simulated object a kernel holds. A model has a registered
// classname, an optional targetname by which other models address it, a kernel-wide id,
// and named outputs and inputs. Models never call each other for game events: a model
// fires an output, and the output delivers to bound inputs, to the inputs named by its
// target records on the models the kernel finds, and to listeners.
//
// Writing a model class
// ---------------------
// A class does three things: declares its properties in a definition block (a static
// `defineClass`, run once by the class registry, bases first), binds each declared property
// to a member in its constructor, and creates its outputs and inputs in its constructor.
//
//     class PushBlock : public Movable {
//     public:
//         PushBlock() {
//             setClassname("pushBlock");
//             bindProperty("weight", weight);                    // a field
//             bindProperty("label", [this] { return label(); },  // an accessor pair
//                          [this](const Text& v) { setLabel(v); });
//             bindSerializable("path", path);                    // an ISerializable member
//             createOutput("onPushed");
//             createInput("characterMove", &PushBlock::characterMove);
//         }
//         static void defineClass() {
//             Kernel::beginModelDef("pushBlock", classOf<PushBlock>(), classOf<Movable>());
//             Kernel::defineProperty("weight", DataType::INT, "Weight");
//             Kernel::definePrototypeProperty("label", DataType::UTF_STRING, "Label");
//             Kernel::defineSaveProperty("path", DataType::SERIALIZABLE);
//             Kernel::defineOutput("onPushed", "On Pushed");
//             Kernel::defineInput("characterMove", "Character Move");
//             Kernel::endModelDef();
//         }
//         void characterMove(const InputData& data);
//         int weight = 1;
//         ...
//     };
//
// bindProperty accepts a reference to a field of type bool, any integer, float, double,
// std::string, Text (optional text), BoolListPtr, IntListPtr, DoubleListPtr, StringListPtr,
// ByteBufferPtr, BundlePtr or BundleListPtr, or a getter/setter pair over one of those.
// The declared type code decides which Bundle get or put is used; the value is converted
// to the member's type (an INT property into a double field works, and so does a FLOAT
// into an int field, truncated). OUTPUT and INPUT properties need no binding: they are the
// model's outputs and inputs of that name. Binding an accessor pair makes reads and writes
// go through overrides, so virtual accessors keep working.
//
// Holding other models
// --------------------
// The kernel owns its models (std::shared_ptr). Anything else that needs to remember a
// model keeps a ModelRef (std::weak_ptr<Model>, from handle()) and locks it before use: a
// removed model has expired, or is destroyed (isDestroyed()) if someone still shares it.
// Delayed calls and listeners capture a ModelRef, never a raw pointer. The Model* in an
// InputData is valid only during the call that receives it. The owner given to init is
// remembered through its handle, so it must be a model held by a shared_ptr.
//
// Outputs and inputs are best created in the constructor: init initialises those held so
// far; one added later is initialised when it is added.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/Bundle.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "engine/InputData.h"
#include "engine/Output.h"

namespace tw {

class Kernel;
class Model;

using ModelPtr = std::shared_ptr<Model>;
using ModelRef = std::weak_ptr<Model>;

namespace detail {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// The member's value as a Bundle value.
template <class T>
BundleValue toBundleValue(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value;
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return static_cast<std::int32_t>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<double>(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Text(value);
    } else if constexpr (std::is_same_v<T, Text>) {
        return value;
    } else {
        static_assert(IsSharedPtr<T>::value, "unsupported member type for a model property");
        return value;
    }
}

bool valueToBool(const BundleValue& value);
double valueToDouble(const BundleValue& value);
std::int32_t valueToInt(const BundleValue& value);

// A Bundle value converted to the member's type.
template <class T>
T fromBundleValue(const BundleValue& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return valueToBool(value);
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return static_cast<T>(valueToInt(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(valueToDouble(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        const auto* text = std::get_if<Text>(&value);
        return text && *text ? **text : std::string();
    } else if constexpr (std::is_same_v<T, Text>) {
        const auto* text = std::get_if<Text>(&value);
        return text ? *text : Text();
    } else {
        static_assert(IsSharedPtr<T>::value, "unsupported member type for a model property");
        const auto* p = std::get_if<T>(&value);
        return p ? *p : T();
    }
}

}  // namespace detail

class Model : public std::enable_shared_from_this<Model> {
  public:
    Model();
    virtual ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Definition block of "model".
    static void defineClass();

    // Stores kernel, owner and targetname (replacing any earlier targetname, absent
    // included), then initialises every output and input held so far.
    virtual void init(Kernel* kernel, Text targetname = std::nullopt, Model* owner = nullptr);
    // Clears kernel and owner, destroys every output and input and drops both maps.
    virtual void destroy();
    virtual void activate();
    virtual void deactivate();
    virtual void kill();

    bool isActive() const { return active_; }
    bool isDead() const { return dead_; }
    bool isDestroyed() const { return destroyed_; }
    const std::string& classname() const { return classname_; }
    // The registry's number of the classname (Kernel::classIndexOf), looked up once.
    int classIndex() const;
    int id() const { return id_; }
    // Takes effect only while the id is negative.
    void setID(int id) {
        if (id_ < 0) id_ = id;
    }
    const Text& targetname() const { return targetname_; }
    // Re-indexes the model in its kernel, which moves it to the end of the index lists.
    void setTargetname(Text targetname);
    bool isIndexable() const { return indexable_; }
    void setIndexable(bool value) { indexable_ = value; }
    bool isSavable() const { return savable_; }
    void setSavable(bool value) { savable_ = value; }
    ModelPtr owner() const { return owner_.lock(); }
    Kernel* kernel() const { return kernel_; }
    // A weak handle to this model; empty for a model that no shared_ptr owns.
    ModelRef handle() { return weak_from_this(); }
    std::string toString() const;

    // Outputs.
    std::shared_ptr<Output> createOutput(const std::string& name);
    // Throws ReferenceError when the name is taken.
    std::shared_ptr<Output> addOutput(std::shared_ptr<Output> output);
    std::shared_ptr<Output> removeOutput(const std::string& name, bool destroy = true);
    std::shared_ptr<Output> getOutput(const std::string& name) const;
    bool hasOutput(const std::string& name) const { return getOutput(name) != nullptr; }
    const std::vector<std::shared_ptr<Output>>& outputs() const { return outputs_; }
    bool addOutputListener(const std::string& outputName, FunctionKey key,
                           Output::Listener listener);
    bool addOutputTarget(const std::string& outputName, const std::string& inputName,
                         Text classname = std::nullopt, Text targetname = std::nullopt);
    bool addOutputInput(const std::string& outputName, std::shared_ptr<Input> input);
    bool fireOutput(const std::string& name, Model* activator = nullptr,
                    BundlePtr params = nullptr);

    // Inputs.
    std::shared_ptr<Input> createInput(const std::string& name, Input::Handler handler);
    template <class M>
    std::shared_ptr<Input> createInput(const std::string& name,
                                       void (M::*method)(const InputData&)) {
        M* self = static_cast<M*>(this);
        return createInput(name, [self, method](const InputData& data) { (self->*method)(data); });
    }
    // Throws ReferenceError when the name is taken.
    std::shared_ptr<Input> addInput(std::shared_ptr<Input> input);
    std::shared_ptr<Input> removeInput(const std::string& name, bool destroy = true);
    std::shared_ptr<Input> getInput(const std::string& name) const;
    bool hasInput(const std::string& name) const { return getInput(name) != nullptr; }
    const std::vector<std::shared_ptr<Input>>& inputs() const { return inputs_; }

    // Configuration from Bundles through the class definitions of the registry.
    void prototype(const Bundle& bundle);
    void restore(const Bundle& bundle);
    void save(Bundle& bundle);

    // Named member access, as bound by the class.
    bool hasMember(const std::string& name) const { return members_.count(name) != 0; }
    // The member's value; std::monostate for an unbound name or a serializable member.
    BundleValue getMember(const std::string& name) const;
    // False for an unbound name.
    bool setMember(const std::string& name, const BundleValue& value);

  protected:
    void setClassname(std::string classname) {
        classname_ = std::move(classname);
        classIndexVersion_ = 0;
    }

    template <class T>
    void bindProperty(const std::string& name, T& field) {
        T* p = &field;
        members_[name] =
            Member{[p] { return detail::toBundleValue(*p); },
                   [p](const BundleValue& v) { *p = detail::fromBundleValue<T>(v); }, nullptr};
    }
    template <class Get, class Set>
    void bindProperty(const std::string& name, Get getter, Set setter) {
        using T = std::decay_t<std::invoke_result_t<Get>>;
        members_[name] = Member{
            [getter] { return detail::toBundleValue(getter()); },
            [setter](const BundleValue& v) { setter(detail::fromBundleValue<T>(v)); }, nullptr};
    }
    void bindSerializable(const std::string& name, ISerializable& member) {
        ISerializable* p = &member;
        members_[name] = Member{nullptr, nullptr, [p] { return p; }};
    }
    // For a member object that may be absent or replaced.
    void bindSerializable(const std::string& name, std::function<ISerializable*()> member) {
        members_[name] = Member{nullptr, nullptr, std::move(member)};
    }

    // Reads one property from a Bundle (prototype and restore). Subclasses extend it for
    // names they treat specially and pass the rest on.
    virtual void deserializeProperty(const std::string& name, int type, const Bundle& bundle);
    // Writes one property to a Bundle (save).
    virtual void serializeProperty(Bundle& bundle, const std::string& name, int type);

  private:
    struct Member {
        std::function<BundleValue()> get;
        std::function<void(const BundleValue&)> set;
        std::function<ISerializable*()> serializable;
    };

    void readProperties(const Bundle& bundle, bool fromSave);
    bool hasProperty(const std::string& name) const {
        return hasMember(name) || hasOutput(name) || hasInput(name);
    }

    std::string classname_ = "model";
    mutable int classIndex_ = -1;
    mutable std::uint64_t classIndexVersion_ = 0;
    Text targetname_;
    int id_ = -1;
    bool active_ = false;
    bool dead_ = false;
    bool destroyed_ = false;
    bool indexable_ = true;
    bool savable_ = true;
    ModelRef owner_;
    Kernel* kernel_ = nullptr;
    std::vector<std::shared_ptr<Output>> outputs_;
    std::vector<std::shared_ptr<Input>> inputs_;
    std::unordered_map<std::string, Member> members_;
};

}  // namespace tw
