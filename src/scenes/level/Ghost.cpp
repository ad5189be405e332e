// The ghost of the level's best run: the translucent ball, the split under the timer, and
// the saved run it rolls, read from the level's best-run file.
#include <filesystem>
#include <memory>

#include "art/Icons.h"
#include "level/FallInHole.h"
#include "level/GhostBall.h"
#include "level/LevelConstants.h"
#include "level/Replay.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "scenes/level/LevelParts.h"
#include "settings/ObjectNames.h"

using namespace vx;

namespace LevelParts {
namespace {

// A pale glassy ball, lit like the real one so it reads as a ball, but see-through.
SceneObject* BuildLook() {
    static const MeshPtr mesh = Meshes::Sphere(LevelConstants::kBallRadius, 24, 12);
    static const MaterialPtr material = [] {
        auto m = std::make_shared<Material>();
        m->name = "Ghost";
        m->color = Color(0.72f, 0.86f, 1.0f, 0.5f);
        m->emission = Color(0.18f, 0.26f, 0.42f);
        m->smoothness = 0.85f;
        m->transparent = true;
        return m;
    }();
    SceneObject* look = SceneObject::Create("GhostBallLook");
    auto* renderer = look->AddComponent<MeshRenderer>(mesh, material);
    renderer->castShadows = false;
    renderer->receiveShadows = false;
    look->SetActive(false);
    return look;
}

// The split: a small dark chip under the level's name, below the timer.
RichText* BuildSplit(SceneObject* topBar) {
    SceneObject* chip = nullptr;
    for (RichText* label : topBar->GetComponentsInChildren<RichText>(true))
        if (label->sceneObject()->name() == ObjectNames::TimerText)
            chip = label->transform()->parent()->sceneObject();
    if (!chip) return nullptr;
    SceneObject* pill = SceneObject::CreateUI("GhostSplit", chip);
    pill->AddComponent<LayoutElement>()->ignoreLayout = true;  // the chip lays out its timer
    RectTransform* r = pill->rectTransform();
    r->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    r->SetPivot({0.5f, 1.0f});
    r->SetAnchoredPosition({0, -78});
    r->SetSizeDelta({200, 72});
    Image* back = pill->AddComponent<Image>();
    Icons::UsePanel(back, Icons::Panel(), 0.5f);
    back->color = Color::FromBytes(16, 18, 48, 190);
    back->raycastTarget = false;
    auto* text = pill->AddComponent<RichText>();
    text->fontSize = 50;
    text->fontStyle = FontStyle::Bold;
    text->alignment = TextAlignment::MiddleCenter;
    text->wrap = false;
    text->raycastTarget = false;
    return text;
}

// The level's best run when a good one is saved: cleared, of this very level file, with the
// ball's track. A damaged or foreign file is logged and left alone.
std::shared_ptr<const Replay> BestRun(int level) {
    const std::filesystem::path path = ReplayFile::BestRunPath(level);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return nullptr;
    auto run = std::make_shared<Replay>();
    std::string why;
    if (!ReplayFile::Read(path, *run, &why)) {
        Log::Warning("ghost: " + why);
        return nullptr;
    }
    if (run->level != level || run->levelChecksum != ReplayFile::LevelChecksum(level) ||
        !run->end.cleared || run->track.empty())
        return nullptr;
    return run;
}

}  // namespace

GhostBall* BuildGhost(const LevelData& level, FallInHole* fih, SceneObject* topBar,
                      const std::vector<SceneObject*>& items) {
    SceneObject* o = SceneObject::Create("GhostBall");
    auto* ghost = o->AddComponent<GhostBall>();
    ghost->controller = fih;
    ghost->look = BuildLook();
    if (topBar) ghost->splitText = BuildSplit(topBar);
    for (size_t i = 0; i < level.items.size() && i < items.size(); ++i)
        if (level.items[i].kind == ItemKind::Coin && items[i]) ghost->coins.emplace_back(items[i]);
    if (std::shared_ptr<const Replay> run = BestRun(level.number)) {
        ghost->runSeconds = run->end.seconds;
        ghost->trackAt = [run](float seconds, Vector3& position) {
            return run->TrackAt(seconds, position);
        };
    }
    return ghost;
}

}  // namespace LevelParts
