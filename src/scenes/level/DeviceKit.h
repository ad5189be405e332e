#pragma once
// What the device builders (Devices.cpp, Cannons.cpp) make their devices of: materials,
// drawn parts, sounds, headings and bursts of particles.
#include <string_view>

#include "level/LevelData.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace LevelParts {
namespace DeviceKit {

vx::MaterialPtr Mat(const char* name, vx::Color color, vx::Color emission = vx::Color(0, 0, 0, 1),
                    float smoothness = 0.5f);
// Unlit and additive: beams, glows, lights.
vx::MaterialPtr Glowing(const char* name, vx::Color color);
vx::SceneObject* Drawn(std::string_view name, vx::SceneObject* parent, vx::MeshPtr mesh,
                       vx::MaterialPtr mat, const vx::Vector3& local = vx::Vector3(0.0f),
                       bool shadows = true);
vx::AudioSource* Sound(vx::SceneObject* o, const char* clip, bool loop = false,
                       float volume = 1.0f);
// A world heading (yaw in degrees) for a step along the level's columns or rows.
float YawOf(Cell dir);
// Burst of particles that cleans itself up.
vx::Template Burst(const char* name, int count, vx::Color from, vx::Color to, float speed,
                   float gravity, bool additive, float size);

}  // namespace DeviceKit

// ---- Cannons.cpp
// A cannon on a floor cell, or set in the face of a wall cell, with its projectiles.
void BuildCannon(const LevelData& level, const LevelMechanism& m, vx::SceneObject* board);

}  // namespace LevelParts
