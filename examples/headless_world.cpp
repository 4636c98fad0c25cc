// The smallest program on the engine and the game: a headless world made in
// one call, the first scene of the build order loaded, a second of frames
// run, and what is on screen printed. The build compiles it and a test runs
// it, so it keeps working as the code around it changes.
//
//   build/test/examples/headless_world [CONTENT_DIR]
#include "engine/headless/headless_world.h"
#include "engine/data/registry.h"

#include "register.h"

#include <iostream>

int main(int argc, char** argv) {
    engine::Registry registry;
    game::registerTypes(registry);
    engine::HeadlessWorld headless(registry, argc > 1 ? argv[1] : NIGHTJAR_CONTENT_DIR);
    if (!headless.buildOrderError().empty()) {
        std::cerr << headless.buildOrderError() << "\n";
        return 1;
    }
    engine::World& world = headless.world();
    std::string error;
    if (world.buildOrder().empty() || !world.loadSceneNow(world.buildOrder().front(), &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    for (int frame = 0; frame < 60; ++frame) world.step(1.0 / 60.0);
    std::cout << "scene " << world.activeSceneName() << " after " << world.time().frame << " frames, "
              << world.objects().size() << " objects\n";
    world.shutdown();
    return 0;
}
