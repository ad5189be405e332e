/*
 * Forwards two exposed operations to the counter component that Start looks up on textCounter;
 * until one is found, both do nothing.
 */
#include "tools/CounterDemo.h"

#include "platform/core/SceneObject.h"
#include "ui/SmoothCounterUI.h"

CounterDemo::CounterDemo() {
    ExposeField("from", from);
    ExposeField("to", to);
    ExposeField("tiempo", tiempo);
    ExposeOperation("SendNumber", &CounterDemo::SendNumber);
    ExposeOperation("AddNumber", &CounterDemo::AddNumber);
}

void CounterDemo::Start() {
    if (textCounter) counter = textCounter->GetComponent<SmoothCounterUI>();
}

void CounterDemo::SendNumber() {
    if (counter) counter->SetNumber(to, tiempo, true);
}

// The only use of from: SendNumber passes no start value.
void CounterDemo::AddNumber() {
    if (counter) counter->AddToNumber(from, to, tiempo, true);
}
