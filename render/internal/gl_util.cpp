/*
 * Compiles a vertex and a fragment shader from source bodies, links them into a program and logs
 * what the driver says on failure. A result of 0 means nothing was built, and the shaders made on
 * the way have been deleted.
 */
#include "render/internal/gl_util.h"

#include "engine/log.h"

namespace render::gl {

// GLSL wants #version ahead of all other code, so bodies must not bring their own.
const char* ShaderPrelude() { return "#version 330 core\nprecision highp float;\n"; }

namespace {
GLuint Compile(const char* name, GLenum kind, const std::string& body) {
    std::string source = std::string(ShaderPrelude()) + body;
    const char* src = source.c_str();
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        engine::LogError(std::string("render: shader ") + name + " does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint BuildProgram(const char* name, const std::string& vertexBody, const std::string& fragmentBody,
                    const std::vector<std::pair<GLuint, const char*>>& attributes) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexBody);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentBody);
    // Both shaders are compiled before this test, so errors in both reach the log in one run.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Locations take effect at linking, so they must be bound before it.
    for (const auto& [loc, attr] : attributes) glBindAttribLocation(p, loc, attr);
    glLinkProgram(p);
    // Attached shaders are only marked here; OpenGL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        engine::LogError(std::string("render: shader ") + name + " does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace render::gl
