#pragma once
// A structure-aware mutator for scene and template files. Byte mutations
// almost always break the JSON or name an unknown type, and a file with any
// error loads nothing, so the game code behind the loader would hardly run.
// This one parses the input and changes it as JSON: values of the kind a
// registered field takes, components of registered types, bindings to real
// operations, object paths of the same file, copied and dropped subtrees.
// Input that is not JSON (and one call in four) gets libFuzzer's own
// byte mutations.
#include <cstddef>
#include <cstdint>

namespace fuzz {

std::size_t mutateSceneJson(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed);

}  // namespace fuzz
