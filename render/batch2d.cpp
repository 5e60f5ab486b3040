#include "render/batch2d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/internal/gl_util.h"

namespace render {

using namespace gl;

namespace {
constexpr size_t kMaxQuads = 16384;  // 4 vertices each: the whole batch fits 16-bit indices

// One source, compiled per set of features (the #defines in front): a quad is drawn by the
// cheapest program that has what it needs. A software rasteriser runs every branch of a
// shader for every pixel, so a plain panel must not pay for corners, fills and clipping.
const char* kVertex = R"(
layout(location = 0) in vec4 a_posUv;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec4 a_local;   // local 0..1, half size in pixels
layout(location = 3) in vec4 a_shape;   // radius, mode, fill method, fill amount
layout(location = 4) in vec4 a_fill;    // fill origin, clockwise, edge softness
layout(location = 5) in vec4 a_clip;
uniform vec2 u_screen;
flat out vec4 v_colour;
#if TEXTURE
out vec2 v_uv;
flat out float v_mode;
#endif
#if ROUNDED || FILL
out vec2 v_local;
#endif
#if ROUNDED
flat out vec4 v_round;  // half size, radius, edge softness
#endif
#if FILL
flat out vec4 v_fill;   // method, amount, origin, clockwise
#endif
#if CLIP
flat out vec4 v_clip;
#endif
void main() {
    v_colour = a_colour;
#if TEXTURE
    v_uv = a_posUv.zw;
    v_mode = a_shape.y;
#endif
#if ROUNDED || FILL
    v_local = a_local.xy;
#endif
#if ROUNDED
    v_round = vec4(a_local.zw, a_shape.x, max(a_fill.z, 1.0));
#endif
#if FILL
    v_fill = vec4(a_shape.zw, a_fill.xy);
#endif
#if CLIP
    v_clip = a_clip;
#endif
    gl_Position = vec4(a_posUv.xy / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
flat in vec4 v_colour;
#if TEXTURE
in vec2 v_uv;
flat in float v_mode;
uniform sampler2D u_tex;
#endif
#if ROUNDED || FILL
in vec2 v_local;
#endif
#if ROUNDED
flat in vec4 v_round;
#endif
#if FILL
flat in vec4 v_fill;
#endif
#if CLIP
flat in vec4 v_clip;
#endif
out vec4 o_colour;

#if FILL
const float TAU = 6.28318530718;

float ccwAngle(vec2 from, vec2 to) {
    float a = atan(from.x * to.y - from.y * to.x, dot(from, to));
    return a < 0.0 ? a + TAU : a;
}

bool radial(vec2 uv, vec2 centre, vec2 cwStart, vec2 ccwStart, float sweep, float amount, bool clockwise) {
    vec2 d = uv - centre;
    if (dot(d, d) < 1e-10) return amount > 0.0;
    float a = clockwise ? ccwAngle(d, cwStart) : ccwAngle(ccwStart, d);
    if (a > TAU - 1e-4) a = 0.0;
    return a <= amount * sweep;
}

bool filled(int method, float amount, int origin, bool cw, vec2 uv) {
    if (amount >= 1.0) return true;
    if (amount <= 0.0) return false;
    if (method == 1) return origin == 1 ? uv.x >= 1.0 - amount : uv.x <= amount;
    if (method == 2) return origin == 1 ? uv.y >= 1.0 - amount : uv.y <= amount;
    if (method == 3) {
        vec2 c[4] = vec2[4](vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 0));
        vec2 s[4] = vec2[4](vec2(0, 1), vec2(1, 0), vec2(0, -1), vec2(-1, 0));
        vec2 start = s[origin];
        return radial(uv, c[origin], start, vec2(start.y, -start.x), TAU * 0.25, amount, cw);
    }
    if (method == 4) {
        vec2 c[4] = vec2[4](vec2(0.5, 0), vec2(0, 0.5), vec2(0.5, 1), vec2(1, 0.5));
        vec2 s[4] = vec2[4](vec2(-1, 0), vec2(0, 1), vec2(1, 0), vec2(0, -1));
        return radial(uv, c[origin], s[origin], -s[origin], TAU * 0.5, amount, cw);
    }
    vec2 s[4] = vec2[4](vec2(0, -1), vec2(1, 0), vec2(0, 1), vec2(-1, 0));
    return radial(uv, vec2(0.5), s[origin], s[origin], TAU, amount, cw);
}
#endif

void main() {
#if CLIP
    vec2 frag = gl_FragCoord.xy;
    if (frag.x < v_clip.x || frag.y < v_clip.y || frag.x > v_clip.z || frag.y > v_clip.w) discard;
#endif
#if FILL
    int method = int(v_fill.x + 0.5);
    if (method != 0 && !filled(method, v_fill.y, int(v_fill.z + 0.5), v_fill.w > 0.5, v_local)) discard;
#endif
    vec4 c = vec4(v_colour.rgb * v_colour.a, v_colour.a);
#if TEXTURE
    // mode 0: the texture's colour; 1: its red channel as coverage (glyphs); 2: no texture.
    vec4 s = texture(u_tex, v_uv);
    vec4 t = v_mode > 1.5 ? vec4(1.0) : s;
    if (v_mode > 0.5 && v_mode < 1.5) t = vec4(t.r);
    c *= t;
#endif
#if ROUNDED
    float r = v_round.z;
    if (r > 0.0) {
        vec2 halfSize = v_round.xy;
        vec2 p = (v_local - 0.5) * 2.0 * halfSize;
        vec2 q = abs(p) - halfSize + vec2(r);
        float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
        // A soft edge fades out inside the quad, reaching (nearly) nothing at its border.
        c *= clamp(0.5 - (d + (v_round.w - 1.0) * 0.5) / v_round.w, 0.0, 1.0);
    }
#endif
    o_colour = c;
}
)";

// A quad of at most this many pixels rides along in a batch whose program does more than it
// needs (a stake label's backing between its glyphs) rather than cost a draw call of its own.
constexpr float kJoinPixels = 4096.0f;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Quad2D Quad2D::FromRect(const engine::Rect& r) {
    Quad2D q;
    q.corners[0] = {r.x, r.y};
    q.corners[1] = {r.x, r.y + r.height};
    q.corners[2] = {r.x + r.width, r.y + r.height};
    q.corners[3] = {r.x + r.width, r.y};
    return q;
}

Batch2D::Batch2D(GpuCache& cache) : cache_(cache) {
    if (!ProgramFor(kAllFeatures).id) return;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, kMaxQuads * 4 * sizeof(Vertex), nullptr, GL_DYNAMIC_DRAW);
    std::vector<uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        auto b = static_cast<uint16_t>(q * 4);
        indices.insert(indices.end(), {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)});
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, lx)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, radius)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, fillOrigin)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, cx0)));
    glBindVertexArray(0);
    vertices_.reserve(1024);
}

