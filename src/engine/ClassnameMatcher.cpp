/*
 * Turns a list of classnames into one yes-or-no byte per class number, so a query costs an index
 * instead of a walk through the bases. A query first calls resolve when the list's address, its
 * length or the registry version differs from what the table was built for.
 */
#include "engine/ClassnameMatcher.h"

#include <algorithm>

#include "engine/Kernel.h"
#include "engine/Model.h"

namespace tw {

bool ClassnameMatcher::matches(const Model& model, const StringListPtr& list) const {
    if (!list || list->empty()) return false;
    const int index = model.classIndex();
    if (index < 0) {
        // A classname the registry does not know is its own whole tree.
        return std::find(list->begin(), list->end(), model.classname()) != list->end();
    }
    if (list.get() != list_ || list->size() != size_ || Kernel::registryVersion() != registry_)
        resolve(*list);
    const auto at = static_cast<std::size_t>(index);
    return at < verdicts_.size() && verdicts_[at] != 0;
}

void ClassnameMatcher::resolve(const StringList& list) const {
    const int count = Kernel::classIndexCount();
    std::vector<std::uint8_t> named(static_cast<std::size_t>(count), 0);
    for (const std::string& name : list) {
        const int index = Kernel::classIndexOf(name);
        // Names without a class number add nothing to the table; matches compares them as text,
        // for models that have no number either.
        if (index >= 0) named[static_cast<std::size_t>(index)] = 1;
    }
    verdicts_.assign(static_cast<std::size_t>(count), 0);
    for (int cls = 0; cls < count; ++cls) {
        for (int step : Kernel::classIndexTree(cls)) {
            if (named[static_cast<std::size_t>(step)]) {
                // One listed class in the tree settles the verdict.
                verdicts_[static_cast<std::size_t>(cls)] = 1;
                break;
            }
        }
    }
    list_ = &list;
    size_ = list.size();
    registry_ = Kernel::registryVersion();
}

}  // namespace tw
