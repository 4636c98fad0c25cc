/*
 * Fills the function pointers of Gl by name from the current OpenGL context, giving up at the
 * first one that is absent.
 */
#include "render/gl_api.h"

#include <SDL_video.h>

namespace engine::render {

bool Gl::load(std::string* error) {
#define NIGHTJAR_GL_LOAD(ret, name, params)                                                                            \
    name = reinterpret_cast<ret(APIENTRY*) params>(SDL_GL_GetProcAddress("gl" #name));                                 \
    if (!name) {                                                                                                       \
        *error = "the OpenGL context has no gl" #name;                                                                 \
        return false;                                                                                                  \
    }
    // Expands to one lookup and check per entry, in list order. A failure leaves earlier pointers
    // set and later ones untouched, and error is written only then.
    NIGHTJAR_GL_FUNCTIONS(NIGHTJAR_GL_LOAD)
#undef NIGHTJAR_GL_LOAD
    return true;
}

}  // namespace engine::render
