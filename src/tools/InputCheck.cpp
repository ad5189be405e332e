/*
 * Counts and stores back-key presses, and places a marker from the sum of tilt and axis input each
 * frame.
 */
#include "tools/InputCheck.h"

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/storage/PreferenceStore.h"

using namespace vx;

void InputCheck::Awake() {
    ExposeField("backPresses", backPresses);
    if (backPressedMarker) backPressedMarker->SetActive(false);
}

void InputCheck::Update() {
    if (Input::BackKeyDown()) {
        ++backPresses;
        PreferenceStore::Instance().SetInt("InputCheckBackPresses", backPresses);
        if (backPressedMarker) backPressedMarker->SetActive(true);
    }
    if (tiltMarker) {
        Vector3 a = Input::acceleration();
        float h = Input::GetAxis("Horizontal"), v = Input::GetAxis("Vertical");
        // Set from the reading, not added up: a.x 0.5 with h 0 gives x = 2 at the default range.
        tiltMarker->transform()->SetLocalPosition(
            Vector3((a.x + h) * tiltRange, 0.0f, (a.y + v) * tiltRange));
    }
}
