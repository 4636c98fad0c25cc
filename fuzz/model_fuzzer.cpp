// The fuzzer's bytes become a model: models/fuzz.glb when they start as a
// binary glTF file does, models/fuzz.gltf otherwise, beside a buffer file
// (models/tri.bin) a text one may name. Checked: reading it either gives a
// model the renderer and the rig can use as it is (every index inside its
// part, a colour per position, each part's bone and each bone's parent
// listed before) or throws an error that names the file.
#include "fuzz_world.h"

#include "engine/render/model.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void checkModel(const engine::Model& m) {
    if (m.parts.empty()) fuzz::fail("a model without parts was read", "");
    if (m.partLow.size() != m.parts.size() || m.partRest.size() != m.parts.size())
        fuzz::fail("a model's parts were not all measured", "");
    for (std::size_t b = 0; b < m.bones.size(); ++b)
        if (m.bones[b].parent >= static_cast<int>(b)) fuzz::fail("a bone comes before its parent", m.bones[b].name);
    for (const engine::ModelPart& p : m.parts) {
        if (p.bone < 0 || static_cast<std::size_t>(p.bone) >= m.bones.size()) fuzz::fail("a part has no bone", p.name);
        if (p.positions.size() % 3 != 0 || p.colors.size() != p.positions.size() || p.positions.size() / 3 > 65535)
            fuzz::fail("a part's positions and colours do not agree", p.name);
        if (p.indices.empty() || p.indices.size() % 3 != 0) fuzz::fail("a part's triangles are not whole", p.name);
        for (int i : p.indices)
            if (i < 0 || static_cast<std::size_t>(i) >= p.positions.size() / 3)
                fuzz::fail("an index outside its part was read", p.name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    const fs::path content = fuzz::scratchDir() / "model-fuzz";
    fs::remove_all(content);
    fs::create_directories(content / "models");
    const std::string file = bytes.starts_with("glTF") ? "models/fuzz.glb" : "models/fuzz.gltf";
    write(content / file, bytes);
    write(content / "models" / "tri.bin", std::string(44, '\0'));
    try {
        checkModel(engine::readModel(content, file));
    } catch (const engine::DataError& e) {
        if (std::string_view(e.what()).find(file) != 0)
            fuzz::fail("the error for a bad model does not name it", e.what());
    }
    return 0;
}
