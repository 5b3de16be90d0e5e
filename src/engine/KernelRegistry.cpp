// The static side of Kernel: the class registry.
#include <algorithm>
#include <map>

#include "engine/Errors.h"
#include "engine/Kernel.h"

namespace tw {

namespace {

// Shared state of the static functions. beginModelDef writes classes and classnames together, as a
// lookup in each direction. defs is an ordered map, so lists made from it come out sorted by
// classname, and a pointer to one definition stays valid while others are added.
struct Registry {
    std::unordered_map<std::string, ModelClass> classes;          // classname -> class
    std::unordered_map<std::type_index, std::string> classnames;  // class -> classname
    std::map<std::string, ModelDef> defs;                         // classname -> definition
    std::optional<std::string> open;                              // open block
    // Grows with every change of the classes or their bases.
    std::uint64_t version = 1;
    // Classname numbers and, by number, the numbers of the class and its bases, made when
    // first asked for after a change.
    std::uint64_t indexedVersion = 0;
    std::unordered_map<std::string, int> indexes;
    std::vector<std::vector<int>> trees;
};

// Built on the first call, so it is ready for whichever definition block runs first, even during
// static initialization.
Registry& registry() {
    static Registry instance;
    return instance;
}

bool nothingRegistered() {
    const Registry& r = registry();
    return r.classes.empty() && r.defs.empty();
}

ModelDef& openDef(const char* error) {
    Registry& r = registry();
    if (!r.open) throw std::logic_error(error);
    return r.defs[*r.open];
}

const char* const kDefineError =
    "Property cannot be defined. Properties must be defined within beginModelDef() and "
    "endModelDef() block.";
const char* const kChangeError =
    "Property cannot be changed. Properties can only be changed within beginModelDef() and "
    "endModelDef() block.";

// Common end of the five define functions, which differ in type and in the two flags:
// defineProperty, defineOutput and defineInput set both, definePrototypeProperty only prototype,
// defineSaveProperty only save.
void declare(const std::string& name, int type, Text prettyName, bool prototype, bool save) {
    ModelDef& def = openDef(kDefineError);
    def.setProperty(PropertyDef{name, type, std::move(prettyName), prototype, save});
}

// The effective definition of the name for the open class, to be redeclared changed.
PropertyDef effectiveForChange(const std::string& name) {
    ModelDef& def = openDef(kChangeError);
    // Searches the bases too, since an inherited property has no entry on the open class. The
    // result is a copy: the caller alters it and stores it on the open class, which leaves the
    // base's entry as it was. A property already omitted is not found and throws.
    std::optional<PropertyDef> current = Kernel::getPropertyDef(def.name, name);
    if (!current) {
        throw ReferenceError("Property '" + name + "' cannot be changed. It is not defined on '" +
                             def.name + "' or its base classes.");
    }
    return *current;
}

}  // namespace

void Kernel::defineClasses(const std::vector<ModelClass>& classes) {
    for (const ModelClass& cls : classes) {
        // Tested just before each turn, because an earlier block may have registered this class as
        // its base. A class without a define function is skipped.
        if (!isRegistered(cls) && cls.define) cls.define();
    }
}

void Kernel::destroyClasses() {
    Registry& r = registry();
    r.classes.clear();
    r.classnames.clear();
    r.defs.clear();
    r.open.reset();
    // The version goes on growing and is not reset, so numbers made earlier cannot pass for
    // current ones. Pointers from getModelDef and getClassFromClassname are no longer valid after
    // this call.
    ++r.version;
}

bool Kernel::isRegistered(const ModelClass& cls) {
    return registry().classnames.count(cls.type) != 0;
}

void Kernel::beginModelDef(const std::string& classname, const ModelClass& cls,
                           const std::optional<ModelClass>& base) {
    Registry& r = registry();
    if (r.open) return;
    // Bases first: a base whose block has not run yet runs it now, before this one opens.
    if (base && !isRegistered(*base) && base->define && base->type != cls.type) base->define();
    r.classes[classname] = cls;
    r.classnames[cls.type] = classname;
    // Opened only after the base's block has run, since that block would be ignored if this one
    // were already open.
    r.open = classname;
    // Only classes and bases count for the version; the declarations that follow do not change it,
    // as the numbered trees hold no properties.
    ++r.version;
    // A classname defined before keeps its definition and base, and the new block's declarations
    // go into it.
    if (r.defs.count(classname) == 0) {
        ModelDef def;
        def.name = classname;
        // Stays empty when the base is not registered, for instance because it has no define
        // function; the class then counts as a root.
        if (base) def.base = getClassnameFromClass(*base);
        r.defs.emplace(classname, std::move(def));
    }
}

void Kernel::defineProperty(const std::string& name, int type, Text prettyName) {
    declare(name, type, std::move(prettyName), true, true);
}

void Kernel::definePrototypeProperty(const std::string& name, int type, Text prettyName) {
    declare(name, type, std::move(prettyName), true, false);
}

void Kernel::defineSaveProperty(const std::string& name, int type, Text prettyName) {
    declare(name, type, std::move(prettyName), false, true);
}

void Kernel::defineOutput(const std::string& name, Text prettyName) {
    declare(name, DataType::OUTPUT, std::move(prettyName), true, true);
}

void Kernel::defineInput(const std::string& name, Text prettyName) {
    declare(name, DataType::INPUT, std::move(prettyName), true, true);
}

// Stores an entry with both flags off instead of erasing one. Lookups stop at the nearest entry,
// so this one hides the base's, while a missing one would let the base's show through.
void Kernel::omitProperty(const std::string& name) {
    PropertyDef def = effectiveForChange(name);
    def.prototype = false;
    def.save = false;
    openDef(kChangeError).setProperty(std::move(def));
}

void Kernel::omitSaveProperty(const std::string& name) {
    PropertyDef def = effectiveForChange(name);
    def.save = false;
    openDef(kChangeError).setProperty(std::move(def));
}

void Kernel::omitPrototypeProperty(const std::string& name) {
    PropertyDef def = effectiveForChange(name);
    def.prototype = false;
    openDef(kChangeError).setProperty(std::move(def));
}

void Kernel::changePropertyPrettyName(const std::string& name, Text prettyName) {
    PropertyDef def = effectiveForChange(name);
    def.prettyName = std::move(prettyName);
    openDef(kChangeError).setProperty(std::move(def));
}

void Kernel::endModelDef() {
    registry().open.reset();
}

bool Kernel::isDefiningModel() {
    return registry().open.has_value();
}

const ModelClass* Kernel::getClassFromClassname(const std::string& classname) {
    Registry& r = registry();
    if (nothingRegistered()) return nullptr;
    auto it = r.classes.find(classname);
    if (it == r.classes.end()) {
        throw ReferenceError("Definition for '" + classname +
                             "' cannot be found. Please point to the Class reference using "
                             "Kernel.defineClasses().");
    }
    return &it->second;
}

Text Kernel::getClassnameFromClass(const ModelClass& cls) {
    const Registry& r = registry();
    auto it = r.classnames.find(cls.type);
    if (it == r.classnames.end()) return std::nullopt;
    return it->second;
}

Text Kernel::getBaseClassname(const std::string& classname) {
    const ModelDef* def = getModelDef(classname);
    return def ? def->base : std::nullopt;
}

std::vector<std::string> Kernel::getClassnameTree(const std::string& classname) {
    std::vector<std::string> tree{classname};
    Text base = getBaseClassname(classname);
    // Bounded by the number of definitions, so a faulty cycle cannot loop for ever.
    std::size_t guard = registry().defs.size();
    while (base && guard-- > 0) {
        tree.push_back(*base);
        base = getBaseClassname(*base);
    }
    return tree;
}

namespace {
// Rebuilds numbers and trees if the version has moved on, else returns at once. The first pass
// numbers the definitions in sorted order, the second turns each class's tree into numbers. With
// just box, based on item, and item itself defined, box gets 0 and item 1, so trees[0] holds 0, 1
// and trees[1] holds 1.
void indexClasses() {
    Registry& r = registry();
    if (r.indexedVersion == r.version) return;
    r.indexes.clear();
    r.trees.clear();
    auto number = [&r](const std::string& name) {
        // The size is read before the insert, so a new name gets the next free number: 2 when two
        // names are held. A known name keeps its number.
        auto [it, added] = r.indexes.try_emplace(name, static_cast<int>(r.indexes.size()));
        return it->second;
    };
    for (const auto& [name, def] : r.defs) number(name);
    r.trees.resize(r.indexes.size());
    for (const auto& [name, def] : r.defs) {
        std::vector<int> tree;
        for (const std::string& step : Kernel::getClassnameTree(name)) tree.push_back(number(step));
        const int at = r.indexes.at(name);
        if (r.trees.size() < r.indexes.size()) r.trees.resize(r.indexes.size());
        r.trees[static_cast<std::size_t>(at)] = std::move(tree);
    }
    r.trees.resize(r.indexes.size());
    // A base named without a definition of its own is its own whole tree.
    for (const auto& [name, at] : r.indexes) {
        auto& tree = r.trees[static_cast<std::size_t>(at)];
        if (tree.empty()) tree.push_back(at);
    }
    // Marked current last: if building throws, the next call starts over.
    r.indexedVersion = r.version;
}
}  // namespace

std::uint64_t Kernel::registryVersion() {
    return registry().version;
}

int Kernel::classIndexOf(const std::string& classname) {
    indexClasses();
    const Registry& r = registry();
    auto it = r.indexes.find(classname);
    return it == r.indexes.end() ? -1 : it->second;
}

int Kernel::classIndexCount() {
    indexClasses();
    return static_cast<int>(registry().trees.size());
}

// The reference holds until the numbers are rebuilt. An index out of range gives an empty list, so
// the -1 of classIndexOf can be passed in untested.
const std::vector<int>& Kernel::classIndexTree(int index) {
    indexClasses();
    static const std::vector<int> none;
    const Registry& r = registry();
    if (index < 0 || static_cast<std::size_t>(index) >= r.trees.size()) return none;
    return r.trees[static_cast<std::size_t>(index)];
}

bool Kernel::extendsBaseClassname(const std::string& classname, const std::string& base) {
    // The tree begins with the classname itself, so without this test a class would extend itself.
    if (classname == base) return false;
    const auto tree = getClassnameTree(classname);
    return std::find(tree.begin(), tree.end(), base) != tree.end();
}

std::vector<std::string> Kernel::getAllClassnames() {
    std::vector<std::string> names;
    for (const auto& [name, def] : registry().defs) names.push_back(name);
    return names;
}

std::vector<std::string> Kernel::getDefinedClassnames() {
    std::vector<std::string> names;
    for (const auto& [name, def] : registry().defs) {
        if (name != "model" && name != "prop" && name != "entity") names.push_back(name);
    }
    return names;
}

// Keeps the leaves of the hierarchy: with crate based on box and nothing based on crate, box is
// dropped and crate is kept.
std::vector<std::string> Kernel::getDefinedTopLevelClassnames() {
    const std::vector<std::string> defined = getDefinedClassnames();
    std::vector<std::string> top;
    for (const auto& name : defined) {
        const bool extended = std::any_of(defined.begin(), defined.end(), [&](const auto& other) {
            return extendsBaseClassname(other, name);
        });
        if (!extended) top.push_back(name);
    }
    return top;
}

const ModelDef* Kernel::getModelDef(const std::string& classname) {
    const Registry& r = registry();
    auto it = r.defs.find(classname);
    return it == r.defs.end() ? nullptr : &it->second;
}

std::vector<const ModelDef*> Kernel::getModelDefs() {
    std::vector<const ModelDef*> defs;
    for (const auto& [name, def] : registry().defs) defs.push_back(&def);
    return defs;
}

// Walks from the class towards the root and stops at the nearest entry of that name. An omitted
// entry also ends the walk, with no result, even when a base declares the property. Without
// inherit only the class's own entry counts.
std::optional<PropertyDef> Kernel::getPropertyDef(const std::string& classname,
                                                  const std::string& name, bool inherit) {
    std::string current = classname;
    std::size_t guard = registry().defs.size() + 1;
    while (guard-- > 0) {
        const ModelDef* def = getModelDef(current);
        if (!def) return std::nullopt;
        const PropertyDef* own = def->getProperty(name);
        if (!own) {
            if (!inherit || !def->base) return std::nullopt;
            current = *def->base;
            continue;
        }
        if (own->isOmitted()) return std::nullopt;
        return *own;
    }
    return std::nullopt;
}

std::vector<std::string> Kernel::getPropertyNames(const std::string& classname, bool inherit) {
    std::vector<std::string> names;
    const ModelDef* def = getModelDef(classname);
    if (!def) return names;
    if (!inherit) {
        for (const auto& property : def->properties()) {
            if (!property.isOmitted()) names.push_back(property.name);
        }
        return names;
    }
    std::vector<std::string> tree = getClassnameTree(classname);
    // Root first, so base properties lead the list and a redeclared one keeps its place. For a
    // base with a and b and a class that omits a and adds c, the list goes from a, b to b, c.
    std::reverse(tree.begin(), tree.end());
    for (const auto& cls : tree) {
        const ModelDef* classDef = getModelDef(cls);
        if (!classDef) continue;
        for (const auto& property : classDef->properties()) {
            auto it = std::find(names.begin(), names.end(), property.name);
            if (it != names.end()) {
                if (property.isOmitted()) names.erase(it);
            } else if (!property.isOmitted()) {
                names.push_back(property.name);
            }
        }
    }
    return names;
}

std::vector<PropertyDef> Kernel::getPropertyDefs(const std::string& classname, bool inherit) {
    std::vector<PropertyDef> defs;
    for (const auto& name : getPropertyNames(classname, inherit)) {
        // Takes the same inherit as the name list, so each name resolves to its nearest
        // definition.
        if (auto def = getPropertyDef(classname, name, inherit)) defs.push_back(*def);
    }
    return defs;
}

}  // namespace tw
