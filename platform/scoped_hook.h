// The guard that tests (and any code that needs a hook for a while) use for the two shapes of seam: a hook with
// `XHook SetXHook(XHook)`, which returns the previous hook, and a device with `X& CurrentX()` and `void SetX(X*)`.
// The guard installs what it is given and puts back what was installed before when it goes out of scope.
#pragma once

#include <utility>

namespace platform {

template <class Hook>
class ScopedHook {
public:
    template <class Fn>
    ScopedHook(Hook (*set)(Hook), Fn&& hook) : set_(set), previous_(set(Hook(std::forward<Fn>(hook)))) {}
    ~ScopedHook() { set_(std::move(previous_)); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Hook (*set_)(Hook);
    Hook previous_;
};

template <class Hook, class Fn>
ScopedHook(Hook (*)(Hook), Fn&&) -> ScopedHook<Hook>;

template <class Device>
class ScopedDevice {
public:
    ScopedDevice(Device& (*current)(), void (*set)(Device*), Device* device) : set_(set), previous_(&current()) {
        set(device);
    }
    ~ScopedDevice() { set_(previous_); }
    ScopedDevice(const ScopedDevice&) = delete;
    ScopedDevice& operator=(const ScopedDevice&) = delete;

private:
    void (*set_)(Device*);
    Device* previous_;
};

}  // namespace platform