Batch2D::~Batch2D() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    for (const Program& p : programs_)
        if (p.id) glDeleteProgram(p.id);
}

const Batch2D::Program& Batch2D::ProgramFor(unsigned features) {
    Program& p = programs_[features];
    if (!p.tried) {
        // Built on first use; one that does not build leaves its quads to the full program.
        p.tried = true;
        std::string defines = std::string("#define TEXTURE ") + (features & kTexture ? "1" : "0") +
                              "\n#define ROUNDED " + (features & kRounded ? "1" : "0") + "\n#define FILL " +
                              (features & kFill ? "1" : "0") + "\n#define CLIP " + (features & kClip ? "1" : "0") +
                              "\n";
        const std::string name = "ui/" + std::to_string(features);
        p.id = BuildProgram(
            name.c_str(), defines + kVertex, defines + kFragment,
            {{0, "a_posUv"}, {1, "a_colour"}, {2, "a_local"}, {3, "a_shape"}, {4, "a_fill"}, {5, "a_clip"}});
        if (p.id) {
            p.uScreen = glGetUniformLocation(p.id, "u_screen");
            p.uTex = glGetUniformLocation(p.id, "u_tex");
        }
    }
    return p.id || features == kAllFeatures ? p : programs_[kAllFeatures];
}

void Batch2D::Begin(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    drawCalls_ = quads_ = 0;
    vertices_.clear();
    current_ = {};
    features_ = 0;
    batchPixels_ = 0;
    if (recording_) {
        recording_->Add(width_);
        recording_->Add(height_);
    }
}

