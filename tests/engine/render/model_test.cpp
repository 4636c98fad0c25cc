// Models as scene data: a bad model file stops the scene naming the scene's
// object and field and the model's file and field; a rig's pose follows the
// character's stance, its running and its shots.
#include "harness.h"

#include "engine/render/model.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Two bones and two one-triangle parts: the smallest rig.
constexpr const char* kFigure = R"({"type": "Model",
  "bones": [{"name": "hips", "position": [0, 1, 0]},
            {"name": "thigh_l", "parent": "hips", "position": [-0.1, 0, 0]},
            {"name": "thigh_r", "parent": "hips", "position": [0.1, 0, 0]},
            {"name": "gun", "parent": "hips", "position": [0.1, 0.4, 0.3]}],
  "parts": [{"name": "leg", "bone": "thigh_l", "positions": [0, 0, 0, 0, -0.9, 0, 0, -0.9, 0.1],
             "colors": [1, 0, 0, 1, 0, 0, 1, 0, 0], "indices": [0, 1, 2]},
            {"name": "rifle", "bone": "gun", "weapon": true, "positions": [0, 0, 0, 0, 0, 1, 0, 0.1, 0],
             "colors": [1, 1, 1, 1, 1, 1, 1, 1, 1], "indices": [0, 1, 2]}]})";

// Creates the parent folders first, since std::ofstream opens a file but makes no folder. The
// unnamed stream closes at the end of its statement, so the text is complete on disk before a
// scene load reads it.
void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Wraps one component's JSON in a scene with a single object. The name "Prop" is what the error
// checks search for and what the rig fixture looks up, so it has to match in all three places.
std::string sceneWith(const std::string& component) {
    return R"({"objects": [{"name": "Prop", "components": [)" + component + "]}]}";
}

