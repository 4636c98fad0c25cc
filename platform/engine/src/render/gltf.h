#pragma once
// tinygltf as the game builds it, the same in every file that includes it:
// no image decoding or writing (a model's colours are its vertex colours and
// its materials' base colours) and no file system of its own (the model
// reader hands it bytes it read through readContentFile).
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>