bool Batch2D::DrawInPieces(const Quad2D& q, GpuTexture texture) {
    // Only the corners and the straight edges' fall-off need the rounded program; a software
    // rasteriser pays for it on every pixel it covers, so the rest goes through the plain one.
    const glm::vec2 a = q.corners[0], b = q.corners[2];
    const bool axisAligned = q.corners[1].x == a.x && q.corners[3].y == a.y && q.corners[1].y == b.y &&
                             q.corners[3].x == b.x && b.x > a.x && b.y > a.y;
    if (!axisAligned) return false;
    const glm::vec2 size = b - a;
    const float soft = std::max(q.edgeSoftness, 1.0f);
    // The corner squares hold the whole rounding; along the straight edges the shape fades
    // over its softness only (full from soft - 0.5 pixels in).
    const float band = std::min(q.cornerRadius, std::min(size.x, size.y) * 0.5f) + soft + 1.0f;
    const float edge = std::min(soft + 1.0f, band);
    if (size.x < band * 2.0f || size.y < band * 2.0f) return false;
    auto piece = [&](glm::vec2 lo, glm::vec2 hi, bool rounded) {
        if (hi.x <= lo.x || hi.y <= lo.y) return;
        Quad2D s = q;
        s.corners[0] = lo;
        s.corners[1] = {lo.x, hi.y};
        s.corners[2] = hi;
        s.corners[3] = {hi.x, lo.y};
        s.part = {(lo.x - a.x) / size.x, (lo.y - a.y) / size.y, (hi.x - a.x) / size.x, (hi.y - a.y) / size.y};
        s.shapeHalfSize = size * 0.5f;
        if (!rounded) s.cornerRadius = 0.0f;
        Draw(s, texture);
    };
    piece(a, a + glm::vec2(band), true);  // the corners
    piece({b.x - band, a.y}, {b.x, a.y + band}, true);
    piece({a.x, b.y - band}, {a.x + band, b.y}, true);
    piece(b - glm::vec2(band), b, true);
    if (q.hollowDepth > 0.0f) {
        // Along the straight edges only the ring that shows, all in the rounded program.
        const float ring = std::min(std::max(edge, q.hollowDepth), band);
        piece({a.x + band, a.y}, {b.x - band, a.y + ring}, true);
        piece({a.x + band, b.y - ring}, {b.x - band, b.y}, true);
        piece({a.x, a.y + band}, {a.x + ring, b.y - band}, true);
        piece({b.x - ring, a.y + band}, {b.x, b.y - band}, true);
        return true;
    }
    piece({a.x + band, a.y}, {b.x - band, a.y + edge}, true);  // the straight edges' fall-off
    piece({a.x + band, b.y - edge}, {b.x - band, b.y}, true);
    piece({a.x, a.y + band}, {a.x + edge, b.y - band}, true);
    piece({b.x - edge, a.y + band}, {b.x, b.y - band}, true);
    // Inside the edges, plain.
    piece({a.x + band, a.y + edge}, {b.x - band, a.y + band}, false);
    piece({a.x + band, b.y - band}, {b.x - band, b.y - edge}, false);
    piece({a.x + edge, a.y + band}, {b.x - edge, b.y - band}, false);
    return true;
}