TEST(Model, BadFilesNameTheObjectTheFileAndTheField) {
    // One broken model and the parts of the message it must cause. An empty `says` is found at
    // position 0 of any text, so such a case checks the field name alone.
    struct Case {
        const char* model;
        const char* field;  // as the message names it
        const char* says;
    };
    const Case cases[] = {
        {R"({"type": "Model", "parts": [{"positions": [0,0,0, 1,0,0, 0,1,0], "colors": [1,1,1, 1,1,1, 1,1,1],
             "indices": [0, 1, 9]}]})",
         "parts[0].indices[2]", "index 9 is out of range (3 vertices)"},
        {R"({"type": "Model", "parts": [{"positions": [0,0,0, 1,0,0, 0,1,0], "colors": [1,1,1],
             "indices": [0, 1, 2]}]})",
         "parts[0].colors", "one r, g, b triple per position"},
        {R"({"type": "Model", "parts": [{"positions": [0,0,0, 1,0,0, 0,1,0], "colors": [1,1,1, 1,1,1, 1,1,1],
             "indices": [0, 1]}]})",
         "parts[0].indices", "whole triangles"},
        {R"({"type": "Model", "bones": [{"name": "hips"}], "parts": [{"bone": "head",
             "positions": [0,0,0, 1,0,0, 0,1,0], "colors": [1,1,1, 1,1,1, 1,1,1], "indices": [0, 1, 2]}]})",
         "parts[0].bone", "no bone \"head\""},
        {R"({"type": "Model", "bones": [{"name": "arm", "parent": "spine"}, {"name": "spine"}],
             "parts": [{"positions": [0,0,0], "colors": [1,1,1], "indices": [0, 0, 0]}]})",
         "bones[0].parent", "listed before"},
        {R"({"type": "Model", "parts": [{"positions": "lots", "colors": [], "indices": []}]})", "parts[0].positions",
         ""},
        {R"({"type": "Model", "parts": []})", "parts", "at least one part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        test::TempDir content;
        writeFile(content.path() / "models" / "bad.json", c.model);
        // Both components load the same bad file, so each must pass on the model's own error along
        // with the scene file, the object and the component's field.
        for (const char* component : {R"({"type": "MeshRenderer", "model": "models/bad.json"})",
                                      R"({"type": "RigRenderer", "model": "models/bad.json"})"}) {
            // A new harness for each component keeps a failed load from leaving anything in the
            // world that the next one uses.
            test::Harness h({}, content.path());
            std::string error;
            EXPECT_FALSE(h.world().loadSceneFromText(sceneWith(component), "place.json", &error));
            EXPECT_NE(error.find("place.json"), std::string::npos) << error;
            EXPECT_NE(error.find("Prop"), std::string::npos) << error;
            EXPECT_NE(error.find("model"), std::string::npos) << error;
            // The quotes pin the whole path: for the first case the text is "bad.json: field
            // 'parts[0].indices[2]'", which a message naming just 'parts[0].indices' would not
            // contain.
            EXPECT_NE(error.find(std::string("bad.json: field '") + c.field + "'"), std::string::npos) << error;
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
}

// A loaded scene with one rig, posed on demand. content_ is declared before h_ because members are
// built in that order and the harness takes the folder's path; on the way out the harness goes
// first.
class Rig : public ::testing::Test {
protected:
    // The model must be written before loadText(), which fails to find it otherwise. rig_ points
    // at a component owned by the loaded scene, so it is good for as long as that scene stays
    // loaded.
    Rig() : h_({}, content_.path()) {
        writeFile(content_.path() / "models" / "figure.json", kFigure);
        h_.loadText(sceneWith(R"({"type": "RigRenderer", "model": "models/figure.json"})"));
        rig_ = &h_.object("Prop").requireComponent<engine::RigRenderer>();
    }
    // Where bone `i`'s joint and a point a metre down its length are, in the object's frame.
    glm::vec3 joint(int i) {
        // pose() refills bones_ for the current moment, so each call sees the latest step. Column
        // 3 of a bone's matrix is its translation, and the index follows the order in kFigure: 0
        // hips, 1 and 2 the thighs, 3 the gun.
        rig_->pose(bones_);
        return glm::vec3(bones_.at(static_cast<std::size_t>(i))[3]);
    }
    // The fourth component is 1 so that the bone's translation applies as well as its rotation;
    // with 0 the result would be a direction, not a point.
    glm::vec3 along(int i, glm::vec3 local) {
        rig_->pose(bones_);
        return glm::vec3(bones_.at(static_cast<std::size_t>(i)) * glm::vec4(local, 1.0f));
    }
    test::TempDir content_;
    test::Harness h_;
    engine::RigRenderer* rig_ = nullptr;
    std::vector<glm::mat4> bones_;
};

TEST_F(Rig, CrouchingLowersTheBodyAndAimingRaisesTheRifle) {
    h_.step(30);
    const float standing = joint(0).y;
    const glm::vec3 lowMuzzle = along(3, {0, 0, 1});
    EXPECT_NEAR(standing, 1.0f, 0.05f) << "at rest the hips stay where the model puts them";

    // The three flags are crouching, aiming and alive, as the checks here and dead() in the next
    // test show. The pose blends towards a new stance over several steps, hence the 60 steps
    // before measuring.
    rig_->setStance(true, false, true);
    h_.step(60);
    EXPECT_GT(rig_->crouchWeight(), 0.95f);
    EXPECT_LT(joint(0).y, standing - 0.3f) << "crouched, the body is lower";

    rig_->setStance(false, true, true);
    h_.step(60);
    EXPECT_NEAR(joint(0).y, standing, 0.05f) << "standing up again";
    const glm::vec3 aimedMuzzle = along(3, {0, 0, 1});
    EXPECT_GT(aimedMuzzle.y, lowMuzzle.y + 0.2f) << "aiming, the rifle comes up level";
    // The muzzle lies one unit along the gun's z axis, so equal heights at joint and muzzle mean a
    // level barrel.
    EXPECT_NEAR(aimedMuzzle.y, joint(3).y, 0.05f) << "and points straight ahead";

    // A shot kicks the rifle back, and it settles again.
    const float steady = joint(3).z;
    rig_->Fire();
    // Measured after a single step, while the kick is still near its strongest; the 30 steps below
    // give it time to fade.
    h_.step();
    EXPECT_LT(joint(3).z, steady - 0.04f) << "a shot kicks the rifle back";
    h_.step(30);
    EXPECT_NEAR(joint(3).z, steady, 1e-3f) << "and it settles again";
}

TEST_F(Rig, RunningSwingsTheLegsAndStopsWhenStill) {
    engine::SceneObject& body = h_.object("Prop");
    h_.step(5);
    EXPECT_NEAR(rig_->runWeight(), 0.0f, 1e-3f);
    float widest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        // Nothing tells the rig that it runs: it has to notice the object's own movement. At 60
        // steps a second this is 3.5 units a second, 5.25 units over the 90 steps.
        body.transform.position.z += 3.5f / 60.0f;  // a run forward
        h_.step();
        // Compares points one unit down each thigh in the object's frame, so the forward movement
        // itself cancels out. The gap swings through zero twice a stride, which is why the largest
        // one is kept.
        const float apart = along(1, {0, -1, 0}).z - along(2, {0, -1, 0}).z;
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

} // namespace
