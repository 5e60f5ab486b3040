/*
 * Draws meshes through OpenGL between Begin and End. Begin stores the camera and lights and sets
 * the state for opaque drawing; Draw picks a shader variant per mesh, submits opaque ones at once
 * and queues transparent ones and shadow casters; End draws the shadows onto the finished opaque
 * picture, then the transparent queue from far to near. Uniforms common to a frame go up lazily,
 * when a variant is first used after Begin. While a FrameSignature is recorded, the same calls
 * feed their arguments to it and issue no drawing of their own.
 */
#include "render/renderer3d.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "engine/graphics.h"
#include "render/internal/gl_util.h"

namespace render {

using namespace gl;

namespace {
// Shared by all variants. Point lights are summed here and fade with the square of the remaining
// range: at distance 5 of range 10 the factor is 0.5 * 0.5 = 0.25. The hemisphere term blends by
// the normal's height, full sky at n.y = 1, half and half at 0, full ground at -1. For shadows
// u_model leaves a w other than 1 in world, which gl_Position carries on to the perspective
// divide.
const char* kVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_colour;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normal;
uniform vec4 u_uv;  // scale xy, offset zw
uniform vec3 u_lightDir;
uniform vec3 u_lightColour;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform int u_pointCount;
uniform vec4 u_pointPos[4];     // xyz, range
uniform vec3 u_pointColour[4];
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_colour;
out vec3 v_light;  // point lights (soft fill lights), and for matte surfaces all the light
void main() {
    vec4 world = u_model * vec4(a_pos, 1.0);
    v_world = world.xyz;
    vec3 n = normalize(u_normal * a_normal);
    v_normal = n;
    v_uv = a_uv * u_uv.xy + u_uv.zw;
    v_colour = a_colour;
    vec3 light = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (i >= u_pointCount) break;
        vec3 d = u_pointPos[i].xyz - world.xyz;
        float dist = length(d);
        float fall = clamp(1.0 - dist / u_pointPos[i].w, 0.0, 1.0);
        light += u_pointColour[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall;
    }
#ifdef VERTEX_LIT
    // Matte surfaces (the felt, the table's body) are lit per vertex: with no highlight the
    // light changes slowly across them, and per pixel it would cost the most of the frame.
    light += mix(u_ground, u_sky, n.y * 0.5 + 0.5) + u_lightColour * max(dot(n, -u_lightDir), 0.0);
#endif
    v_light = light;
    gl_Position = u_viewProj * world;
}
)";

// Output is premultiplied by alpha, which the blend functions in DrawShadows and End count on; the
// highlight is multiplied by base.a for the same reason. Glossy variants light each pixel and turn
// the normal round on back faces. Smoothness sets both the size and the strength of the highlight:
// at 0.3, where Glossy begins, the exponent is 2^4.07, about 17, and the strength 0.04 + 0.3 *
// 0.56 = 0.208; at 1 they are about 96 and 0.6.
const char* kFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_colour;
in vec3 v_light;
uniform sampler2D u_tex;
uniform vec4 u_colour;
uniform vec3 u_eye;
uniform vec3 u_lightDir;
uniform vec3 u_lightColour;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform float u_smooth;
out vec4 o_colour;
void main() {
#ifdef SHADOW
    o_colour = u_colour;  // premultiplied black at the shadow's alpha
#else
    vec4 tint = u_colour * v_colour;
#ifdef UNTEXTURED
    vec4 base = vec4(tint.rgb * tint.a, tint.a);  // premultiplied
#else
    vec4 base = texture(u_tex, v_uv) * vec4(tint.rgb * tint.a, tint.a);
#endif
#if defined(UNLIT)
    o_colour = base;
#elif defined(VERTEX_LIT)
    o_colour = vec4(base.rgb * v_light, base.a);
#else
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = -u_lightDir;
    float diff = max(dot(n, l), 0.0);
    vec3 light = mix(u_ground, u_sky, n.y * 0.5 + 0.5) + u_lightColour * diff + v_light;
    vec3 colour = base.rgb * light;
#ifdef GLOSSY
    vec3 v = normalize(u_eye - v_world);
    float shininess = exp2(3.0 + 3.58 * u_smooth);  // 8..96
    float spec = pow(max(dot(n, normalize(l + v)), 0.0), shininess) * step(0.0, diff);
    colour += u_lightColour * spec * mix(0.04, 0.6, u_smooth) * base.a;
#endif
    o_colour = vec4(colour, base.a);
#endif
#endif
}
)";

