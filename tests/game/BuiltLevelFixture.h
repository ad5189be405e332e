#pragma once
// A level built by the level builder from level text, played from the end of its count-in:
// for tests of mechanisms as a player meets them (their colliders, looks and wiring).
#include <memory>
#include <string>

#include "SavedGameFixture.h"
#include "level/FallInHole.h"
#include "level/LevelFile.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/RigidBody.h"
#include "scenes/LevelScene.h"

class BuiltLevelFixture : public SavedGameFixture {
protected:
    // Builds the text as scene "Level50" and waits out the count-in.
    void Play(const std::string& text) {
        LevelFileResult r = LevelFile::Parse(text, "built.txt");
        ASSERT_TRUE(r.ok()) << r.error.ToString();
        level = std::make_shared<LevelData>(*r.level);
        auto data = level;
        vx::SceneManager::Register("Level50",
                                   [data](vx::Scene& s) { LevelScene::Build(s, *data); });
        ASSERT_TRUE(vx::SceneManager::LoadScene("Level50"));
        ASSERT_TRUE(host.RunUntil([] { return !FallInHole::Instance()->countIn; }, 6.0));
    }
    // Puts the ball on a cell, at rest, or rolling at `velocity` (level x, z).
    void BallTo(Cell c, vx::Vector2 velocity = vx::Vector2(0.0f)) {
        FallInHole* fih = FallInHole::Instance();
        fih->transform()->SetPosition(
            LevelScene::ToWorld(level->CellCentre(c) + vx::Vector3(0, 0.3f, 0)));
        fih->rb->SetVelocity(LevelScene::ToWorld(vx::Vector3(velocity.x, 0.0f, velocity.y)));
    }
    // Where the ball is, in level coordinates.
    static vx::Vector3 BallAt() {
        return LevelScene::FromWorld(FallInHole::Instance()->transform()->position());
    }
    std::shared_ptr<LevelData> level;
};
