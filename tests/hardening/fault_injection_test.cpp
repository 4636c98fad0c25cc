// Fault injection on the game's own scenes: every reference of every
// component left empty, and every object removed under the others' feet. The
// game must log what went wrong (naming component, object and operation) and
// keep running; nothing may crash. Runs under the sanitizers with ./test.
#include "harness.h"

#include "engine/data/registry.h"
#include "engine/data/content_file.h"
#include "engine/data/scene_loader.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace test;
using engine::Json;

namespace {

const char* const kScenes[] = {"Consent", "MainMenu", "Mission"};

Json sceneJson(const std::string& name) {
    const std::string label = "scenes/" + name + ".json";
    return engine::parseJsonText(engine::readContentFile(contentDir(), label, engine::ContentKind::Scene), label);
}

bool isReference(const engine::FieldInfo& f) {
    return f.typeName.find("reference") != std::string::npos || f.typeName.find("asset") != std::string::npos;
}

// Every (component JSON, field name) whose field is a reference, in file order.
void collectReferences(Json& object, const engine::Registry& registry,
                       std::vector<std::pair<Json*, std::string>>& out) {
    if (auto components = object.find("components"); components != object.end())
        for (Json& c : *components) {
            const engine::TypeInfo* type = registry.findType(c.at("type").get<std::string>());
            if (!type) continue;
            for (auto it = c.begin(); it != c.end(); ++it)
                if (const engine::FieldInfo* f = type->field(it.key()); f && isReference(*f))
                    out.emplace_back(&c, it.key());
        }
    if (auto children = object.find("children"); children != object.end())
        for (Json& child : *children) collectReferences(child, registry, out);
}

void collectPaths(const Json& object, const std::string& parent, std::vector<std::string>& out) {
    const std::string path =
        parent.empty() ? object.at("name").get<std::string>() : parent + "/" + object.at("name").get<std::string>();
    out.push_back(path);
    if (auto children = object.find("children"); children != object.end())
        for (const Json& child : *children) collectPaths(child, path, out);
}

// Plays a little: presses every virtual button, clicks every clickable button once.
void exercise(Harness& h) {
    h.step(2);
    for (const char* key : {"Fire1", "Use", "Escape"}) {
        h.press(key);
        h.step(2);
    }
    std::vector<engine::Ref<engine::Button>> buttons;
    for (engine::Button* b : h.world().findAll<engine::Button>()) buttons.push_back(b);
    for (const auto& b : buttons)
        if (b) {
            b->click();
            h.step();
        }
    h.step(10);
}

void expectFaultsNamed(Harness& h, const std::string& variant) {
    for (const auto& e : h.captured().entries())
        if (e.level == engine::LogLevel::Error) {
            const bool named =
                e.message.find(" on '") != std::string::npos && e.message.find(" in ") != std::string::npos;
            const bool loader = e.message.find(".json") != std::string::npos;
            EXPECT_TRUE(named || loader) << variant << ": " << e.message;
        }
}

// The variants are dealt round to shards that run as tests of their own, so
// the sanitizer build plays them on every core at once.
constexpr int kShards = 8;

class FaultInjection : public ::testing::TestWithParam<int> {
protected:
    bool mine(int variant) const { return variant % kShards == GetParam(); }
};

void startWithServices(Harness& h, const std::string& scene) {
    if (scene != "Consent") {
        h.loadScene("Consent");  // the audio manager and the ad orchestrator, as in a real run
        h.step();
    }
}

}  // namespace

TEST_P(FaultInjection, EveryReferenceLeftEmpty) {
    int variants = 0;
    for (const char* scene : kScenes) {
        Harness probe;
        Json doc = sceneJson(scene);
        std::vector<std::pair<Json*, std::string>> refs;
        for (Json& o : doc["objects"]) collectReferences(o, engine::ContentLoader::of(probe.world()).registry(), refs);
        for (std::size_t i = 0; i < refs.size(); ++i) {
            if (!mine(variants++)) continue;
            Json variant = sceneJson(scene);
            std::vector<std::pair<Json*, std::string>> vrefs;
            for (Json& o : variant["objects"])
                collectReferences(o, engine::ContentLoader::of(probe.world()).registry(), vrefs);
            Json& value = (*vrefs[i].first)[vrefs[i].second];
            if (value.is_array())
                for (Json& element : value) element = nullptr;
            else value = nullptr;
            const std::string what = std::string(scene) + ": " + vrefs[i].first->at("type").get<std::string>() + "." +
                                     vrefs[i].second + " empty";
            Harness h;
            startWithServices(h, scene);
            std::string error;
            ASSERT_TRUE(h.world().loadSceneFromText(variant.dump(), scene, &error)) << what << ": " << error;
            exercise(h);
            expectFaultsNamed(h, what);
        }
    }
    EXPECT_GT(variants, 50);
}

TEST_P(FaultInjection, EveryObjectRemovedAfterLoad) {
    int variants = 0;
    for (const char* scene : kScenes) {
        std::vector<std::string> paths;
        const Json doc = sceneJson(scene);
        for (const Json& o : doc["objects"]) collectPaths(o, "", paths);
        for (const std::string& path : paths) {
            if (!mine(variants++)) continue;
            Harness h;
            startWithServices(h, scene);
            h.loadScene(scene);
            h.step();
            h.world().remove(h.world().findPath(path));
            exercise(h);
            expectFaultsNamed(h, std::string(scene) + ": without " + path);
        }
    }
    EXPECT_GT(variants, 50);
}

INSTANTIATE_TEST_SUITE_P(Shards, FaultInjection, ::testing::Range(0, kShards));
