// Debian's libstb holds the image reader and writer for desktop builds; the
// browser and phone builds have no such library and compile them here.
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#endif
