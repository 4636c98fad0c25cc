#pragma once
// A shared reference to an ad network object (a banner view, an interstitial,
// a network) that is checked like engine::Ref: `->` on an empty one throws
// engine::NullReference, which the frame loop catches and logs, instead of
// crashing the game.
#include "engine/services/errors.h"
#include "engine/core/handle.h"

#include <memory>

namespace adnet {

template <class T>
class AdHandle {
public:
    AdHandle() = default;
    AdHandle(std::nullptr_t) {}
    AdHandle(std::shared_ptr<T> target) : target_(std::move(target)) {}  // NOLINT: implicit, like a pointer

    T* get() const { return target_.get(); }
    const std::shared_ptr<T>& shared() const { return target_; }
    explicit operator bool() const { return target_ != nullptr; }
    T* operator->() const { return &**this; }
    T& operator*() const {
        if (!target_) engine::throwNullReference(engine::typeName<T>());
        return *target_;
    }
    bool operator==(const AdHandle& o) const { return target_ == o.target_; }

private:
    std::shared_ptr<T> target_;
};

}  // namespace adnet
