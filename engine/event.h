#pragma once
// Event<Args...>: a list of handlers called in subscription order.
//
// Subscribe returns a token; Unsubscribe(token) removes that handler. A handler may
// unsubscribe itself or any other handler while the event runs: a removed handler that
// has not run yet in this call does not run. Handlers added while the event runs wait for
// the next call. Copying an event gives an empty event (handlers belong to the object that
// subscribed, not to copies of the component holding the event).
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

struct EventToken {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const EventToken&) const = default;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : impl_(std::make_shared<Impl>()) {}
    Event(const Event&) : impl_(std::make_shared<Impl>()) {}
    Event& operator=(const Event&) {
        impl_ = std::make_shared<Impl>();
        return *this;
    }
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    EventToken Subscribe(Handler handler) {
        if (!impl_) impl_ = std::make_shared<Impl>();
        EventToken token{++impl_->nextId};
        impl_->slots.push_back(Slot{token.id, std::make_shared<Handler>(std::move(handler))});
        return token;
    }
    // Returns true when the token named a live handler.
    bool Unsubscribe(EventToken token) {
        if (!impl_ || !token) return false;
        for (auto& slot : impl_->slots) {
            if (slot.id == token.id && slot.handler) {
                slot.handler.reset();
                impl_->dirty = true;
                if (impl_->depth == 0) impl_->Compact();
                return true;
            }
        }
        return false;
    }
    void Clear() {
        if (!impl_) return;
        for (auto& slot : impl_->slots) slot.handler.reset();
        impl_->dirty = true;
        if (impl_->depth == 0) impl_->Compact();
    }
    size_t count() const {
        size_t n = 0;
        if (impl_)
            for (auto& slot : impl_->slots) n += slot.handler ? 1 : 0;
        return n;
    }
    bool empty() const { return count() == 0; }

    void Invoke(Args... args) const {
        if (!impl_) return;
        // Keep the list alive even if the owner of this event goes away during the call.
        std::shared_ptr<Impl> impl = impl_;
        const size_t n = impl->slots.size();
        ++impl->depth;
        struct Leave {
            Impl* impl;
            ~Leave() {
                if (--impl->depth == 0 && impl->dirty) impl->Compact();
            }
        } leave{impl.get()};
        for (size_t i = 0; i < n && i < impl->slots.size(); ++i) {
            std::shared_ptr<Handler> h = impl->slots[i].handler;  // copy: may unsubscribe itself
            if (h) (*h)(args...);
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Slot {
        uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    struct Impl {
        std::vector<Slot> slots;
        uint64_t nextId = 0;
        int depth = 0;
        bool dirty = false;
        void Compact() {
            std::erase_if(slots, [](const Slot& s) { return !s.handler; });
            dirty = false;
        }
    };
    std::shared_ptr<Impl> impl_;

    template <class... A>
    friend class ScopedSubscription;
};

// Unsubscribes when it goes out of scope; safe if the event is gone first.
template <class... Args>
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ScopedSubscription(Event<Args...>& event, typename Event<Args...>::Handler handler)
        : token_(event.Subscribe(std::move(handler))), impl_(event.impl_) {}
    ScopedSubscription(ScopedSubscription&& o) noexcept
        : token_(std::exchange(o.token_, EventToken{})), impl_(std::move(o.impl_)) {}
    ScopedSubscription& operator=(ScopedSubscription&& o) noexcept {
        if (this != &o) {
            Reset();
            token_ = std::exchange(o.token_, EventToken{});
            impl_ = std::move(o.impl_);
        }
        return *this;
    }
    ~ScopedSubscription() { Reset(); }
    void Reset() {
        if (auto impl = impl_.lock()) {
            for (auto& slot : impl->slots)
                if (slot.id == token_.id && slot.handler) {
                    slot.handler.reset();
                    impl->dirty = true;
                }
            if (impl->depth == 0 && impl->dirty) impl->Compact();
        }
        impl_.reset();
        token_ = {};
    }

private:
    EventToken token_;
    std::weak_ptr<typename Event<Args...>::Impl> impl_;
};

}  // namespace engine
