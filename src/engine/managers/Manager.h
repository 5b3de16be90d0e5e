// Base of the kernel's managers: each knows its kernel until destroyed.
#pragma once

namespace tw {

class Kernel;

class Manager {
  public:
    explicit Manager(Kernel* kernel) : kernel_(kernel) {}
    virtual ~Manager() = default;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    virtual void destroy() { kernel_ = nullptr; }
    Kernel* kernel() const { return kernel_; }

  protected:
    Kernel* kernel_;
};

}  // namespace tw
