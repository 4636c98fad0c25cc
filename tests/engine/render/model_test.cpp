// Models are glTF files: a bad or hostile one stops the scene naming the
// scene's object and field and the model's file and glTF field; one written
// by another tool (a hand-written .gltf) gives its bones, parts and colours;
// a rig's pose follows the character's stance, its running and its shots.
#include "harness.h"

#include "engine/render/model.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

// The stream is a temporary, so the file is flushed and closed when the statement ends and a
// loader can read it on the next line. The folders come first because an ofstream creates none.
void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// `component` is pasted in as it stands, so it must be a complete JSON object. The object's name,
// "Prop", is what the error checks and the Rig fixture look for.
std::string sceneWith(const std::string& component) {
    return R"({"objects": [{"name": "Prop", "components": [)" + component + "]}]}";
}

// Shifting out one byte at a time gives little-endian order on any host: 300 becomes 2c 01 00 00.
std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k) s[static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xff);
    return s;
}

// A binary glTF file of `json` and `bin`, each chunk padded to 4 bytes.
std::string glb(std::string json, std::string bin) {
    // The outer `% 4` turns a full remainder into no padding: 10 bytes get 2 more, 12 get none.
    // Spaces keep the JSON parseable; the binary chunk is filled with zeros instead.
    json.append((4 - json.size() % 4) % 4, ' ');
    bin.append((4 - bin.size() % 4) % 4, '\0');
    // 12 bytes of file header, then 8 bytes of header for each chunk, counted after padding. With
    // 100 bytes of JSON and 44 of data that is 12 + 8 + 100 + 8 + 44 = 172; with no data it is
    // 120.
    const auto length = static_cast<std::uint32_t>(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size()));
    std::string out =
        "glTF" + le32(2) + le32(length) + le32(static_cast<std::uint32_t>(json.size())) + le32(0x4E4F534A) + json;
    // Empty data writes no second chunk at all, not one of length zero, which agrees with the
    // length computed above.
    if (!bin.empty()) out += le32(static_cast<std::uint32_t>(bin.size())) + le32(0x004E4942) + bin;
    return out;
}

// Copies each value's own memory, so the byte order is the host's. Give the element type at the
// call: plain literals such as 0 would deduce int, and the type sets the width, 4 bytes for a
// float and 2 for a uint16_t.
template <class T>
std::string bytesOf(std::initializer_list<T> values) {
    std::string out;
    for (T v : values) out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return out;
}

