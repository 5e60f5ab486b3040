#pragma once
// Shader building for the renderer's few programs (internal to render/).
#include <string>
#include <utility>
#include <vector>

#include "render/internal/gl_api.h"

namespace render::gl {

// The version line and defaults every shader starts with. Desktop GL 3.3 core here; an ES 3
// build would return "#version 300 es" with precision lines, the bodies stay the same.
const char* ShaderPrelude();

// Compiles and links; 0 with a log line on failure. attributes: (location, name).
GLuint BuildProgram(const char* name, const std::string& vertexBody, const std::string& fragmentBody,
                    const std::vector<std::pair<GLuint, const char*>>& attributes);

}  // namespace render::gl