void Batch2D::Draw(const Quad2D& q, GpuTexture texture) {
    if (recording_) {
        FrameSignature& s = *recording_;
        for (const glm::vec2& c : q.corners) s.Add(c);
        s.Add(q.uv);
        s.Add(q.colour);
        s.Add(q.cornerRadius);
        s.Add(static_cast<int>(q.fill.method));
        s.Add(q.fill.amount);
        s.Add(q.fill.origin);
        s.Add(q.fill.clockwise);
        s.Add(q.clip.min);
        s.Add(q.clip.max);
        s.Add(texture.id);
        s.Add(texture.alphaOnly);
        return;
    }
    if (!ok() || q.clip.Empty() || Byte(q.colour.a) == 0) return;  // no alpha: no change to any pixel
    const bool fills = q.fill.method != FillMethod::None && q.fill.amount < 1.0f;
    if (fills && q.fill.amount <= 0.0f) return;  // an empty fill shows nothing
    // The pixels the quad may touch: its bounds on the screen and inside its clip.
    const glm::vec2 lo = glm::min(glm::min(q.corners[0], q.corners[1]), glm::min(q.corners[2], q.corners[3]));
    const glm::vec2 hi = glm::max(glm::max(q.corners[0], q.corners[1]), glm::max(q.corners[2], q.corners[3]));
    if (hi.x <= 0.0f || hi.y <= 0.0f || lo.x >= static_cast<float>(width_) || lo.y >= static_cast<float>(height_))
        return;
    if (hi.x < q.clip.min.x || hi.y < q.clip.min.y || lo.x > q.clip.max.x || lo.y > q.clip.max.y) return;
    const glm::vec2 seenLo = glm::max(lo, glm::max(q.clip.min, glm::vec2(0.0f)));
    const glm::vec2 seenHi =
        glm::min(hi, glm::min(q.clip.max, glm::vec2(static_cast<float>(width_), static_cast<float>(height_))));
    const float pixels = std::max(0.0f, seenHi.x - seenLo.x) * std::max(0.0f, seenHi.y - seenLo.y);

    if (!texture) texture = cache_.White();
    // A plain colour needs no texture: it may join the batch of whatever texture is bound.
    const bool plain = texture.id == cache_.White().id;
    if (plain && q.cornerRadius > 0.0f && !fills && !oneProgram_ && q.shapeHalfSize == glm::vec2(0.0f) &&
        DrawInPieces(q, texture))
        return;
    float hw = q.shapeHalfSize.x > 0.0f ? q.shapeHalfSize.x : glm::length(q.corners[2] - q.corners[1]) * 0.5f;
    float hh = q.shapeHalfSize.y > 0.0f ? q.shapeHalfSize.y : glm::length(q.corners[1] - q.corners[0]) * 0.5f;
    float radius = std::min({q.cornerRadius, hw, hh});
    // Fragments lie inside the quad's bounds: a clip holding them all cuts nothing.
    const bool clipped = lo.x < q.clip.min.x || lo.y < q.clip.min.y || hi.x > q.clip.max.x || hi.y > q.clip.max.y;
    unsigned needs =
        (plain ? 0u : kTexture) | (radius > 0.0f ? kRounded : 0u) | (fills ? kFill : 0u) | (clipped ? kClip : 0u);
    if (oneProgram_) needs = kAllFeatures;

    // Painter's order: a quad joins the open batch or the batch is drawn before it. It joins
    // when the textures agree and the batch's program does what the quad needs, when the quad
    // is small enough to ride along in a program that does more, or when the batch so far is
    // small enough to be shaded by a program that does more.
    bool joins = false;
    if (!vertices_.empty() && vertices_.size() < kMaxQuads * 4 && (plain || !current_ || texture.id == current_.id)) {
        if ((needs & ~features_) == 0)
            joins = needs == features_ || pixels <= kJoinPixels;
        else
            joins = batchPixels_ <= kJoinPixels;
    }
    if (!joins) {
        Flush();
        features_ = 0;
        batchPixels_ = 0;
        current_ = {};
    }
    features_ |= needs;
    batchPixels_ += pixels;
    if (!plain) current_ = texture;

    const glm::vec2 local[4] = {{q.part.x, q.part.y}, {q.part.x, q.part.w}, {q.part.z, q.part.w}, {q.part.z, q.part.y}};
    const glm::vec2 uv[4] = {{q.uv.x, q.uv.y}, {q.uv.x, q.uv.w}, {q.uv.z, q.uv.w}, {q.uv.z, q.uv.y}};
    for (int i = 0; i < 4; ++i) {
        Vertex v{};
        v.x = q.corners[i].x;
        v.y = q.corners[i].y;
        v.u = uv[i].x;
        v.v = uv[i].y;
        v.r = Byte(q.colour.r);
        v.g = Byte(q.colour.g);
        v.b = Byte(q.colour.b);
        v.a = Byte(q.colour.a);
        v.lx = local[i].x;
        v.ly = local[i].y;
        v.hw = hw;
        v.hh = hh;
        v.radius = radius;
        v.mode = plain ? 2.0f : texture.alphaOnly ? 1.0f : 0.0f;
        v.fillMethod = static_cast<float>(q.fill.method);
        v.fillAmount = std::clamp(q.fill.amount, 0.0f, 1.0f);
        v.fillOrigin = static_cast<float>(std::clamp(q.fill.origin, 0, 3));
        v.clockwise = q.fill.clockwise ? 1.0f : 0.0f;
        v.softness = q.edgeSoftness;
        v.cx0 = q.clip.min.x;
        v.cy0 = q.clip.min.y;
        v.cx1 = q.clip.max.x;
        v.cy1 = q.clip.max.y;
        vertices_.push_back(v);
    }
    ++quads_;
}

void Batch2D::DrawRect(const engine::Rect& r, glm::vec4 colour, float cornerRadius, const ClipRect& clip) {
    Quad2D q = Quad2D::FromRect(r);
    q.colour = colour;
    q.cornerRadius = cornerRadius;
    q.clip = clip;
    Draw(q, cache_.White());
}

void Batch2D::DrawImage(const engine::Rect& r, GpuTexture texture, glm::vec4 colour, glm::vec4 uv,
                        const ClipRect& clip) {
    Quad2D q = Quad2D::FromRect(r);
    q.colour = colour;
    q.uv = uv;
    q.clip = clip;
    Draw(q, texture);
}

void Batch2D::Flush() {
    if (vertices_.empty()) return;
    const Program& program = ProgramFor(features_);
    glUseProgram(program.id);
    glUniform2f(program.uScreen, static_cast<float>(width_), static_cast<float>(height_));
    if (program.uTex >= 0) {
        // The full program stands in for one that did not build: it samples even plain quads.
        glUniform1i(program.uTex, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, current_ ? current_.id : cache_.White().id);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    ++drawCalls_;
    vertices_.clear();
}

void Batch2D::End() {
    if (recording_) return;
    Flush();
    glDisable(GL_BLEND);
}

}  // namespace render