// Changes the first match only. When `from` is missing the test fails here, so an edit that no
// longer matches the JSON is reported and cannot quietly test the unbroken file.
std::string edited(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// One triangle: its positions (36 bytes), then its indices (6 bytes, and 2 of padding).
std::string triangleBin(std::uint16_t last = 2) {
    // Nine floats and four 16-bit values make 36 + 8 = 44 bytes, the byteLength the JSON declares.
    // `last` is the third index; 9 points it past the three vertices.
    return bytesOf<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}) + bytesOf<std::uint16_t>({0, 1, last, 0});
}
// Accessor 0 reads bytes 0 to 35 and accessor 1 bytes 36 to 41. The cases below find their field
// by its exact text, so a change of spacing or of a number here breaks their edits.
const std::string kTriangle = R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}],
 "nodes": [{"name": "prop", "mesh": 0}],
 "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
               {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
 "bufferViews": [{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
 "buffers": [{"byteLength": 44}]})";

// The triangle as a .gltf whose buffer is `uri`.
std::string triangleText(const std::string& uri) {
    // The declared length stays 44, so whatever the URI leads to is measured against the same size
    // as the binary chunk was.
    return edited(kTriangle, R"("buffers": [{"byteLength": 44}])",
                  R"("buffers": [{"byteLength": 44, "uri": ")" + uri + R"("}])");
}

// Each case puts one broken model in a new content folder and loads a scene that names it, first
// as a MeshRenderer and then as a RigRenderer, so both components must refuse it with the same
// words.
TEST(Model, BadFilesNameTheObjectTheFileAndTheField) {
    const std::string good = glb(kTriangle, triangleBin());
    std::string longBin = good;  // the binary chunk says 8 bytes more than the file has
    // The offset skips the file header, the JSON chunk's header and the padded JSON, landing on
    // the second chunk's length. Only that number changes, to 52 where 44 bytes follow; the file's
    // total length stays right, so the complaint has to come from the chunk.
    longBin.replace(12 + 8 + kTriangle.size() + (4 - kTriangle.size() % 4) % 4, 4, le32(44 + 8));
    auto edit = [&](const std::string& from, const std::string& to) {
        return glb(edited(kTriangle, from, to), triangleBin());
    };
    struct Case {
        const char* what;
        std::string file;  // under models/
        std::string bytes;
        std::string says;              // after "models/<file>: "
        const char* buffer = nullptr;  // models/tri.bin: "short" (4 bytes), "outside" (a link out of the folder)
    };
    // The figures in the messages follow from the edits. A view of 60 bytes from byte 36 ends at
    // 96, past 44; four positions of 12 bytes need 48, and the view has 36; 4000000000 indices of
    // 2 bytes need more than 32 bits can count; 17000000 + 44 passes the 16777216 limit. Elements
    // count from 0, so the third index is element 2. `%2F` is an escaped slash, and the message
    // shows the path decoded.
    const Case cases[] = {
        {"truncated", "bad.glb", good.substr(0, good.size() - 8), "is truncated or has bytes past its end"},
        {"a chunk past the end", "bad.glb", longBin, "is truncated: chunk 1 (52 bytes"},
        {"not glTF", "bad.glb", R"({"type": "Model", "parts": []})", "is not a binary glTF file"},
        {"an empty buffer", "bad.glb", edit(R"("byteLength": 44)", R"("byteLength": 0)"),
         "field 'buffers[0].byteLength': is 0; a buffer holds at least one byte"},
        {"a buffer longer than the binary chunk", "bad.glb", edit(R"("byteLength": 44)", R"("byteLength": 4096)"),
         "field 'buffers[0].byteLength': 4096 bytes, more than the binary chunk holds (44)"},
        {"a view past its buffer", "bad.glb",
         edit(R"("byteOffset": 36, "byteLength": 6)", R"("byteOffset": 36, "byteLength": 60)"),
         "field 'bufferViews[1].byteLength': 60 bytes from byte 36 run past the end of buffer 0 (44 bytes)"},
        {"an accessor past its view", "bad.glb", edit(R"("count": 3, "type": "VEC3")", R"("count": 4, "type": "VEC3")"),
         "field 'accessors[0].count': 4 elements of 12 bytes"},
        {"a huge count", "bad.glb", edit(R"("count": 3, "type": "SCALAR")", R"("count": 4000000000, "type": "SCALAR")"),
         "field 'accessors[1].count': 4000000000 elements of 2 bytes"},
        {"an accessor that is not there", "bad.glb", edit(R"("POSITION": 0)", R"("POSITION": 7)"),
         "field 'meshes[0].primitives[0].attributes.POSITION': names accessor 7; the file has 2"},
        {"an index out of range", "bad.glb", glb(kTriangle, triangleBin(9)),
         "field 'accessors[1]': index 9 (element 2) is out of range (3 vertices)"},
        {"positions of integers", "bad.glb", edit(R"("componentType": 5126)", R"("componentType": 5123)"),
         "field 'accessors[0].componentType': 5123 (UNSIGNED_SHORT) cannot hold positions"},
        {"indices of floats", "bad.glb", edit(R"("componentType": 5123)", R"("componentType": 5126)"),
         "field 'accessors[1].componentType': 5126 (FLOAT) cannot hold indices"},
        {"lines", "bad.glb", edit(R"("indices": 1})", R"("indices": 1, "mode": 1})"),
         "field 'meshes[0].primitives[0].mode': is 1; only triangles (4) are drawn"},
        {"a node its own child", "bad.glb", edit(R"("mesh": 0})", R"("mesh": 0, "children": [0]})"),
         "field 'nodes[0].children': reaches nodes[0] a second time"},
        {"two joints of one name", "bad.glb",
         edit(R"("nodes": [{"name": "prop", "mesh": 0}])",
              R"("nodes": [{"name": "prop", "mesh": 0, "children": [1]}, {"name": "prop"}])"),
         "field 'nodes[1].name': \"prop\" is the name of nodes[0] too"},
        {"nothing in the scene", "bad.glb", edit(R"("scenes": [{"nodes": [0]}])", R"("scenes": [{"nodes": []}])"),
         "field 'scenes[0].nodes': the scene shows no mesh"},
        {"an extension it needs", "bad.glb",
         edit(R"("asset")", R"("extensionsRequired": ["KHR_draco_mesh_compression"], "asset")"),
         "field 'extensionsRequired': needs [\"KHR_draco_mesh_compression\"]"},
        {"broken JSON", "bad.gltf", kTriangle.substr(0, 80), "not valid JSON"},
        {"a URI out of the folder", "bad.gltf", triangleText("../../outside.bin"),
         "field 'buffers[0].uri': '../../outside.bin' leads outside the content folder"},
        {"a URI out, spelled in escapes", "bad.gltf", triangleText("..%2F..%2Foutside.bin"),
         "field 'buffers[0].uri': '../../outside.bin' leads outside the content folder"},
        {"an address", "bad.gltf", triangleText("file:///etc/passwd"),
         "field 'buffers[0].uri': 'file:///etc/passwd' is not a path relative to the model's folder"},
        {"a data URI of another kind", "bad.gltf", triangleText("data:text/plain;base64,AAAA"),
         "field 'buffers[0].uri': a data URI must be"},
        {"a buffer linked out of the folder", "bad.gltf", triangleText("tri.bin"),
         "field 'buffers[0].uri': models/tri.bin: leads outside the content folder", "outside"},
        {"buffers past a model's size", "bad.gltf",
         edited(triangleText("tri.bin"), R"("buffers": [)",
                R"("buffers": [{"byteLength": 17000000, "uri": "tri.bin"}, )"),
         "field 'buffers': they add up to 17000044 bytes, more than the 16777216 a model may have"},
        {"a buffer file shorter than it says", "bad.gltf", triangleText("tri.bin"),
         "field 'buffers[0].byteLength': 44 bytes, but models/tri.bin has 4", "short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New folders for each case, so a model or tri.bin left by an earlier one cannot be picked
        // up.
        test::TempDir content, elsewhere;
        writeFile(content.path() / "models" / c.file, c.bytes);
        // `buffer` is null in most cases, so it is tested before strcmp sees it. The four bytes
        // written are the "has 4" of the expected message.
        if (c.buffer && std::strcmp(c.buffer, "short") == 0) writeFile(content.path() / "models" / "tri.bin", "abcd");
        if (c.buffer && std::strcmp(c.buffer, "outside") == 0) {
            // The link's target exists and holds the right 44 bytes, so a loader that simply
            // followed it would succeed; the refusal can only be about where it leads.
            writeFile(elsewhere.path() / "tri.bin", triangleBin());
            std::filesystem::create_symlink(elsewhere.path() / "tri.bin", content.path() / "models" / "tri.bin");
        }
        const std::string model = "models/" + c.file;
        for (const char* type : {"MeshRenderer", "RigRenderer"}) {
            test::Harness h({}, content.path());
            std::string error;
            const std::string component = std::string(R"({"type": ")") + type + R"(", "model": ")" + model + "\"}";
            // The load must return false and fill `error`. The checks on its text are separate
            // EXPECTs, so one run shows every part that is missing.
            EXPECT_FALSE(h.world().loadSceneFromText(sceneWith(component), "place.json", &error));
            EXPECT_NE(error.find("place.json"), std::string::npos) << error;
            EXPECT_NE(error.find("Prop"), std::string::npos) << error;
            EXPECT_NE(error.find("'model'"), std::string::npos) << error;
            EXPECT_NE(error.find(model + ": " + c.says), std::string::npos) << error;
        }
    }
    // And the file they were all made from loads.
    test::TempDir content;
    // Guards the cases above: were the unedited triangle itself unreadable, they could fail to
    // load for a reason of their own.
    writeFile(content.path() / "models" / "good.glb", good);
    EXPECT_EQ(engine::readModel(content.path(), "models/good.glb").parts.size(), 1u);
}

// The models are read from the test data folder and the numbers below come from their contents, so
// the two change together.
TEST(Model, AFileFromAnotherToolGivesItsJointsPartsAndColours) {
    const std::filesystem::path content = test::testDataDir() / "render_content";
    // A figure: a torso coloured by its material, a head by its vertex
    // colours (bytes), on a joint placed by a matrix.
    const engine::Model figure = engine::readModel(content, "models/figure.gltf");
    // ASSERT, because the lines after it index into the vector.
    ASSERT_EQ(figure.bones.size(), 2u);
    EXPECT_EQ(figure.bones[1].name, "head");
    EXPECT_EQ(figure.bones[1].parent, 0);
    // A bone's position is relative to its parent: 0.7 here, while the same joint rests at 1.7 in
    // the model's frame below, the hips adding the other 1.0.
    EXPECT_NEAR(figure.bones[1].position.y, 0.7f, 1e-6f);
    ASSERT_EQ(figure.parts.size(), 2u);
    EXPECT_EQ(figure.parts[0].name, "torso");
    EXPECT_EQ(figure.parts[1].name, "head") << "an unnamed mesh is named by its node";
    EXPECT_EQ(figure.parts[1].bone, 1);
    EXPECT_EQ(figure.parts[0].indices.size(), 36u);
    EXPECT_NEAR(figure.parts[0].colors[0], 0.8f, 1e-6f);
    EXPECT_NEAR(figure.parts[0].colors[1], 0.15f, 1e-6f);
    // Colours stored as bytes are scaled to the range 0 to 1: 230 becomes about 0.902.
    EXPECT_NEAR(figure.parts[1].colors[0], 230.0f / 255.0f, 1e-6f);
    // Column 3 of a glm matrix is its translation.
    EXPECT_NEAR(glm::vec3(figure.partRest[1][3]).y, 1.7f, 1e-6f) << "the head's joint sits on the hips'";

    // A box read from a buffer file beside it, its positions interleaved
    // with normals, turned 45 degrees and stretched to 2 m along its own x.
    const engine::Model box = engine::readModel(content, "models/box.gltf");
    ASSERT_EQ(box.parts.size(), 1u);
    // Positions are flat floats, three to a vertex, so 24 of them are 8 vertices and [3] is the
    // second vertex's x. Reading without the stride would find the first normal there.
    EXPECT_EQ(box.parts[0].positions.size(), 24u);
    EXPECT_FLOAT_EQ(box.parts[0].positions[3], 0.5f) << "the second position, past the first one's normal";
    EXPECT_NEAR(box.parts[0].colors[1], 0.7f, 1e-6f);
    // The end of the box at x = 0.5 is stretched by 2 to 1.0, then turned 45 degrees about y,
    // giving cos 45 = 0.7071 in x and -0.7071 in z. The w of 1 lets a translation count too.
    const glm::vec3 end(box.partRest[0] * glm::vec4(0.5f, 0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(end.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(end.z, -0.7071f, 1e-3f);
}

// Four joints and two one-triangle parts: the smallest rig. The rifle's
// material is named "weapon".
std::string figureGlb() {
    // The tests address bones by the order of these nodes: 0 hips, 1 thigh_l, 2 thigh_r, 3 gun.
    // Neither mesh has indices, and the second accessor starts at byte 36, after the first
    // triangle.
    const std::string json = R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}],
 "nodes": [{"name": "hips", "translation": [0, 1, 0], "children": [1, 2, 3]},
           {"name": "thigh_l", "translation": [-0.1, 0, 0], "mesh": 0},
           {"name": "thigh_r", "translation": [0.1, 0, 0]},
           {"name": "gun", "translation": [0.1, 0.4, 0.3], "mesh": 1}],
 "meshes": [{"name": "leg", "primitives": [{"attributes": {"POSITION": 0}}]},
            {"name": "rifle", "primitives": [{"attributes": {"POSITION": 1}, "material": 0}]}],
 "materials": [{"name": "weapon"}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
               {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 3, "type": "VEC3"}],
 "bufferViews": [{"buffer": 0, "byteLength": 72}],
 "buffers": [{"byteLength": 72}]})";
    // Two triangles of 36 bytes make the 72 declared above. The rifle's second vertex, (0, 0, 1),
    // is the point the tests follow as its muzzle.
    return glb(json, bytesOf<float>({0, 0, 0, 0, -0.9f, 0, 0, -0.9f, 0.1f, 0, 0, 0, 0, 0, 1, 0, 0.1f, 0}));
}

class Rig : public ::testing::Test {
protected:
    // The harness gets the content folder while it is still empty; the model must be written
    // before loadText, which needs it to build the RigRenderer.
    Rig() : h_({}, content_.path()) {
        writeFile(content_.path() / "models" / "figure.glb", figureGlb());
        h_.loadText(sceneWith(R"({"type": "RigRenderer", "model": "models/figure.glb"})"));
        rig_ = &h_.object("Prop").requireComponent<engine::RigRenderer>();
    }
    // Where bone `i`'s joint and a point a metre down its length are, in the object's frame.
    glm::vec3 joint(int i) {
        // The pose is computed anew on each call, so a result belongs to the latest step. Keep the
        // returned value to compare it with a later one.
        rig_->pose(bones_);
        return glm::vec3(bones_.at(static_cast<std::size_t>(i))[3]);
    }
    glm::vec3 along(int i, glm::vec3 local) {
        rig_->pose(bones_);
        return glm::vec3(bones_.at(static_cast<std::size_t>(i)) * glm::vec4(local, 1.0f));
    }
    // Declared before h_, whose constructor takes its path; swapping the two would use the folder
    // before it exists.
    test::TempDir content_;
    test::Harness h_;
    // Points into the scene that h_ holds, so it is not deleted here.
    engine::RigRenderer* rig_ = nullptr;
    std::vector<glm::mat4> bones_;
};

TEST_F(Rig, CrouchingLowersTheBodyAndAimingRaisesTheRifle) {
    // Comes from the material's name. The rifle checks below depend on it, hence ASSERT.
    ASSERT_TRUE(rig_->model.get()->parts[1].weapon);
    h_.step(30);
    const float standing = joint(0).y;
    const glm::vec3 lowMuzzle = along(3, {0, 0, 1});
    EXPECT_NEAR(standing, 1.0f, 0.05f) << "at rest the hips stay where the model puts them";

    // The flags are crouched, aiming and alive, as the three calls in these tests show. The
    // weights ease towards a new stance, so each change is given 60 steps before anything is
    // measured.
    rig_->setStance(true, false, true);
    h_.step(60);
    EXPECT_GT(rig_->crouchWeight(), 0.95f);
    EXPECT_LT(joint(0).y, standing - 0.3f) << "crouched, the body is lower";

    rig_->setStance(false, true, true);
    h_.step(60);
    EXPECT_NEAR(joint(0).y, standing, 0.05f) << "standing up again";
    const glm::vec3 aimedMuzzle = along(3, {0, 0, 1});
    EXPECT_GT(aimedMuzzle.y, lowMuzzle.y + 0.2f) << "aiming, the rifle comes up level";
    // The muzzle lies along the gun bone's own z, so equal heights for the tip and the joint mean
    // the rifle is level.
    EXPECT_NEAR(aimedMuzzle.y, joint(3).y, 0.05f) << "and points straight ahead";

    // A shot kicks the rifle back, and it settles again.
    const float steady = joint(3).z;
    rig_->Fire();
    // One step only: the kick is largest just after the shot and is gone 30 steps later.
    h_.step();
    EXPECT_LT(joint(3).z, steady - 0.04f) << "a shot kicks the rifle back";
    h_.step(30);
    EXPECT_NEAR(joint(3).z, steady, 1e-3f) << "and it settles again";
}

// Nothing tells the rig that it runs. The test only moves the object, and the run weight has to
// follow from that movement.
TEST_F(Rig, RunningSwingsTheLegsAndStopsWhenStill) {
    engine::SceneObject& body = h_.object("Prop");
    h_.step(5);
    EXPECT_NEAR(rig_->runWeight(), 0.0f, 1e-3f);
    float widest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        body.transform.position.z += 3.5f / 60.0f;  // a run forward
        h_.step();
        // Both points are in the object's frame, so the body's own travel cancels out and only the
        // spread of the legs remains.
        const float apart = along(1, {0, -1, 0}).z - along(2, {0, -1, 0}).z;
        // The legs pass each other during a stride, when the gap is near zero, so the largest gap
        // over 90 steps is kept and not the last.
        widest = std::max(widest, std::abs(apart));
    }
    EXPECT_GT(rig_->runWeight(), 0.9f);
    EXPECT_GT(widest, 0.6f) << "one foot ahead of the other in the stride";
    h_.step(60);
    EXPECT_LT(rig_->runWeight(), 0.05f);
    EXPECT_NEAR(along(1, {0, -1, 0}).z, along(2, {0, -1, 0}).z, 0.05f) << "still, the feet come together";

    // Dead, the arms fall wide; the motor lays the body down.
    const float armsIn = std::abs(along(1, {0, -1, 0}).x);
    rig_->setStance(false, false, false);
    h_.step(60);
    EXPECT_NEAR(std::abs(along(1, {0, -1, 0}).x), armsIn, 0.05f) << "legs stay as they were";
    EXPECT_TRUE(rig_->dead());
}

}  // namespace
