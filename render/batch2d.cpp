#include "render/batch2d.h"

#include <algorithm>
#include <cmath>

#include "render/internal/gl_util.h"

namespace render {

using namespace gl;

namespace {
constexpr size_t kMaxQuads = 16384;  // 4 vertices each: the whole batch fits 16-bit indices

const char* kVertex = R"(
layout(location = 0) in vec4 a_posUv;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec4 a_local;   // local 0..1, half size in pixels
layout(location = 3) in vec4 a_shape;   // radius, mode, fill method, fill amount
layout(location = 4) in vec4 a_fill;    // fill origin, clockwise
layout(location = 5) in vec4 a_clip;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_colour;
out vec4 v_local;
out vec4 v_shape;
out vec4 v_fill;
out vec4 v_clip;
void main() {
    v_uv = a_posUv.zw;
    v_colour = a_colour;
    v_local = a_local;
    v_shape = a_shape;
    v_fill = a_fill;
    v_clip = a_clip;
    gl_Position = vec4(a_posUv.xy / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 v_uv;
in vec4 v_colour;
in vec4 v_local;
in vec4 v_shape;
in vec4 v_fill;
in vec4 v_clip;
uniform sampler2D u_tex;
out vec4 o_colour;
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

void main() {
    vec2 frag = gl_FragCoord.xy;
    if (frag.x < v_clip.x || frag.y < v_clip.y || frag.x > v_clip.z || frag.y > v_clip.w) discard;
    int method = int(v_shape.z + 0.5);
    if (method != 0 && !filled(method, v_shape.w, int(v_fill.x + 0.5), v_fill.y > 0.5, v_local.xy)) discard;
    // mode 0: the texture's colour; 1: its red channel as coverage (glyphs); 2: no texture.
    vec4 t = v_shape.y > 1.5 ? vec4(1.0) : texture(u_tex, v_uv);
    if (v_shape.y > 0.5 && v_shape.y < 1.5) t = vec4(t.r);
    vec4 c = vec4(v_colour.rgb * v_colour.a, v_colour.a) * t;
    float r = v_shape.x;
    if (r > 0.0) {
        vec2 halfSize = v_local.zw;
        vec2 p = (v_local.xy - 0.5) * 2.0 * halfSize;
        vec2 q = abs(p) - halfSize + vec2(r);
        float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
        c *= clamp(0.5 - d, 0.0, 1.0);
    }
    o_colour = c;
}
)";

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
    program_ = BuildProgram("ui", kVertex, kFragment,
                            {{0, "a_posUv"}, {1, "a_colour"}, {2, "a_local"}, {3, "a_shape"}, {4, "a_fill"}, {5, "a_clip"}});
    if (!program_) return;
    uScreen_ = glGetUniformLocation(program_, "u_screen");
    uTex_ = glGetUniformLocation(program_, "u_tex");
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
    if (program_) glDeleteProgram(program_);
}

void Batch2D::Begin(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    drawCalls_ = quads_ = 0;
    vertices_.clear();
    current_ = {};
}

void Batch2D::Draw(const Quad2D& q, GpuTexture texture) {
    if (!program_ || q.clip.Empty() || q.colour.a <= 0.0f) return;
    if (!texture) texture = cache_.White();
    // A plain colour needs no texture: it joins the batch of whatever texture is bound, so
    // panels between lines of text do not break the batch.
    const bool plain = texture.id == cache_.White().id;
    if ((!plain && texture.id != current_.id) || !current_ || vertices_.size() >= kMaxQuads * 4) {
        Flush();
        current_ = texture;
    }
    float hw = glm::length(q.corners[2] - q.corners[1]) * 0.5f;
    float hh = glm::length(q.corners[1] - q.corners[0]) * 0.5f;
    float radius = std::min({q.cornerRadius, hw, hh});
    const glm::vec2 local[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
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

void Batch2D::DrawImage(const engine::Rect& r, GpuTexture texture, glm::vec4 colour, glm::vec4 uv, const ClipRect& clip) {
    Quad2D q = Quad2D::FromRect(r);
    q.colour = colour;
    q.uv = uv;
    q.clip = clip;
    Draw(q, texture);
}

void Batch2D::Flush() {
    if (vertices_.empty() || !current_) {
        vertices_.clear();
        return;
    }
    glUseProgram(program_);
    glUniform2f(uScreen_, static_cast<float>(width_), static_cast<float>(height_));
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, current_.id);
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
    Flush();
    glDisable(GL_BLEND);
}

}  // namespace render
