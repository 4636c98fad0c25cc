#pragma once
// The autoplay demo: a bot that plays the real game through the inputs a
// player has (button clicks, the move stick, the look stick, "Fire1", "Use");
// it reads the scene to decide, but never calls into game objects. It goes
// through consent and the menu, then plays the missions in turn, printing a
// line per mission and a summary.
#include "engine/world.h"

#include <ostream>
#include <string>
#include <vector>

namespace kit {
class CharacterMotor;
}

namespace app {

struct MissionResult {
    int mission = 0;
    std::string outcome;  // "won", "lost", "timed out"
    double gameSeconds = 0.0;
    int kills = 0;
    int attempt = 1;
};

class Autoplay {
public:
    Autoplay(engine::World& world, std::ostream& out, int missions = 10);
    // Decides this frame's inputs; call before each World::step.
    void beforeFrame();
    bool finished() const { return finished_; }
    // Every mission reached an outcome, and the bot did not give up.
    bool complete() const;
    const std::vector<MissionResult>& results() const { return results_; }
    void printSummary() const;

private:
    enum class Phase { Consent, Menu, Briefing, Fighting, Result, Done };
    bool clickIfClickable(const std::string& path);
    void playMission();
    void steerTo(kit::CharacterMotor& motor, glm::vec3 target, bool walk);
    void finishMission(const std::string& outcome);
    int enemiesAlive() const;

    engine::World& world_;
    std::ostream& out_;
    int missions_;
    Phase phase_ = Phase::Consent;
    int mission_ = 0;
    int attempt_ = 1;
    double missionStart_ = 0.0;
    double phaseTime_ = 0.0;
    int killsAtStart_ = 0;
    glm::vec3 lastPosition_{0.0f};
    double stuckFor_ = 0.0;
    double unstickUntil_ = 0.0;
    bool finished_ = false;
    std::vector<MissionResult> results_;
};

// One line of figures after a run: resident memory (now and peak), live
// objects and components, and running routines.
void printRunFigures(std::ostream& out, long run, engine::World& world);

} // namespace app
