#pragma once
// A value that keeps a rule however it is assigned. The profile's balance, level, progress
// and tournament winnings are plain fields that every screen writes directly; wrapping them
// in Clamped means "LocalPlayer::balance = -5" stores 0 without anybody calling a setter.
//
// Rule is a type with `static T apply(T requested)` returning the value to store.
#include <type_traits>

namespace sicbo {

template <class T, class Rule>
class Clamped {
public:
    using value_type = T;

    constexpr Clamped() = default;
    // Implicit on purpose: fields read and compare like the plain numbers they replace.
    // A default-constructed value is T{} (the profile's zero state before it is loaded).
    Clamped(T requested) : value_(Rule::apply(requested)) {}  // NOLINT(google-explicit-constructor)
    Clamped(const Clamped&) = default;

    Clamped& operator=(T requested) {
        value_ = Rule::apply(requested);
        return *this;
    }
    // Assigning one clamped value to another is still a set of the field.
    Clamped& operator=(const Clamped& other) { return *this = other.value_; }

    operator T() const { return value_; }  // NOLINT(google-explicit-constructor)
    T value() const { return value_; }

    Clamped& operator+=(T delta) { return *this = static_cast<T>(value_ + delta); }
    Clamped& operator-=(T delta) { return *this = static_cast<T>(value_ - delta); }
    Clamped& operator++() { return *this += T{1}; }
    Clamped& operator--() { return *this -= T{1}; }
    T operator++(int) {
        T before = value_;
        ++*this;
        return before;
    }
    T operator--(int) {
        T before = value_;
        --*this;
        return before;
    }

private:
    T value_{};
};

// Negative requests store zero; NaN (never a sensible amount) stores zero too.
template <class T>
struct NotNegative {
    static T apply(T requested) { return requested >= T{0} ? requested : T{0}; }
};

}  // namespace sicbo
