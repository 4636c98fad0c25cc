// The Ogg Vorbis decoder for the browser and the phone, which have no libstb (a desktop
// links Debian's), under the names of vorbis_names.h.
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
#include "vorbis_names.h"
#include <stb_vorbis.h>
#endif
