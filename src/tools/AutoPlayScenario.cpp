/*
 * Lets a scenario script hand the level on screen to the automated player. The command checks its
 * argument, the active scene, the level file and the ball in turn, then adds a player to the
 * running scene and runs the host's frames until it finishes. Every failure returns a message, and
 * an empty string means the level was cleared.
 */
#include "tools/AutoPlayScenario.h"

#include <memory>

#include "level/FallInHole.h"
#include "level/LevelFile.h"
#include "level/LevelNumbers.h"
#include "platform/app/ScenarioRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "tools/AutoPlayer.h"

using namespace vx;

namespace AutoPlay {

void RegisterScenarioCommand() {
    ScenarioRunner::AddCommand(
        "autoplay", 0, 1, "autoplay [SECONDS]",
        [](const ScenarioRunner::Args& args, ScenarioContext& ctx) -> std::string {
            double limit = 120.0;
            // The parsed value replaces the default in limit; zero and negative times are turned
            // down.
            if (!args.empty() && (!ScenarioRunner::ParseFloat(args[0], limit) || limit <= 0))
                return "autoplay needs seconds above 0, got '" + args[0] + "'";
            const std::string scene = SceneManager::ActiveSceneName();
            const int number = LevelNumbers::OfSceneName(scene);
            if (number == 0) return "autoplay: the scene on screen is not a level (" + scene + ")";
            // The running scene does not hand over its level data, so the player plans on a copy
            // read again from the file.
            LevelFileResult file = LevelFile::Load(LevelFile::PathForLevel(number));
            if (!file.ok()) return "autoplay: " + file.error.ToString();
            SceneObject* ball = SceneObject::FindWithTag("Player");
            FallInHole* controller = ball ? ball->GetComponent<FallInHole>() : nullptr;
            if (!controller) return "autoplay: no ball with its level controller";
            Input::FeedDeviceType(DeviceType::Handheld);
            Ref<AutoPlayer> player;
            {
                // No items are passed here: the player's Start looks up the coins and power-ups
                // still on the board.
                BuildScope build;
                player = SceneObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
                player->level = std::make_shared<const LevelData>(std::move(*file.level));
                player->controller = controller;
            }
            // Also ends when the player is gone, for instance after a scene change, so that case
            // has to be ruled out before its fields are read.
            ctx.host.RunUntil([&] { return !player || player->finished; }, limit);
            if (!player) return "autoplay: the level went away before it was cleared";
            if (!player->finished)
                return "autoplay: not cleared within " +
                       (args.empty() ? std::string("120") : args[0]) + " s";
            if (!player->cleared)
                return "autoplay: the level was not cleared (" + player->outcome + ")";
            return "";
        });
}

}  // namespace AutoPlay
