// Reading a model: a glTF 2.0 file, binary (.glb) or text (.gltf), parsed by
// tinygltf and then checked here, field by field, before anything is built
// from it. tinygltf checks the file's shape (required properties, their
// kinds) but not that an accessor fits its buffer, that an index is in range
// or that the node graph is a tree; a file that fails any of these gets an
// error naming the file and the glTF field, as a bad scene does.
//
// About 640 lines, one file because every check names its place in the glTF
// document the same way and they run in one order over one parsed model:
//
//   glbJson, uriDecoded,      the container and the buffers' URIs, before
//     bufferPath, checkDocument  tinygltf sees them (its own checks miss these)
//   fileExists ... skipImage  tinygltf's file callbacks: only the bytes read here
//   elements, meshPart        accessors and views checked, a mesh's parts built
//   placeBone, buildTree      the node tree as the bones the poses turn
//   measure, readModel        the model's bounds; the whole read, in order
#include "engine/render/model.h"

#include "engine/data/content_file.h"
#include "engine/data/scene_loader.h"

#include "gltf.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace engine {

namespace {

// One part is drawn as one mesh with 16-bit indices.
constexpr std::size_t kMaxPartVertices = 65535;
// A whole model, however often its meshes and accessors are used again: far
// more than any of the game's (a few thousand), few enough that a small
// hostile file cannot ask for gigabytes.
constexpr std::size_t kMaxModelVertices = std::size_t(1) << 20;
constexpr std::size_t kMaxModelCorners = std::size_t(3) << 20;
// A pose turns joints (which keeps lengths) and shifts a few of them by less
// than this (metres), so no vertex goes farther from the origin than its
// bones' chain, its own reach and this.
constexpr float kPoseShift = 0.6f;

[[noreturn]] void fail(const std::string& file, const std::string& field, const std::string& what) {
    throw DataError(file + ": field '" + field + "': " + what);
}

std::string at(const char* array, std::size_t index) { return std::string(array) + "[" + std::to_string(index) + "]"; }

std::uint32_t le32(const std::string& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(k)]);
    return v;
}

// The JSON chunk of a binary glTF file, after checking that the header and
// every chunk lie inside the file (tinygltf's own check lets the binary
// chunk run 8 bytes past the end); `binSize` is the binary chunk's length.
std::string_view glbJson(const std::string& bytes, const std::string& file, std::size_t& binSize) {
    auto bad = [&](const std::string& what) { throw DataError(file + ": " + what); };
    if (bytes.size() < 12 || bytes.compare(0, 4, "glTF") != 0)
        bad("is not a binary glTF file (it does not start with the 12-byte 'glTF' header)");
    if (const std::uint32_t version = le32(bytes, 4); version != 2)
        bad("is binary glTF version " + std::to_string(version) + "; only version 2 is read");
    if (const std::uint32_t length = le32(bytes, 8); length != bytes.size())
        bad("is truncated or has bytes past its end: its header says " + std::to_string(length) +
            " bytes, the file has " + std::to_string(bytes.size()));
    std::string_view json;
    std::size_t offset = 12;
    for (std::size_t chunk = 0; offset < bytes.size(); ++chunk) {
        const std::string which = "chunk " + std::to_string(chunk);
        if (bytes.size() - offset < 8) bad("is truncated: " + which + "'s 8-byte header runs past the end of the file");
        const std::uint32_t length = le32(bytes, offset), type = le32(bytes, offset + 4);
        if (length > bytes.size() - offset - 8)
            bad("is truncated: " + which + " (" + std::to_string(length) + " bytes from byte " +
                std::to_string(offset + 8) + ") runs past the end of the file (" + std::to_string(bytes.size()) +
                " bytes)");
        if (length % 4 != 0) bad(which + "'s length (" + std::to_string(length) + ") is not a multiple of 4");
        constexpr std::uint32_t kJson = 0x4E4F534A, kBin = 0x004E4942;
        if (chunk == 0 && type != kJson) bad("its first chunk is not JSON");
        if (chunk == 0) json = std::string_view(bytes).substr(offset + 8, length);
        if (chunk == 1 && type != kBin) bad("its second chunk is not the binary buffer (BIN)");
        if (chunk == 1) binSize = length;
        offset += 8 + length;
    }
    if (json.empty()) bad("has no JSON chunk");
    return json;
}

