/*
 * Holds the OpenGL function pointers and fills them by name through a loader the caller supplies.
 */
#include "render/internal/gl_api.h"

namespace render::gl {
#define SICBO_GL_DEFINE(type, name) type name = nullptr;
SICBO_GL_FUNCTIONS(SICBO_GL_DEFINE)
#undef SICBO_GL_DEFINE

namespace {
bool loaded = false;
}

// Stops at the first name the loader can't find; entries before it stay filled, and later ones are
// not touched by this call.
bool Load(ProcLoader getProc, const char** missing) {
#define SICBO_GL_LOAD(type, name)                  \
    name = reinterpret_cast<type>(getProc(#name)); \
    if (!name) {                                   \
        if (missing) *missing = #name;             \
        return false;                              \
    }
    SICBO_GL_FUNCTIONS(SICBO_GL_LOAD)
#undef SICBO_GL_LOAD
    loaded = true;
    return true;
}

bool Loaded() { return loaded; }
}  // namespace render::gl
