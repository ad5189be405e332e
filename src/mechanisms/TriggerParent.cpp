/*
 * Keeps one held flag per plate, written by SetHeld from the plate's order number and combined by
 * AllHeld; Awake exposes the same four flags under their own names.
 */
#include "mechanisms/TriggerParent.h"

void TriggerParent::Awake() {
    ExposeField("trigger1", trigger1);
    ExposeField("trigger2", trigger2);
    ExposeField("trigger3", trigger3);
    ExposeField("trigger4", trigger4);
}

void TriggerParent::SetHeld(int order, bool held) {
    switch (order) {
        case 1:
            trigger1 = held;
            break;
        case 2:
            trigger2 = held;
            break;
        case 3:
            trigger3 = held;
            break;
        case 4:
            trigger4 = held;
            break;
        default:
            break;
    }
}