// "a%20b" -> "a b", as tinygltf decodes a buffer's URI before it asks for the file.
std::string uriDecoded(const std::string& uri) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 0;
    };
    std::string out;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '+') {
            out += ' ';
        } else if (uri[i] == '%' && i + 2 < uri.size()) {
            out += static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2]));
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}

// The content path a buffer's relative URI names, resolved against the
// model's folder; throws (naming the field) when it is no such path.
std::string bufferPath(const std::string& file, const std::string& field, const std::string& uri) {
    if (uri.find(':') != std::string::npos || uri.starts_with('/') || uri.find('\\') != std::string::npos)
        fail(file, field,
             "'" + uri + "' is not a path relative to the model's folder (only such files, and data: URIs, are read)");
    std::vector<std::string> parts;
    const std::size_t slash = file.rfind('/');
    std::string rest = (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + uri;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find('/', start), rest.size());
        const std::string part = rest.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) fail(file, field, "'" + uri + "' leads outside the content folder");
            parts.pop_back();
        } else if (part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string path;
    for (const std::string& p : parts) path += (path.empty() ? "" : "/") + p;
    return path;
}

// What tinygltf may read: only the buffers this reader has read itself, by
// the (decoded) URI the file gives them.
struct Files {
    std::map<std::string, std::string> bytes;
};

bool fileExists(const std::string& path, void* user) { return static_cast<Files*>(user)->bytes.count(path) > 0; }
std::string expandFilePath(const std::string& path, void*) { return path; }
bool readWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    const auto& files = static_cast<Files*>(user)->bytes;
    const auto it = files.find(path);
    if (it == files.end()) {
        if (err) *err = "not read";
        return false;
    }
    out->assign(it->second.begin(), it->second.end());
    return true;
}
bool writeWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "models are not written";
    return false;
}
// Images are not used (colours come from vertices and materials): kept undecoded.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

// Checks what the JSON says before tinygltf reads it: extensions the model
// would need, the binary chunk's buffer, and the other buffers' URIs, whose
// files are read here. `binSize`: the binary chunk's length (none: not a
// binary file).
void checkDocument(const std::filesystem::path& root, const std::string& file, const Json& doc,
                   std::optional<std::size_t> binSize, Files& files) {
    if (!doc.is_object()) throw DataError(file + ": a glTF file is a JSON object");
    if (const auto it = doc.find("extensionsRequired"); it != doc.end() && it->is_array() && !it->empty())
        fail(file, "extensionsRequired", "needs " + it->dump() + ", which the game does not read");
    const auto buffers = doc.find("buffers");
    if (buffers == doc.end() || !buffers->is_array()) return;
    // Buffers are copied whole, one copy each, even when they name one file.
    double total = 0.0;
    for (const Json& b : *buffers)
        if (b.is_object() && b.contains("byteLength") && b["byteLength"].is_number())
            total += b["byteLength"].get<double>();
    if (total > static_cast<double>(contentSizeLimit(ContentKind::Model)))
        fail(file, "buffers",
             "they add up to " + std::to_string(static_cast<std::uint64_t>(total)) + " bytes, more than the " +
                 std::to_string(contentSizeLimit(ContentKind::Model)) + " a model may have");
    for (std::size_t i = 0; i < buffers->size(); ++i) {
        const Json& b = (*buffers)[i];
        if (!b.is_object()) continue;  // tinygltf says so
        if (const auto length = b.find("byteLength");
            length != b.end() && length->is_number() && !(length->get<double>() >= 1.0))
            fail(file, at("buffers", i) + ".byteLength", "is " + length->dump() + "; a buffer holds at least one byte");
        if (!b.contains("uri")) {
            if (!binSize || i != 0)
                fail(file, at("buffers", i) + ".uri", "only a binary file's first buffer may have no URI");
            if (const auto length = b.find("byteLength");
                length != b.end() && length->is_number() && length->get<double>() > static_cast<double>(*binSize))
                fail(file, at("buffers", i) + ".byteLength",
                     length->dump() + " bytes, more than the binary chunk holds (" + std::to_string(*binSize) + ")");
            continue;
        }
        if (!b["uri"].is_string()) continue;
        const std::string field = at("buffers", i) + ".uri";
        const std::string uri = b["uri"].get<std::string>();
        if (uri.starts_with("data:")) {
            if (!uri.starts_with("data:application/octet-stream;base64,") &&
                !uri.starts_with("data:application/gltf-buffer;base64,"))
                fail(file, field,
                     "a data URI must be data:application/octet-stream;base64 or data:application/gltf-buffer;base64");
            continue;
        }
        const std::string path = bufferPath(file, field, uriDecoded(uri));
        std::string bytes;
        try {
            bytes = readContentFile(root, path, ContentKind::Model);
        } catch (const DataError& e) {
            fail(file, field, e.what());
        }
        if (const auto length = b.find("byteLength");
            length != b.end() && length->is_number() && length->get<double>() != static_cast<double>(bytes.size()))
            fail(file, at("buffers", i) + ".byteLength",
                 length->dump() + " bytes, but " + path + " has " + std::to_string(bytes.size()));
        files.bytes[uriDecoded(uri)] = std::move(bytes);
    }
}

