// Debian's libstb holds the image reader and writer for desktop builds; the
// browser build has no such library and compiles them here.
#if defined(__EMSCRIPTEN__)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#endif