// Materials this rough show no highlight worth its cost.
constexpr float kGlossyFrom = 0.3f;

// Flattens geometry onto the plane along the light (a directional light).
glm::mat4 PlanarShadowMatrix(glm::vec3 lightDir, float planeY) {
    glm::vec4 plane(0.0f, 1.0f, 0.0f, -planeY);
    glm::vec4 toLight(-lightDir, 0.0f);
    // The sine of the light's angle below the horizon, for a unit direction. It ends up as w, so
    // it must stay above zero; DrawShadows turns back before calling when the light is level or
    // rising.
    float d = glm::dot(plane, toLight);
    glm::mat4 m(0.0f);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) m[col][row] = (row == col ? d : 0.0f) - toLight[row] * plane[col];
    return m;
}
}  // namespace

Renderer3D::Renderer3D(GpuCache& cache) : cache_(cache) {
    // Both lists follow the order of enum Variant, since the loop pairs them with programs_ by
    // index. The second three repeat the first three with UNTEXTURED, which is what lets Draw add
    // kPlain to get from one to the other.
    const char* defines[VariantCount] = {"#define UNLIT\n",
                                         "#define VERTEX_LIT\n",
                                         "#define GLOSSY\n",
                                         "#define UNLIT\n#define UNTEXTURED\n",
                                         "#define VERTEX_LIT\n#define UNTEXTURED\n",
                                         "#define GLOSSY\n#define UNTEXTURED\n",
                                         "#define SHADOW\n"};
    const char* names[VariantCount] = {"mesh unlit",       "mesh matte",        "mesh glossy", "mesh unlit plain",
                                       "mesh matte plain", "mesh glossy plain", "mesh shadow"};
    bool all = true;
    for (int v = 0; v < VariantCount; ++v) {
        Program& p = programs_[v];
        // The define goes in front of both stages because both test VERTEX_LIT. Attribute slots
        // are the same in every variant, so one vertex array per mesh serves them all.
        p.id = BuildProgram(names[v], std::string(defines[v]) + kVertex, std::string(defines[v]) + kFragment,
                            {{0, "a_pos"}, {1, "a_normal"}, {2, "a_uv"}, {3, "a_colour"}});
        if (!p.id) {
            all = false;
            continue;
        }
        // A uniform that a variant does not use has location -1, and GL ignores writes to it. That
        // is why Use and Submit can set the whole list without asking which variant is bound.
        auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.uModel = loc("u_model");
        p.uViewProj = loc("u_viewProj");
        p.uNormal = loc("u_normal");
        p.uColour = loc("u_colour");
        p.uUv = loc("u_uv");
        p.uTex = loc("u_tex");
        p.uEye = loc("u_eye");
        p.uLightDir = loc("u_lightDir");
        p.uLightColour = loc("u_lightColour");
        p.uSky = loc("u_sky");
        p.uGround = loc("u_ground");
        p.uSmooth = loc("u_smooth");
        p.uPointCount = loc("u_pointCount");
        p.uPointPos = loc("u_pointPos");
        p.uPointColour = loc("u_pointColour");
    }
    // One failed variant turns the whole renderer off: ok() is false, Draw and End return early,
    // and Begin only resets its bookkeeping.
    program_ = all ? programs_[Matte].id : 0;
}

Renderer3D::~Renderer3D() {
    for (Program& p : programs_)
        if (p.id) glDeleteProgram(p.id);
}

