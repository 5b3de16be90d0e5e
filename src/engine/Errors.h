// Errors the engine raises for programming mistakes (a duplicate output name, a property
// missing on a model, an unregistered classname). They are logic errors: code that triggers
// one is wrong, so nothing catches them on the way up. Run-time failures are logged instead.
#pragma once

#include <stdexcept>
#include <string>

namespace tw {

// A name that refers to nothing, or to something that must not exist twice.
class ReferenceError : public std::logic_error {
  public:
    explicit ReferenceError(const std::string& what) : std::logic_error(what) {}
};

}  // namespace tw
