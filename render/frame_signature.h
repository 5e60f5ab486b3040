#pragma once
// A fingerprint of what a frame draws: the passes fold every call they would make (quads,
// their textures, clears, cameras, lights, meshes, materials, matrices) into one 64-bit hash
// instead of drawing. Two frames with the same fingerprint put the same pixels on the screen,
// so the front end draws a frame only when its fingerprint moved on.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <glm/glm.hpp>

namespace render {

class FrameSignature {
public:
    // FNV-1a over the bytes, field by field (never a struct's padding).
    void AddBytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
    }
    void Add(float v) { AddBytes(&v, sizeof v); }
    void Add(int v) { AddBytes(&v, sizeof v); }
    void Add(unsigned v) { AddBytes(&v, sizeof v); }
    void Add(bool v) { Add(v ? 1 : 0); }
    void Add(uint64_t v) { AddBytes(&v, sizeof v); }
    void Add(const void* p) { Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
    void Add(std::string_view s) {
        Add(static_cast<uint64_t>(s.size()));
        AddBytes(s.data(), s.size());
    }
    template <int N>
    void Add(const glm::vec<N, float>& v) {
        for (int i = 0; i < N; ++i) Add(v[i]);
    }
    void Add(const glm::mat4& m) {
        for (int c = 0; c < 4; ++c) Add(m[c]);
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace render