// Binds the variant if it is not the bound one, and uploads camera and lights if this program has
// not had them since the last Begin. frame_ and Program::frame both start at 0, so Begin must have
// run first; otherwise they match and the upload is skipped.
Renderer3D::Program& Renderer3D::Use(Variant v) {
    Program& p = programs_[v];
    if (current_ != v) {
        glUseProgram(p.id);
        current_ = v;
    }
    if (p.frame == frame_) return p;
    // The frame's camera and lights, once per program and frame.
    p.frame = frame_;
    glm::mat4 vp = projection_ * view_;
    glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3f(p.uEye, eye_.x, eye_.y, eye_.z);
    glm::vec3 ld = glm::normalize(lighting_.direction);
    glUniform3f(p.uLightDir, ld.x, ld.y, ld.z);
    glUniform3f(p.uLightColour, lighting_.colour.r, lighting_.colour.g, lighting_.colour.b);
    glUniform3f(p.uSky, lighting_.skyAmbient.r, lighting_.skyAmbient.g, lighting_.skyAmbient.b);
    glUniform3f(p.uGround, lighting_.groundAmbient.r, lighting_.groundAmbient.g, lighting_.groundAmbient.b);
    // Unlit and shadow variants get a count of 0, which ends the vertex shader's light loop at its
    // first step.
    const bool lit = v == Matte || v == Glossy || v == MattePlain || v == GlossyPlain;
    int points = lit ? static_cast<int>(std::min<size_t>(4, lighting_.points.size())) : 0;
    glUniform1i(p.uPointCount, points);
    glm::vec4 pos[4]{};
    glm::vec3 col[4]{};
    for (int i = 0; i < points; ++i) {
        const PointLight3D& pl = lighting_.points[i];
        // The shader divides by the range, so it is kept above zero.
        pos[i] = glm::vec4(pl.position, std::max(pl.range, 1e-3f));
        col[i] = pl.colour;
    }
    glUniform4fv(p.uPointPos, 4, glm::value_ptr(pos[0]));
    glUniform3fv(p.uPointColour, 4, glm::value_ptr(col[0]));
    glUniform1i(p.uTex, 0);
    return p;
}

