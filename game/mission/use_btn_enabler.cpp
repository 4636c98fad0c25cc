/*
 * Shows the Use button while an object tagged "Player" is inside the trigger; the button starts
 * hidden, and the exit event arrives through onTriggerExit in the header.
 */
#include "mission/use_btn_enabler.h"

void useBtnEnabler::describe(engine::TypeBuilder<useBtnEnabler>& t) {
    t.field("useBtn", &useBtnEnabler::useBtn).field("objectInfo", &useBtnEnabler::objectInfo);
}

void useBtnEnabler::onStart() { useBtn->setActive(false); }

void useBtnEnabler::onTriggerEnter(engine::SceneObject& other) {
    if (other.tag == "Player") useBtn->setActive(true);
}

void useBtnEnabler::onTiggerExit(engine::SceneObject& other) {
    if (other.tag == "Player") useBtn->setActive(false);
}