// Where the elements of an accessor lie, once checked.
struct Elements {
    const unsigned char* data = nullptr;
    std::size_t stride = 0, count = 0;
    int componentType = 0, components = 0;
    bool normalized = false;
    std::string field;  // "accessors[3]"

    double component(std::size_t element, int k) const {
        const unsigned char* p = data + element * stride;
        switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p + 4 * k, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
            const double v = p[k];
            return normalized ? v / 255.0 : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p + 2 * k, 2);
            return normalized ? v / 65535.0 : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p + 4 * k, 4);
            return v;
        }
        }
        return 0.0;
    }
};

const char* componentName(int type) {
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
        return "BYTE";
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return "UNSIGNED_BYTE";
    case TINYGLTF_COMPONENT_TYPE_SHORT:
        return "SHORT";
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return "UNSIGNED_SHORT";
    case TINYGLTF_COMPONENT_TYPE_INT:
        return "INT";
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        return "UNSIGNED_INT";
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return "FLOAT";
    case TINYGLTF_COMPONENT_TYPE_DOUBLE:
        return "DOUBLE";
    }
    return "unknown";
}

// What an accessor may hold for one use.
struct Use {
    const char* what;   // "positions", for messages
    std::string field;  // the field that names the accessor
    std::vector<int> componentTypes;
    std::vector<int> types;  // TINYGLTF_TYPE_SCALAR, _VEC3, ...
    bool normalized;         // integer components must be normalized (colours)
};