void Renderer3D::Clear(glm::vec4 c) {
    if (recording_) {
        recording_->Add(c);
        return;
    }
    // glClear obeys the write masks and the scissor box, so these are opened first; otherwise part
    // of the buffers could keep old values. The stencil must come back to 0 because DrawShadows
    // only darkens pixels that hold 0. Begin does not clear it, so a second pass without a Clear
    // keeps the first pass's shadow marks.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearStencil(0);
    GLbitfield bits = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (c.a >= 0.0f) {
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    glDisable(GL_SCISSOR_TEST);
    glClear(bits);
}

void Renderer3D::Viewport(int x, int y, int width, int height) {
    if (recording_) {
        for (int v : {x, y, width, height}) recording_->Add(v);
        return;
    }
    glViewport(x, y, width, height);
}

void Renderer3D::Begin(const glm::mat4& view, const glm::mat4& projection, glm::vec3 eye, const Lighting& lighting) {
    if (recording_) {
        // Recording returns before the members are touched, so view_, the queues and the draw
        // count stay as the last real frame left them.
        FrameSignature& s = *recording_;
        s.Add(view);
        s.Add(projection);
        s.Add(eye);
        s.Add(lighting.direction);
        s.Add(lighting.colour);
        s.Add(lighting.skyAmbient);
        s.Add(lighting.groundAmbient);
        for (const PointLight3D& p : lighting.points) {
            s.Add(p.position);
            s.Add(p.colour);
            s.Add(p.range);
        }
        s.Add(lighting.planarShadows);
        s.Add(lighting.shadowPlaneY);
        s.Add(lighting.shadowAlpha);
        return;
    }
    view_ = view;
    projection_ = projection;
    eye_ = eye;
    lighting_ = lighting;
    transparent_.clear();
    casters_.clear();
    drawCalls_ = 0;
    // A new number makes every program's uniforms stale. Resetting current_ forces the next Use to
    // bind again, since other drawing may have changed the GL program since the last frame.
    ++frame_;
    current_ = VariantCount;
    if (!program_) return;
    // Unit 0 is the one u_tex is set to, and Submit binds its textures to whichever unit is
    // active.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
}

void Renderer3D::Draw(const std::shared_ptr<engine::Mesh>& mesh, const engine::Material* material,
                      const glm::mat4& model, bool castShadow) {
    if (recording_) {
        // The copies the drawing would make are made now (an upload moves the frame on).
        FrameSignature& s = *recording_;
        s.Add(cache_.Mesh(mesh));
        // Addresses alone would miss a mesh, texture or material edited in place, so versions and
        // the material's values are added beside them.
        s.Add(mesh.get());
        s.Add(mesh ? mesh->version : 0);
        s.Add(material);
        if (material) {
            s.Add(glm::vec4(material->color.r, material->color.g, material->color.b, material->color.a));
            s.Add(material->mainTexture ? cache_.Texture(material->mainTexture).id : 0u);
            s.Add(material->mainTexture.get());
            s.Add(material->mainTexture ? material->mainTexture->version : 0);
            s.Add(material->mainTextureScale);
            s.Add(material->mainTextureOffset);
            s.Add(std::string_view(material->shader));
            s.Add(material->smoothness);
            s.Add(material->metallic);
        }
        s.Add(model);
        s.Add(castShadow);
        return;
    }
    if (!program_) return;
    // The pointer goes into casters_ and transparent_, so the cache's entry has to stay alive
    // until End. A mesh without a GPU copy is skipped, shadow included.
    const GpuMesh* gpu = cache_.Mesh(mesh);
    if (!gpu) return;
    Queued q{};
    q.mesh = gpu;
    q.model = model;
    engine::Color c = material ? material->color : engine::Color::white();
    q.colour = {c.r, c.g, c.b, c.a};
    q.texture = material && material->mainTexture ? cache_.Texture(material->mainTexture) : cache_.White();
    q.uvTransform =
        material ? glm::vec4(material->mainTextureScale, material->mainTextureOffset) : glm::vec4(1, 1, 0, 0);
    q.smoothness = material ? std::clamp(material->smoothness, 0.0f, 1.0f) : 0.5f;
    // Without a material the smoothness is 0.5 and the texture white, so the result is Glossy (2)
    // + kPlain (3) = GlossyPlain (5).
    int variant = material && material->shader == "unlit" ? Unlit : q.smoothness >= kGlossyFrom ? Glossy : Matte;
    if (q.texture.id == cache_.White().id) variant += kPlain;  // white texels change nothing
    q.variant = static_cast<Variant>(variant);
    // Only the material decides: texels or vertex colours with alpha do not make a mesh
    // transparent, and the opaque path draws with blending off.
    bool transparent = (material && material->shader == "transparent") || q.colour.a < 0.999f;
    if (castShadow && !transparent && lighting_.planarShadows) {
        // Only what rises above the shadow plane casts onto it (never the felt itself or the
        // table under it).
        float top = -1e30f;
        // The bits of i choose min or max per axis: 5 is max x, min y, max z. The highest
        // transformed corner bounds the mesh's height however the model is turned.
        for (int i = 0; i < 8; ++i) {
            glm::vec3 corner((i & 1) ? gpu->boundsMax.x : gpu->boundsMin.x,
                             (i & 2) ? gpu->boundsMax.y : gpu->boundsMin.y,
                             (i & 4) ? gpu->boundsMax.z : gpu->boundsMin.z);
            top = std::max(top, (model * glm::vec4(corner, 1.0f)).y);
        }
        if (top > lighting_.shadowPlaneY + 1e-4f) casters_.emplace_back(gpu, model);
    }
    if (transparent) {
        // The whole mesh sorts by the distance from the eye to the centre of its bounds.
        glm::vec3 centre = glm::vec3(model * glm::vec4((gpu->boundsMin + gpu->boundsMax) * 0.5f, 1.0f));
        q.depth = glm::length(centre - eye_);
        transparent_.push_back(q);
        return;
    }
    Submit(q);
}

void Renderer3D::Submit(const Queued& q) {
    Program& p = Use(q.variant);
    glUniformMatrix4fv(p.uModel, 1, GL_FALSE, glm::value_ptr(q.model));
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling.
    // With x doubled, normal (1, 1, 0) becomes (0.5, 1, 0), still square to the edge (1, -1, 0)
    // that is now (2, -1, 0).
    glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(q.model)));
    glUniformMatrix3fv(p.uNormal, 1, GL_FALSE, glm::value_ptr(normal));
    glUniform4f(p.uColour, q.colour.r, q.colour.g, q.colour.b, q.colour.a);
    glUniform4f(p.uUv, q.uvTransform.x, q.uvTransform.y, q.uvTransform.z, q.uvTransform.w);
    glUniform1f(p.uSmooth, q.smoothness);
    glBindTexture(GL_TEXTURE_2D, q.texture.id);
    glBindVertexArray(q.mesh->vao);
    glDrawElements(GL_TRIANGLES, q.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
}

