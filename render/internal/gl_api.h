/*
 * Declares the renderer's OpenGL functions as pointers in render::gl, all generated from one list
 * of type and name pairs. The list is a macro that takes another macro and applies it to each
 * pair: here that yields the extern declarations, and in gl_api.cpp the definitions and the
 * loading code. The three can't drift apart, since they read the same list. Load has to succeed
 * before code calls through these pointers, as they start out null; Loaded tells whether it has.
 */
#pragma once
// The OpenGL entry points the renderer uses, loaded once a context exists. Internal to
// render/: only its .cpp files include this. We keep to calls that OpenGL ES 3 also has,
// so a phone port swaps the loader and the shader header, nothing else.
#include <GL/glcorearb.h>

// To use another OpenGL function, add one X(type, name) line here; declaration, definition and
// loading follow from it. The name must be spelled exactly as OpenGL spells it, because Load turns
// it into the string it looks up. The type must be the matching PFNGL...PROC from glcorearb.h,
// since the loader's untyped result is cast to it unchecked: a wrong type compiles and fails only
// when called. Each line but the last ends in a backslash with nothing after it, and a // comment
// inside the list would swallow the entries below it.
#define SICBO_GL_FUNCTIONS(X)                                                    \
    X(PFNGLGETSTRINGPROC, glGetString)                                           \
    X(PFNGLGETERRORPROC, glGetError)                                             \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                       \
    X(PFNGLVIEWPORTPROC, glViewport)                                             \
    X(PFNGLSCISSORPROC, glScissor)                                               \
    X(PFNGLCLEARPROC, glClear)                                                   \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                         \
    X(PFNGLENABLEPROC, glEnable)                                                 \
    X(PFNGLDISABLEPROC, glDisable)                                               \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                           \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                           \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                           \
    X(PFNGLCULLFACEPROC, glCullFace)                                             \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                           \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                       \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                         \
    X(PFNGLFINISHPROC, glFinish)                                                 \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                       \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                 \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                       \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                         \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                                   \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                   \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                   \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                                 \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                         \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                   \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                         \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                         \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                   \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                               \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                         \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                               \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                       \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                     \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                     \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                   \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                       \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                             \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                     \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                   \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                     \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                         \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                       \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                           \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                   \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                         \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                         \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                           \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                           \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                                           \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                           \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                           \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                         \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                         \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                             \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                             \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                         \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                     \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                         \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                               \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                     \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)               \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                 \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                             \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                       \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                             \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                       \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample) \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                               \
    X(PFNGLSTENCILFUNCPROC, glStencilFunc)                                       \
    X(PFNGLSTENCILOPPROC, glStencilOp)                                           \
    X(PFNGLSTENCILMASKPROC, glStencilMask)                                       \
    X(PFNGLCLEARSTENCILPROC, glClearStencil)                                     \
    X(PFNGLPOLYGONOFFSETPROC, glPolygonOffset)                                   \
    X(PFNGLCOLORMASKPROC, glColorMask)                                           \
    X(PFNGLREADBUFFERPROC, glReadBuffer)

namespace render::gl {
// For the first entry this gives "extern PFNGLGETSTRINGPROC glGetString;". The word extern
// matters: without it, each source file that includes this header would define its own copy and
// linking would fail with duplicate symbols.
#define SICBO_GL_DECLARE(type, name) extern type name;
// The pointers live in this namespace under the usual OpenGL names, so code inside render::gl
// calls glClear and the rest as if they were plain functions. Code elsewhere needs the prefix or a
// using declaration.
SICBO_GL_FUNCTIONS(SICBO_GL_DECLARE)
#undef SICBO_GL_DECLARE

// Loads every entry point through getProc; false (with the missing name) when one is absent.
using ProcLoader = void* (*)(const char*);
// getProc receives the plain function name, such as "glClear", and returns its address or null.
// Names are tried in the list's order, so missing names the first absent one, though there may be
// more. It may be null if the caller doesn't want the name. It is written only on failure, so give
// it a starting value, and it then points to a string literal that need not be freed.
bool Load(ProcLoader getProc, const char** missing);
// False until one call of Load has found the whole list; a call that stops part way does not set
// it.
bool Loaded();
}  // namespace render::gl