Elements elements(const tinygltf::Model& g, const std::string& file, int index, const Use& use) {
    if (index < 0 || static_cast<std::size_t>(index) >= g.accessors.size())
        fail(file, use.field,
             "names accessor " + std::to_string(index) + "; the file has " + std::to_string(g.accessors.size()));
    const tinygltf::Accessor& a = g.accessors[static_cast<std::size_t>(index)];
    Elements e;
    e.field = at("accessors", static_cast<std::size_t>(index));
    const std::string& field = e.field;
    if (std::find(use.componentTypes.begin(), use.componentTypes.end(), a.componentType) == use.componentTypes.end()) {
        std::string allowed;
        for (int t : use.componentTypes) allowed += (allowed.empty() ? "" : ", ") + std::string(componentName(t));
        fail(file, field + ".componentType",
             std::to_string(a.componentType) + " (" + componentName(a.componentType) + ") cannot hold " + use.what +
                 " (" + use.field + "); they are " + allowed);
    }
    if (std::find(use.types.begin(), use.types.end(), a.type) == use.types.end())
        fail(file, field + ".type", std::string("is not a type that holds ") + use.what + " (" + use.field + ")");
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && a.normalized != use.normalized)
        fail(file, field + ".normalized",
             std::string("must be ") + (use.normalized ? "true" : "false") + " for " + use.what);
    if (a.sparse.isSparse) fail(file, field + ".sparse", "sparse accessors are not read");
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= g.bufferViews.size())
        fail(file, field + ".bufferView",
             "names buffer view " + std::to_string(a.bufferView) + "; the file has " +
                 std::to_string(g.bufferViews.size()));
    const tinygltf::BufferView& v = g.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const std::string viewField = at("bufferViews", static_cast<std::size_t>(a.bufferView));
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= g.buffers.size())
        fail(file, viewField + ".buffer",
             "names buffer " + std::to_string(v.buffer) + "; the file has " + std::to_string(g.buffers.size()));
    const std::vector<unsigned char>& data = g.buffers[static_cast<std::size_t>(v.buffer)].data;
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
        fail(file, viewField + ".byteLength",
             std::to_string(v.byteLength) + " bytes from byte " + std::to_string(v.byteOffset) +
                 " run past the end of buffer " + std::to_string(v.buffer) + " (" + std::to_string(data.size()) +
                 " bytes)");
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    e.components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    const std::size_t element = static_cast<std::size_t>(size) * static_cast<std::size_t>(e.components);
    e.stride = v.byteStride ? v.byteStride : element;
    if (e.stride < element)
        fail(file, viewField + ".byteStride",
             std::to_string(v.byteStride) + " is less than an element of " + e.field + " (" + std::to_string(element) +
                 " bytes)");
    if (a.byteOffset % static_cast<std::size_t>(size) != 0)
        fail(file, field + ".byteOffset", "is not a multiple of the component's size (" + std::to_string(size) + ")");
    if (a.count == 0) fail(file, field + ".count", "an accessor holds at least one element");
    // The last element must end inside the view; counted without overflow.
    const std::size_t room = v.byteLength >= a.byteOffset ? v.byteLength - a.byteOffset : 0;
    if (room < element || (a.count - 1) > (room - element) / e.stride)
        fail(file, field + ".count",
             std::to_string(a.count) + " elements of " + std::to_string(element) + " bytes, " +
                 std::to_string(e.stride) + " apart from byte " + std::to_string(a.byteOffset) + ", do not fit in " +
                 viewField + " (" + std::to_string(v.byteLength) + " bytes)");
    e.data = data.data() + v.byteOffset + a.byteOffset;
    e.count = a.count;
    e.componentType = a.componentType;
    e.normalized = a.normalized;
    return e;
}