void Renderer3D::DrawShadows() {
    // A level or rising light throws no shadow down onto the plane, and the flattening would
    // divide by zero or less.
    if (!lighting_.planarShadows || casters_.empty() || lighting_.direction.y >= -1e-3f) return;
    // Each pixel of the plane darkens once however many casters overlap it (stencil).
    glm::mat4 flatten = PlanarShadowMatrix(glm::normalize(lighting_.direction), lighting_.shadowPlaneY + 0.0005f);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    // The first fragment that passes the depth test finds 0 and leaves 1, so later ones at that
    // pixel fail. Fragments hidden by depth leave the stencil alone.
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glEnable(GL_BLEND);
    // Black at shadowAlpha leaves the target times 1 - alpha: at 0.35 a value of 0.8 drops to
    // 0.52. The target's own alpha is kept.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Together with the 0.0005 lift above, this pulls the shadow towards the viewer so it does not
    // flicker against the surface it lies on.
    glPolygonOffset(-1.0f, -2.0f);
    Program& p = Use(Shadow);
    glUniform4f(p.uColour, 0.0f, 0.0f, 0.0f, lighting_.shadowAlpha);
    // A solid's shadow is the flattened faces turned to the light: each ray of light into it
    // passes one of them, and they come out front-facing seen from above the plane (from
    // below, or mirrored, the faces turned away: they cover the same shadow). Open meshes
    // draw both sides.
    bool culling = false;
    for (const auto& [mesh, model] : casters_) {
        bool cull = mesh->closed;
        if (cull != culling) {
            if (cull)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            culling = cull;
        }
        glm::mat4 m = flatten * model;
        glUniformMatrix4fv(p.uModel, 1, GL_FALSE, glm::value_ptr(m));
        glBindVertexArray(mesh->vao);
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    }
    // Puts back the state Begin set, which the transparent pass in End relies on.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer3D::End() {
    if (recording_ || !program_) return;
    DrawShadows();
    if (!transparent_.empty()) {
        std::sort(transparent_.begin(), transparent_.end(),
                  [](const Queued& a, const Queued& b) { return a.depth > b.depth; });
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent meshes are still hidden by opaque ones, but do not write depth, so they
        // cannot cut each other out.
        glDepthMask(GL_FALSE);
        for (const Queued& q : transparent_) Submit(q);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    transparent_.clear();
    casters_.clear();
    // Unbound so that later index buffer bindings do not alter the last mesh's vertex array.
    glBindVertexArray(0);
}

}  // namespace render
