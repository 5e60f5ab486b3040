/*
 * Routes clipboard text to an installed backend, or to a string kept in the process when none is
 * set.
 */
#include "engine/clipboard.h"

#include <utility>

namespace engine {
namespace {

Clipboard::Backend& Current() {
    static Clipboard::Backend backend;
    return backend;
}
std::string& Kept() {
    static std::string text;
    return text;
}

}  // namespace

bool Clipboard::SetText(const std::string& text) {
    if (Current().set) return Current().set(text);
    Kept() = text;
    return true;
}

std::string Clipboard::GetText() { return Current().get ? Current().get() : Kept(); }

void Clipboard::SetBackend(Backend backend) {
    // Half a backend counts as none, so reads and writes go to the same place.
    if (!backend.set || !backend.get) backend = {};
    Current() = std::move(backend);
}

}  // namespace engine
