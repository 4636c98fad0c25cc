/*
 * Decides at start whether the player has to see the consent screen, using one stored integer. A
 * stored 1 skips straight to the next scene; otherwise the screen waits for a button, and Continue
 * is the one that stores the 1.
 */
#include "menu/privacy_policy_controller.h"

#include "engine/services/browser.h"
#include "engine/services/preferences.h"
#include "engine/core/world.h"

void PrivacyPolicyController::describe(engine::TypeBuilder<PrivacyPolicyController>& t) {
    t.field("PrivacyPolicyLink", &PrivacyPolicyController::PrivacyPolicyLink)
        .op("OnClickContinueButton", &PrivacyPolicyController::OnClickContinueButton)
        .op("OnClickQuitButton", &PrivacyPolicyController::OnClickQuitButton)
        .op("OnClickPrivayButton", &PrivacyPolicyController::OnClickPrivayButton);
}

void PrivacyPolicyController::loadNextScene() { world().loadScene(world().activeSceneIndex() + 1); }

void PrivacyPolicyController::onStart() {
    // The fallback of 0 keeps the screen up on a first run, when nothing is stored yet.
    if (world().prefs().getInt(kPolicyAgreed, 0) == 1) {
        loadNextScene();
        object().setActive(false);
    }
}

void PrivacyPolicyController::OnClickContinueButton() {
    loadNextScene();
    world().prefs().setInt(kPolicyAgreed, 1);
    object().setActive(false);
}

// Consent is not stored on this path, so the screen appears again at the next start.
void PrivacyPolicyController::OnClickQuitButton() { world().device().quitRequested = true; }

void PrivacyPolicyController::OnClickPrivayButton() { world().browser().open(PrivacyPolicyLink); }
