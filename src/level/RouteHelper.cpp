#include "level/RouteHelper.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "level/FallInHole.h"
#include "level/LevelUi.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"
#include "settings/SavedKeys.h"

using namespace vx;

namespace {

// The level builder's floor and walls; devices on the board have names of their own.
bool IsBoardSurface(const SceneObject& o) {
    return o.name() == "Floor" || o.name() == "Wall";
}

// The top of the board's own floor under a point, or nothing over open space or under a
// device that stands on it (a fence, a closed gate: it is seen there instead). Rays pass
// through what moves (the ball, boxes, a platform that will have moved on).
std::optional<float> FloorUnder(Vector3 p) {
    Vector3 from(p.x, 4.0f, p.z);
    for (int tries = 0; tries < 6; ++tries) {
        RaycastHit hit;
        if (!Physics::Raycast(from, Vector3(0, -1, 0), hit, 12.0f, QueryTriggerInteraction::Ignore))
            return std::nullopt;
        if (hit.collider && !hit.rigidbody && IsBoardSurface(*hit.collider->sceneObject()))
            return hit.point.y;
        from = hit.point - Vector3(0, 0.01f, 0);
    }
    return std::nullopt;
}

// Points every `spacing` along a polyline, leaving out `skipStart` at its start.
std::vector<Vector3> Resample(const std::vector<Vector3>& line, float spacing, float skipStart) {
    std::vector<Vector3> out;
    float next = skipStart, walked = 0.0f;
    for (size_t i = 1; i < line.size(); ++i) {
        const float len = glm::distance(line[i - 1], line[i]);
        while (len > 0.0f && next <= walked + len) {
            out.push_back(glm::mix(line[i - 1], line[i], (next - walked) / len));
            next += spacing;
        }
        walked += len;
    }
    return out;
}

// A flat disc of `sides` triangles facing up, in one colour.
void AddDisc(Mesh& mesh, Vector3 centre, float radius, Color color) {
    constexpr int kSides = 12;
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back(centre);
    for (int i = 0; i < kSides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kSides;
        mesh.vertices.push_back(centre + Vector3(std::cos(a), 0.0f, std::sin(a)) * radius);
    }
    for (int i = 0; i <= kSides; ++i) {
        mesh.normals.emplace_back(0, 1, 0);
        mesh.colors.push_back(color);
        mesh.uv.emplace_back(0, 0);
    }
    for (int i = 0; i < kSides; ++i) {
        const auto a = base + 1 + static_cast<uint32_t>(i);
        const auto b = base + 1 + static_cast<uint32_t>((i + 1) % kSides);
        mesh.indices.insert(mesh.indices.end(), {base, b, a});
    }
}

}  // namespace

const HintRoute& RouteHelper::Route() {
    if (!route_) route_ = plan ? plan() : HintRoute{};
    return *route_;
}

void RouteHelper::Start() {
    if (!markerCanvas) markerCanvas = SceneObject::Find(ObjectNames::Canvas);
    if (!controller) return;
    level_ = controller->CurrentLevel;
    failsInRow_ = PreferenceStore::Instance().GetInt(SavedKeys::LevelFailsInRow(level_));
    wasFallen_ = controller->restart;
    wasCleared_ = controller->tocoMeta;
    if (GlobalSettings* gs = GlobalSettings::Instance()) {
        // A hint lasts while the player stays on its level.
        if (gs->routeHintLevel != level_) gs->routeHintLevel = 0;
        if (gs->routeHintLevel == level_ && !controller->watchingReplay) ShowRoute();
    }
    if (Button* button = hintButton ? hintButton->GetComponent<Button>() : nullptr) {
        Ref<RouteHelper> self(this);
        button->onClick.AddListener([self] {
            if (self) self->TakeHint();
        });
    }
    LevelUi::SetShown(hintButton, false);
}

void RouteHelper::SetFails(int n) {
    failsInRow_ = std::max(0, n);
    PreferenceStore::Instance().SetInt(SavedKeys::LevelFailsInRow(level_), failsInRow_);
}

void RouteHelper::Update() {
    // A replay being watched is no attempt of the player's.
    if (!controller || controller->watchingReplay) return;
    // The fall sets `restart`; a save-me clears it again in the same scene.
    const bool fallen = controller->restart && !controller->tocoMeta;
    if (fallen && !wasFallen_) SetFails(failsInRow_ + 1);
    if (!fallen && wasFallen_ && !controller->tocoMeta) SetFails(failsInRow_ - 1);
    wasFallen_ = fallen;
    if (controller->tocoMeta && !wasCleared_) {
        SetFails(0);
        if (GlobalSettings* gs = GlobalSettings::Instance()) gs->routeHintLevel = 0;
    }
    wasCleared_ = controller->tocoMeta;

    if (!hintButton) return;
    const bool offer = Offered();
    if (offer) {
        // The pause form shows its logo where the fail form has room; each has its place.
        const bool pauseForm = pauseFormMark && pauseFormMark->activeSelf();
        hintButton->rectTransform()->SetAnchoredPosition(pauseForm ? pauseFormAt : failFormAt);
    }
    if (hintButton->activeSelf() != offer) hintButton->SetActive(offer);
}