// The part a mesh makes: its primitives' triangles in one list.
ModelPart meshPart(const tinygltf::Model& g, const std::string& file, std::size_t meshIndex) {
    const tinygltf::Mesh& mesh = g.meshes[meshIndex];
    const std::string meshField = at("meshes", meshIndex);
    ModelPart part;
    part.name = mesh.name;
    if (mesh.primitives.empty()) fail(file, meshField + ".primitives", "a mesh needs at least one primitive");
    for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
        const tinygltf::Primitive& prim = mesh.primitives[p];
        const std::string field = meshField + "." + at("primitives", p);
        if (prim.mode != TINYGLTF_MODE_TRIANGLES)
            fail(file, field + ".mode", "is " + std::to_string(prim.mode) + "; only triangles (4) are drawn");
        const auto position = prim.attributes.find("POSITION");
        if (position == prim.attributes.end()) fail(file, field + ".attributes", "has no POSITION");
        const Elements pos = elements(g, file, position->second,
                                      {"positions",
                                       field + ".attributes.POSITION",
                                       {TINYGLTF_COMPONENT_TYPE_FLOAT},
                                       {TINYGLTF_TYPE_VEC3},
                                       false});
        const std::size_t base = part.positions.size() / 3;
        if (pos.count > kMaxPartVertices - base)
            fail(file, meshField, "more than " + std::to_string(kMaxPartVertices) + " vertices in one mesh");

        // The colour: the vertex colour (white without one) times the material's base colour.
        glm::dvec3 factor(1.0);
        bool weapon = false;
        if (prim.material >= 0) {
            if (static_cast<std::size_t>(prim.material) >= g.materials.size())
                fail(file, field + ".material",
                     "names material " + std::to_string(prim.material) + "; the file has " +
                         std::to_string(g.materials.size()));
            const tinygltf::Material& m = g.materials[static_cast<std::size_t>(prim.material)];
            const std::vector<double>& c = m.pbrMetallicRoughness.baseColorFactor;
            if (c.size() == 4) factor = glm::dvec3(c[0], c[1], c[2]);
            weapon = m.name == "weapon";
        }
        if (p == 0) part.weapon = weapon;
        if (weapon != part.weapon)
            fail(file, field + ".material", "the \"weapon\" material covers a whole mesh or none of it");
        const auto color = prim.attributes.find("COLOR_0");
        Elements colors;
        if (color != prim.attributes.end()) {
            colors = elements(g, file, color->second,
                              {"colours",
                               field + ".attributes.COLOR_0",
                               {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                               {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4},
                               true});
            if (colors.count != pos.count)
                fail(file, colors.field + ".count",
                     "holds " + std::to_string(colors.count) + " colours for " + std::to_string(pos.count) +
                         " positions");
        }
        for (std::size_t v = 0; v < pos.count; ++v) {
            for (int k = 0; k < 3; ++k) {
                const double x = pos.component(v, k);
                if (!std::isfinite(x))
                    fail(file, pos.field, "position " + std::to_string(v) + " is not a finite number");
                part.positions.push_back(static_cast<float>(x));
            }
            for (int k = 0; k < 3; ++k) {
                const double c = colors.data ? colors.component(v, k) : 1.0;
                const double shade = c * factor[k];
                part.colors.push_back(std::isfinite(shade) ? static_cast<float>(std::clamp(shade, 0.0, 1.0)) : 0.0f);
            }
        }

        const std::size_t first = part.indices.size();
        if (prim.indices >= 0) {
            const Elements idx =
                elements(g, file, prim.indices,
                         {"indices",
                          field + ".indices",
                          {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                           TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                          {TINYGLTF_TYPE_SCALAR},
                          false});
            if (idx.count > kMaxModelCorners - part.indices.size())
                fail(file, field + ".indices",
                     "more than " + std::to_string(kMaxModelCorners) + " corners in one model");
            for (std::size_t k = 0; k < idx.count; ++k) {
                const double i = idx.component(k, 0);
                if (i >= static_cast<double>(pos.count))
                    fail(file, idx.field,
                         "index " + std::to_string(static_cast<std::uint64_t>(i)) + " (element " + std::to_string(k) +
                             ") is out of range (" + std::to_string(pos.count) + " vertices)");
                part.indices.push_back(static_cast<int>(base + static_cast<std::size_t>(i)));
            }
        } else {
            for (std::size_t k = 0; k < pos.count; ++k) part.indices.push_back(static_cast<int>(base + k));
        }
        if ((part.indices.size() - first) % 3 != 0)
            fail(file,
                 prim.indices >= 0 ? at("accessors", static_cast<std::size_t>(prim.indices)) + ".count"
                                   : field + ".attributes.POSITION",
                 "triangles need a multiple of 3 corners, not " + std::to_string(part.indices.size() - first));
    }
    return part;
}

// A node's place relative to its parent.
void placeBone(const tinygltf::Node& node, const std::string& file, const std::string& field, ModelBone& bone) {
    auto finite = [&](const std::vector<double>& v, const char* name) {
        for (double x : v)
            if (!std::isfinite(x)) fail(file, field + "." + name, "holds a value that is not a finite number");
    };
    finite(node.translation, "translation");
    finite(node.rotation, "rotation");
    finite(node.scale, "scale");
    finite(node.matrix, "matrix");
    if (node.matrix.size() == 16) {
        // A column-major matrix made of a translation, a rotation and a scale.
        glm::mat4 m;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(node.matrix[static_cast<std::size_t>(c * 4 + r)]);
        bone.position = glm::vec3(m[3]);
        glm::mat3 axes(m);
        bone.scale = {glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2])};
        if (glm::determinant(axes) < 0.0f) bone.scale.x = -bone.scale.x;
        for (int k = 0; k < 3; ++k) {
            if (std::abs(bone.scale[k]) < 1e-12f) fail(file, field + ".matrix", "scales an axis to nothing");
            axes[k] /= bone.scale[k];
        }
        bone.rotation = glm::normalize(glm::quat_cast(axes));
        return;
    }
    if (node.translation.size() == 3)
        bone.position = glm::vec3(static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
                                  static_cast<float>(node.translation[2]));
    if (node.rotation.size() == 4) {
        const glm::quat q(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                          static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
        if (!(glm::length(q) > 1e-6f)) fail(file, field + ".rotation", "is not a rotation (a unit quaternion)");
        bone.rotation = glm::normalize(q);
    }
    if (node.scale.size() == 3)
        bone.scale = glm::vec3(static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
                               static_cast<float>(node.scale[2]));
}

