// tinygltf's code, compiled once (Debian's package ships it as a header; its
// shared library is built with the image and file callbacks the game leaves out).
#include <fstream>  // its file writer still names std::ofstream without the file system it includes

#define TINYGLTF_IMPLEMENTATION
#include "gltf.h"
