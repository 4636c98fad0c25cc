#pragma once
// The consent gate: asks once for the privacy policy to be accepted, then goes
// on to the next scene of the build order at every start.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

#include <string>

class PrivacyPolicyController : public engine::Component {
public:
    std::string PrivacyPolicyLink;

    static constexpr const char* kPolicyAgreed = "PolicyAgreed";

    void OnClickContinueButton();
    void OnClickQuitButton();
    void OnClickPrivayButton();

    static void describe(engine::TypeBuilder<PrivacyPolicyController>& t);
    void onStart() override;

private:
    void loadNextScene();
};