// The bones (every node of the scene, parents first) and the parts (every
// node with a mesh, in the same order).
void buildTree(const tinygltf::Model& g, const std::string& file, Model& model) {
    if (g.scenes.empty()) fail(file, "scenes", "a model needs a scene");
    const std::size_t sceneIndex = g.defaultScene >= 0 ? static_cast<std::size_t>(g.defaultScene) : 0;
    if (sceneIndex >= g.scenes.size())
        fail(file, "scene",
             "names scene " + std::to_string(sceneIndex) + "; the file has " + std::to_string(g.scenes.size()));
    const std::string sceneField = at("scenes", sceneIndex) + ".nodes";
    std::vector<std::size_t> meshUses(g.meshes.size(), 0);
    std::vector<ModelPart> meshParts(g.meshes.size());
    std::vector<bool> seen(g.nodes.size(), false);
    std::map<std::string, std::size_t> named;
    std::size_t vertices = 0, corners = 0;
    // Depth first with a stack of its own: a file may nest nodes deeply.
    struct Visit {
        int node;
        int parent;
        std::string from;  // the field that names this node
    };
    std::vector<Visit> stack;
    const std::vector<int>& roots = g.scenes[sceneIndex].nodes;
    for (std::size_t r = roots.size(); r-- > 0;) stack.push_back({roots[r], -1, sceneField});
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        if (visit.node < 0 || static_cast<std::size_t>(visit.node) >= g.nodes.size())
            fail(file, visit.from,
                 "names node " + std::to_string(visit.node) + "; the file has " + std::to_string(g.nodes.size()));
        const auto n = static_cast<std::size_t>(visit.node);
        const std::string field = at("nodes", n);
        if (seen[n])
            fail(file, visit.from,
                 "reaches " + field + " a second time (a node has one parent and is not its own " + "ancestor)");
        seen[n] = true;
        const tinygltf::Node& node = g.nodes[n];
        if (!node.name.empty()) {
            const auto [it, fresh] = named.emplace(node.name, n);
            if (!fresh)
                fail(file, field + ".name",
                     "\"" + node.name + "\" is the name of " + at("nodes", it->second) +
                         " too (the pose finds joints by name)");
        }
        ModelBone bone;
        bone.name = node.name;
        bone.parent = visit.parent;
        placeBone(node, file, field, bone);
        const int boneIndex = static_cast<int>(model.bones.size());
        model.bones.push_back(bone);
        if (node.mesh >= 0) {
            const auto m = static_cast<std::size_t>(node.mesh);
            if (m >= g.meshes.size())
                fail(file, field + ".mesh",
                     "names mesh " + std::to_string(node.mesh) + "; the file has " + std::to_string(g.meshes.size()));
            if (meshUses[m]++ == 0) meshParts[m] = meshPart(g, file, m);
            vertices += meshParts[m].positions.size() / 3;
            corners += meshParts[m].indices.size();
            if (vertices > kMaxModelVertices || corners > kMaxModelCorners)
                fail(file, field + ".mesh",
                     "the model would have more than " + std::to_string(kMaxModelVertices) + " vertices or " +
                         std::to_string(kMaxModelCorners) + " corners");
            ModelPart part = meshParts[m];
            if (part.name.empty()) part.name = node.name;
            part.bone = boneIndex;
            model.parts.push_back(std::move(part));
        }
        for (std::size_t c = node.children.size(); c-- > 0;)
            stack.push_back({node.children[c], boneIndex, field + ".children"});
    }
    if (model.parts.empty()) fail(file, sceneField, "the scene shows no mesh: a model needs at least one part");
}

