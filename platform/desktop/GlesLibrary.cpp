/*
 * Provides the OpenGL ES entry points, in one of two ways chosen at build time. With
 * BUSGAME_LINKED_LIBRARIES defined the functions come from the linker, and both queries simply
 * answer true. Otherwise one table of functions is passed to the lazy library macros together with
 * kGlesLibrary, and loadGles and glesLoaded both speak to the object made from that table.
 * DesktopApp::open calls loadGles before it creates the window, the context or the renderer, so a
 * failure is reported before any GL call. In a table row the argument list repeats the parameter
 * names in the same order; a function without parameters has (void) and ().
 */
#include "platform/desktop/GlesLibrary.h"

#ifdef BUSGAME_LINKED_LIBRARIES
// Linked at build time (a platform without dlopen): always there.
bool loadGles(std::string&) { return true; }
// Nothing is opened in this branch, so the answer is true even before loadGles was called, and
// loadGles leaves its error string untouched. A GL function the library lacks stops the build at
// the link step here, where the other branch reports it at run time through loadGles. The failure
// path for GLES in DesktopApp::open is therefore never taken in such a build. Both branches must
// keep the signatures declared in the header, as callers do not know which one they got.
bool glesLoaded() { return true; }
#else
#include <GLES3/gl3.h>

#include "platform/services/SharedLibrary.h"

// Every OpenGL ES function the renderer calls, as (result, name, parameters, arguments); one
// missing here fails the link, as nothing else defines it.
// clang-format off
#define BUSGAME_GLES_FUNCTIONS(X) \
    X(void, glActiveTexture, (GLenum texture), (texture)) \
    X(void, glAttachShader, (GLuint program, GLuint shader), (program, shader)) \
    X(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer)) \
    X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture)) \
    X(void, glBindVertexArray, (GLuint array), (array)) \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor)) \
    X(void, glBufferData, (GLenum target, GLsizeiptr size, const void *data, GLenum usage), (target, size, data, usage)) \
    X(void, glClear, (GLbitfield mask), (mask)) \
    X(void, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha)) \
    X(void, glCompileShader, (GLuint shader), (shader)) \
    X(GLuint, glCreateProgram, (void), ()) \
    X(GLuint, glCreateShader, (GLenum type), (type)) \
    X(void, glCullFace, (GLenum mode), (mode)) \
    X(void, glDeleteBuffers, (GLsizei n, const GLuint *buffers), (n, buffers)) \
    X(void, glDeleteProgram, (GLuint program), (program)) \
    X(void, glDeleteShader, (GLuint shader), (shader)) \
    X(void, glDeleteTextures, (GLsizei n, const GLuint *textures), (n, textures)) \
    X(void, glDeleteVertexArrays, (GLsizei n, const GLuint *arrays), (n, arrays)) \
    X(void, glDepthFunc, (GLenum func), (func)) \
    X(void, glDepthMask, (GLboolean flag), (flag)) \
    X(void, glDisable, (GLenum cap), (cap)) \
    X(void, glDisableVertexAttribArray, (GLuint index), (index)) \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count)) \
    X(void, glDrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei instancecount), (mode, first, count, instancecount)) \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void *indices), (mode, count, type, indices)) \
    X(void, glDrawElementsInstanced, (GLenum mode, GLsizei count, GLenum type, const void *indices, GLsizei instancecount), (mode, count, type, indices, instancecount)) \
    X(void, glEnable, (GLenum cap), (cap)) \
    X(void, glEnableVertexAttribArray, (GLuint index), (index)) \
    X(void, glFinish, (void), ()) \
    X(void, glFrontFace, (GLenum mode), (mode)) \
    X(void, glGenBuffers, (GLsizei n, GLuint *buffers), (n, buffers)) \
    X(void, glGenTextures, (GLsizei n, GLuint *textures), (n, textures)) \
    X(void, glGenVertexArrays, (GLsizei n, GLuint *arrays), (n, arrays)) \
    X(GLenum, glGetError, (void), ()) \
    X(void, glGetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei *length, GLchar *infoLog), (program, bufSize, length, infoLog)) \
    X(void, glGetProgramiv, (GLuint program, GLenum pname, GLint *params), (program, pname, params)) \
    X(void, glGetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *infoLog), (shader, bufSize, length, infoLog)) \
    X(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint *params), (shader, pname, params)) \
    X(GLint, glGetUniformLocation, (GLuint program, const GLchar *name), (program, name)) \
    X(void, glLinkProgram, (GLuint program), (program)) \
    X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param)) \
    X(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels), (x, y, width, height, format, type, pixels)) \
    X(void, glShaderSource, (GLuint shader, GLsizei count, const GLchar *const*string, const GLint *length), (shader, count, string, length)) \
    X(void, glTexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void *pixels), (target, level, internalformat, width, height, border, format, type, pixels)) \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param)) \
    X(void, glUniform1f, (GLint location, GLfloat v0), (location, v0)) \
    X(void, glUniform1i, (GLint location, GLint v0), (location, v0)) \
    X(void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1)) \
    X(void, glUniform2fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value)) \
    X(void, glUniform3fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value)) \
    X(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value)) \
    X(void, glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value)) \
    X(void, glUseProgram, (GLuint program), (program)) \
    X(void, glVertexAttrib4fv, (GLuint index, const GLfloat *v), (index, v)) \
    X(void, glVertexAttribDivisor, (GLuint index, GLuint divisor), (index, divisor)) \
    X(void, glVertexAttribPointer, (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer), (index, size, type, normalized, stride, pointer)) \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
// clang-format on

BUSGAME_LAZY_LIBRARY(BUSGAME_GLES_FUNCTIONS, kGlesLibrary)

bool loadGles(std::string& error) { return BUSGAME_LAZY(BUSGAME_GLES_FUNCTIONS).load(error); }
// Asks the same object that loadGles loads: both lines name the same table, and they have to go on
// doing so, or this would report on a different library than the one that was opened. It takes no
// error string, so a caller who needs the reason for a failure has to get it from loadGles. The
// header declares both functions outside any condition, so code that calls them compiles unchanged
// whether the library is linked or opened at run time.
bool glesLoaded() { return BUSGAME_LAZY(BUSGAME_GLES_FUNCTIONS).loaded(); }
#endif