bool RouteHelper::Offered() {
    if (failsInRow_ < kFailsBeforeHint || routeShown() || controller->tocoMeta) return false;
    SceneObject* panel = hintButton->transform()->parent()
                             ? hintButton->transform()->parent()->sceneObject()
                             : nullptr;
    if (!panel || !panel->activeInHierarchy()) return false;
    // Planning takes a moment (a tenth of a second and more on a big board): it waits for the
    // press, and a level found without a route stops offering.
    return !route_ || route_->ok;
}

void RouteHelper::TakeHint() {
    if (routeShown()) return;
    if (!Route().ok) {
        Log::Warning("route helper: no route planned for level " + std::to_string(level_));
        LevelUi::SetShown(hintButton, false);
        return;
    }
    if (controller) controller->PlayClickSound();
    LevelUi::AddToSavedInt(SavedKeys::HintsUsed, 1);
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->routeHintLevel = level_;
    ShowRoute();
    LevelUi::SetShown(hintButton, false);
}

void RouteHelper::ShowRoute() {
    const HintRoute& route = Route();
    if (!route.ok || dots_) return;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "RouteHint";
    dotPositions_.clear();
    const Color rim(0.06f, 0.05f, 0.16f, 0.38f);
    const Color dot(1.0f, 1.0f, 1.0f, 0.82f);
    for (size_t s = 0; s < route.strokes.size(); ++s) {
        // The goal is kept clear like the holes.
        const float skipStart = s == 0 ? kClearAtStart : 0.0f;
        for (Vector3 p : Resample(route.strokes[s], kDotSpacing, skipStart)) {
            const bool hazard = std::any_of(
                route.keepClear.begin(), route.keepClear.end(), [&](const HintRoute::Clear& c) {
                    return glm::distance(Vector2(p.x, p.z), Vector2(c.at.x, c.at.z)) < c.radius;
                });
            const std::optional<float> floor = hazard ? std::nullopt : FloorUnder(p);
            if (!floor) continue;
            p.y = *floor + kDotLift;
            AddDisc(*mesh, p, kDotRadius + kDotRim, rim);
            AddDisc(*mesh, p + Vector3(0, 0.003f, 0), kDotRadius, dot);
            dotPositions_.push_back(p);
        }
    }
    mesh->MarkChanged();
    auto material = std::make_shared<Material>();
    material->name = "RouteHint";
    material->shading = Shading::Unlit;
    material->transparent = true;
    material->doubleSided = true;
    SceneObject* dots = SceneObject::Create("RouteHintDots");
    auto* renderer = dots->AddComponent<MeshRenderer>(mesh, material);
    renderer->castShadows = false;
    renderer->receiveShadows = false;
    dots_ = dots;

    if (!markerCanvas || !makeMarker) return;
    for (size_t i = 0; i < route.presses.size(); ++i) {
        SceneObject* marker = makeMarker(static_cast<int>(i) + 1, markerCanvas.get());
        if (!marker) continue;
        markers_.emplace_back(marker);
        const std::optional<float> floor = FloorUnder(route.presses[i]);
        Vector3 at = route.presses[i];
        at.y = floor.value_or(0.0f) + 0.1f;
        markerWorld_.push_back(at);
    }
    PlaceMarkers();
}

void RouteHelper::LateUpdate() {
    if (!markers_.empty()) PlaceMarkers();
}

// The numbers stand over their buttons as the swaying camera shows them.
void RouteHelper::PlaceMarkers() {
    Camera* camera = Camera::main();
    if (!camera || !markerCanvas) return;
    SceneObject* uiCameraObject = SceneObject::FindWithTag(Tags::UICamera);
    Camera* uiCamera = uiCameraObject ? uiCameraObject->GetComponent<Camera>() : nullptr;
    const float d = uiCamera ? glm::distance(markerCanvas->transform()->position(),
                                             uiCamera->transform()->position())
                             : 0.0f;
    for (size_t i = 0; i < markers_.size(); ++i) {
        if (!markers_[i]) continue;
        const Vector3 p = camera->WorldToScreenPoint(markerWorld_[i]);
        markers_[i]->transform()->SetPosition(
            uiCamera ? uiCamera->ScreenToWorldPoint(Vector3(p.x, p.y, d))
                     : Vector3(p.x, p.y, 0.0f));
    }
}