// Each part's box, and the reach: a pose turns joints (which keeps lengths)
// and shifts a few of them by less than kPoseShift, so no vertex goes
// farther from the origin than its bones' chain (each link as far as the
// scales above it stretch it) and its own reach.
void measure(Model& m) {
    auto widest = [](glm::vec3 s) { return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}); };
    m.partLow.assign(m.parts.size(), glm::vec3(0.0f));
    m.partHigh.assign(m.parts.size(), glm::vec3(0.0f));
    m.reach = 0.0f;
    m.partRest.clear();
    for (std::size_t i = 0; i < m.parts.size(); ++i) {
        const ModelPart& p = m.parts[i];
        glm::vec3 low(1e9f), high(-1e9f);
        float own = 0.0f;
        for (std::size_t v = 0; v + 2 < p.positions.size(); v += 3) {
            const glm::vec3 q(p.positions[v], p.positions[v + 1], p.positions[v + 2]);
            low = glm::min(low, q);
            high = glm::max(high, q);
            own = std::max(own, glm::length(q));
        }
        m.partLow[i] = low;
        m.partHigh[i] = high;
        // From the top of the part's chain down: each link's length is
        // scaled by every bone above it, the part itself by all of them.
        std::vector<int> path;
        for (int b = p.bone; b >= 0; b = m.bones[static_cast<std::size_t>(b)].parent) path.push_back(b);
        float chain = 0.0f, stretch = 1.0f;
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            const ModelBone& bone = m.bones[static_cast<std::size_t>(*it)];
            chain += glm::length(bone.position) * stretch;
            stretch *= widest(bone.scale);
        }
        m.reach = std::max(m.reach, chain + (own + kPoseShift) * stretch);
        glm::mat4 rest(1.0f);
        for (int b : path) {
            const ModelBone& bone = m.bones[static_cast<std::size_t>(b)];
            rest =
                glm::scale(glm::translate(glm::mat4(1.0f), bone.position) * glm::mat4_cast(bone.rotation), bone.scale) *
                rest;
        }
        m.partRest.push_back(rest);
    }
}

}  // namespace

Model readModel(const std::filesystem::path& root, const std::string& file) {
    const bool binary = file.ends_with(".glb");
    if (!binary && !file.ends_with(".gltf"))
        throw DataError(file + ": a model is a glTF file, binary (.glb) or text (.gltf)");
    const std::string bytes = readContentFile(root, file, ContentKind::Model);
    std::size_t binSize = 0;
    const std::string_view text = binary ? glbJson(bytes, file, binSize) : std::string_view(bytes);
    Files files;
    // The project's JSON reader first: it bounds the nesting and names the line of a syntax error.
    checkDocument(root, file, parseJsonText(text, file), binary ? std::optional(binSize) : std::nullopt, files);

    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(&skipImage, nullptr);
    reader.SetFsCallbacks({&fileExists, &expandFilePath, &readWholeFile, &writeWholeFile, &files});
    tinygltf::Model g;
    std::string err, warn;
    bool ok = false;
    try {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        ok = binary ? reader.LoadBinaryFromMemory(&g, &err, &warn, data, static_cast<unsigned int>(bytes.size()), "")
                    : reader.LoadASCIIFromString(&g, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()),
                                                 "");
    } catch (const std::exception& e) {
        ok = false;
        err = e.what();
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        throw DataError(file + ": not a glTF 2.0 model the game reads: " + (err.empty() ? "no reason given" : err));
    }
    Model model;
    buildTree(g, file, model);
    measure(model);
    return model;
}

}  // namespace engine
