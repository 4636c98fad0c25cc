/*
 * Keeps one macro list of OpenGL functions and builds a table of function pointers from it. The
 * list is expanded twice, once here to declare the pointers and once in load to fill them, so an
 * entry added to the list gets both its member and its lookup and the two cannot drift apart. A
 * context has to be current before load runs, and load has to return true before the table is
 * used. After that the renderer calls through the members, such as Clear for glClear. Every entry
 * is required: a single one that cannot be found makes the whole load fail.
 */
#pragma once
// The OpenGL functions the renderer calls, looked up at run time through
// SDL_GL_GetProcAddress, so one build drives an OpenGL 3.3 core context and
// an OpenGL ES 3.0 one (the phone port) and links no GL library. Only calls
// both APIs have are listed.
#include <SDL_opengl.h>

#include <string>

namespace engine::render {

// X(return type, name without the "gl" prefix, parameter list)
#define NIGHTJAR_GL_FUNCTIONS(X)                                                                                       \
    X(void, ActiveTexture, (GLenum texture))                                                                           \
    X(void, AttachShader, (GLuint program, GLuint shader))                                                             \
    X(void, BindBuffer, (GLenum target, GLuint buffer))                                                                \
    X(void, BindFramebuffer, (GLenum target, GLuint framebuffer))                                                      \
    X(void, BindRenderbuffer, (GLenum target, GLuint renderbuffer))                                                    \
    X(void, BindTexture, (GLenum target, GLuint texture))                                                              \
    X(void, BindVertexArray, (GLuint array))                                                                           \
    X(void, BlendFuncSeparate, (GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha))                       \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))                              \
    X(void, BufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data))                        \
    X(void, Clear, (GLbitfield mask))                                                                                  \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                                                  \
    X(GLenum, CheckFramebufferStatus, (GLenum target))                                                                 \
    X(void, CompileShader, (GLuint shader))                                                                            \
    X(GLuint, CreateProgram, ())                                                                                       \
    X(GLuint, CreateShader, (GLenum type))                                                                             \
    X(void, CullFace, (GLenum mode))                                                                                   \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers))                                                         \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* framebuffers))                                               \
    X(void, DeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers))                                             \
    X(void, DeleteProgram, (GLuint program))                                                                           \
    X(void, DeleteShader, (GLuint shader))                                                                             \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures))                                                       \
    X(void, DeleteVertexArrays, (GLsizei n, const GLuint* arrays))                                                     \
    X(void, DepthFunc, (GLenum func))                                                                                  \
    X(void, DepthMask, (GLboolean flag))                                                                               \
    X(void, Disable, (GLenum cap))                                                                                     \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count))                                                     \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices))                              \
    X(void, DrawElementsInstanced, (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei n))          \
    X(void, DrawBuffers, (GLsizei n, const GLenum* buffers))                                                           \
    X(void, Enable, (GLenum cap))                                                                                      \
    X(void, EnableVertexAttribArray, (GLuint index))                                                                   \
    X(void, Finish, ())                                                                                                \
    X(void, FramebufferTexture2D, (GLenum target, GLenum attachment, GLenum texTarget, GLuint texture, GLint level))   \
    X(void, FramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum rbTarget, GLuint renderbuffer))         \
    X(void, FrontFace, (GLenum mode))                                                                                  \
    X(void, GenBuffers, (GLsizei n, GLuint * buffers))                                                                 \
    X(void, GenFramebuffers, (GLsizei n, GLuint * framebuffers))                                                       \
    X(void, GenRenderbuffers, (GLsizei n, GLuint * renderbuffers))                                                     \
    X(void, GenTextures, (GLsizei n, GLuint * textures))                                                               \
    X(void, GenVertexArrays, (GLsizei n, GLuint * arrays))                                                             \
    X(void, GenerateMipmap, (GLenum target))                                                                           \
    X(GLenum, GetError, ())                                                                                            \
    X(void, GetIntegerv, (GLenum name, GLint * value))                                                                 \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei size, GLsizei * length, GLchar * log))                         \
    X(void, GetProgramiv, (GLuint program, GLenum name, GLint * value))                                                \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei size, GLsizei * length, GLchar * log))                           \
    X(void, GetShaderiv, (GLuint shader, GLenum name, GLint * value))                                                  \
    X(const GLubyte*, GetString, (GLenum name))                                                                        \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar* name))                                                 \
    X(void, LinkProgram, (GLuint program))                                                                             \
    X(void, PolygonOffset, (GLfloat factor, GLfloat units))                                                            \
    X(void, PixelStorei, (GLenum name, GLint value))                                                                   \
    X(void, RenderbufferStorage, (GLenum target, GLenum format, GLsizei w, GLsizei h))                                 \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels))            \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height))                                                \
    X(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar* const* source, const GLint* length))            \
    X(void, TexImage2D,                                                                                                \
      (GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border, GLenum format,            \
       GLenum type, const void* pixels))                                                                               \
    X(void, TexParameteri, (GLenum target, GLenum name, GLint value))                                                  \
    X(void, Uniform1f, (GLint location, GLfloat value))                                                                \
    X(void, Uniform1i, (GLint location, GLint value))                                                                  \
    X(void, Uniform3fv, (GLint location, GLsizei count, const GLfloat* value))                                         \
    X(void, Uniform4fv, (GLint location, GLsizei count, const GLfloat* value))                                         \
    X(void, UniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))              \
    X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))              \
    X(void, UseProgram, (GLuint program))                                                                              \
    X(void, VertexAttribDivisor, (GLuint index, GLuint divisor))                                                       \
    X(void, VertexAttribPointer,                                                                                       \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer))              \
    X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h))

// A plain table of pointers that owns neither the context nor any GL object, so copying or
// destroying it releases nothing. The pointers are null until load sets them, and calling one
// before that is undefined behaviour; after a failed load some may be set and others still null,
// so the result of load decides whether the table can be used at all. Calls act on whichever
// context is current on the calling thread, not on one remembered here. On some platforms the
// addresses belong to the context they were looked up in, so a new context needs a new load.
struct Gl {
// Turns an entry into a pointer member: ClearColor becomes void(APIENTRY* ClearColor)(GLfloat r,
// GLfloat g, GLfloat b, GLfloat a) = nullptr. The parameter list brings its own parentheses, which
// keep its commas from splitting the macro's arguments; that is why a function without parameters
// is still written with (). APIENTRY is the calling convention of the GL library, and load casts
// to the same type, so both places have to keep it. The semicolon belongs to this macro because
// the list puts nothing between its entries.
#define NIGHTJAR_GL_MEMBER(ret, name, params) ret(APIENTRY* name) params = nullptr;
    // Passes the macro's name into the list, which then applies it to each entry in turn. The name
    // given in an entry does double duty: it is the member's name here and, with gl put in front,
    // the string load looks up, so GetError is found as glGetError and a misspelt name shows up
    // only when load runs. The types in an entry must match the real function exactly, since load
    // casts the address to them and the compiler cannot notice a difference. The helper macro is
    // dropped right after use, while the list stays defined because load expands it again.
    NIGHTJAR_GL_FUNCTIONS(NIGHTJAR_GL_MEMBER)
#undef NIGHTJAR_GL_MEMBER

    // Looks every function up in the current context; false with *error
    // naming the first one missing.
    bool load(std::string* error);
};

}  // namespace engine::render
