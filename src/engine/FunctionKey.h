// Functions cannot be compared in C++, so code that registers a callback it may later need
// to find again (an output listener, a delayed call) names it with a FunctionKey: the object
// that owns the callback and a name it chooses. Two keys are equal when both parts are.
#pragma once

#include <functional>
#include <string>

namespace tw {

struct FunctionKey {
    const void* owner = nullptr;
    std::string name;

    bool operator==(const FunctionKey&) const = default;
};

}  // namespace tw
