// The class registry's records: a PropertyDef is one declared property of a model class
// (type code, editor label, whether prototypes and saves carry it); a ModelDef is the table
// of one classname's own declarations plus its base classname; a ModelClass is the C++ side
// of a classname: its type key, its factory and its definition block.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Bundle.h"

namespace tw {

class Model;

struct PropertyDef {
    std::string name;
    int type = DataType::VOID;
    Text prettyName;
    bool prototype = false;
    bool save = false;

    // A definition with neither flag hides an inherited one of the same name.
    bool isOmitted() const { return !prototype && !save; }
    bool operator==(const PropertyDef&) const = default;
};

class ModelDef {
  public:
    std::string name;
    Text base;

    // The class's own definition of the name, or null. The pointer stays valid until the
    // next declaration in this class.
    const PropertyDef* getProperty(const std::string& propertyName) const;
    // Own definitions in the order they were first declared.
    const std::vector<PropertyDef>& properties() const { return properties_; }
    // Adds, or replaces in place, the definition of that name.
    void setProperty(PropertyDef def);

  private:
    std::vector<PropertyDef> properties_;
    std::unordered_map<std::string, std::size_t> index_;
};

// The C++ class behind a classname.
struct ModelClass {
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<Model>()> create;  // null for an abstract class
    void (*define)() = nullptr;                      // the class's definition block
};

// The ModelClass of T: T must derive from Model and declare `static void defineClass()`,
// its definition block (see Model.h).
template <class T>
ModelClass classOf() {
    static_assert(std::is_base_of_v<Model, T>, "model classes derive from Model");
    ModelClass cls;
    cls.type = typeid(T);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        cls.create = [] { return std::shared_ptr<Model>(std::make_shared<T>()); };
    }
    cls.define = &T::defineClass;
    return cls;
}

}  // namespace tw
