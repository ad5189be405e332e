#pragma once
// Developer test scenes: "CounterDemo" (the counting label driven by two buttons) and
// "TimerTest" (the level-pass component in a scene of its own name: it writes nothing and
// leaves for the level-select menu after 2 s).
namespace TestScenes {
void Register();
}
