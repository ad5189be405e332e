// The route helper of a level: its hint button on the pause panel, the numbered markers of
// the buttons to press, and the route, asked of the automated player's planner.
#include "art/Icons.h"
#include "level/FallInHole.h"
#include "level/RouteHelper.h"
#include "platform/core/SceneObject.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/SpritePaint.h"
#include "platform/ui/Text.h"
#include "scenes/LevelScene.h"
#include "scenes/level/LevelParts.h"
#include "settings/ObjectNames.h"
#include "tools/AutoPlanner.h"

using namespace vx;

namespace LevelParts {
namespace {

bool IsButton(MechanismKind kind) {
    switch (kind) {
        case MechanismKind::LaserButton:
        case MechanismKind::LaserSlowButton:
        case MechanismKind::GateButton:
        case MechanismKind::GoalLock:
        case MechanismKind::BarrierSwitch:
        case MechanismKind::MoverButton:
        case MechanismKind::TurnButton:
            return true;
        default:
            return false;
    }
}

// A dotted way that ends in a ring: the hint button's picture.
SpritePtr RouteIcon() {
    return paint::Cached("routeHint", [] {
        paint::Paint pt(128, 128);
        auto shape = [](Vector2 p) {
            float d = paint::SdCircle(p, {0.2f, 0.8f}, 0.075f);
            for (Vector2 c : {Vector2(0.36f, 0.62f), Vector2(0.46f, 0.44f), Vector2(0.62f, 0.33f)})
                d = paint::Union(d, paint::SdCircle(p, c, 0.06f));
            const float ring = std::fabs(paint::SdCircle(p, {0.8f, 0.22f}, 0.12f)) - 0.045f;
            return paint::Union(d, ring);
        };
        pt.Shadow(shape, {0, 0.02f}, 0.02f, 0.35f);
        pt.Fill(shape, Color::White());
        return pt.Finish("routeHint");
    });
}

RichText* Caption(SceneObject* parent, const char* name, const std::string& text, float size) {
    SceneObject* o = SceneObject::CreateUI(name, parent);
    auto* t = o->AddComponent<RichText>();
    t->SetText(text);
    t->fontSize = size;
    t->fontStyle = FontStyle::Bold;
    t->alignment = TextAlignment::MiddleCenter;
    t->color = Color::White();
    t->wrap = false;
    t->raycastTarget = false;
    return t;
}

// The hint button: the picture and "Hint", on a gold button that stands out from the
// panel's purple ones.
SceneObject* BuildHintButton(SceneObject* panel) {
    constexpr Vector2 kSize{400, 136};
    SceneObject* b = SceneObject::CreateUI(std::string(ObjectNames::HintButton), panel);
    RectTransform* r = b->rectTransform();
    r->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    r->SetPivot({0.5f, 0.5f});
    r->SetSizeDelta(kSize);
    Image* body = b->AddComponent<Image>();
    Icons::UsePanel(body, Icons::ButtonShape());
    body->color = Color::FromBytes(226, 160, 24);
    b->AddComponent<Button>()->targetGraphic = body;
    SceneObject* icon = SceneObject::CreateUI("HintIcon", b);
    RectTransform* ir = icon->rectTransform();
    ir->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    ir->SetPivot({0.0f, 0.5f});
    ir->SetAnchoredPosition({34, 6});
    ir->SetSizeDelta({96, 96});
    Image* picture = icon->AddComponent<Image>();
    picture->sprite = RouteIcon();
    picture->raycastTarget = false;
    RichText* label = Caption(b, "HintText", Localization::Instance().GetTranslation("Hint"), 60);
    RectTransform* lr = label->sceneObject()->rectTransform();
    lr->Stretch(140, 0, 24, 0);
    lr->SetAnchoredPosition({0, 6});
    return b;
}

// A number over a button of the route: a small dark disc with a gold rim, its foot on the
// point so the button stays in sight under it.
SceneObject* BuildMarker(int order, SceneObject* parent) {
    constexpr float kSide = 76.0f;
    SceneObject* m = SceneObject::CreateUI("RouteStep" + std::to_string(order), parent);
    RectTransform* r = m->rectTransform();
    r->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    r->SetPivot({0.5f, -0.55f});
    r->SetSizeDelta({kSide, kSide});
    Image* rim = m->AddComponent<Image>();
    rim->sprite = Icons::Circle();
    rim->color = Color::FromBytes(255, 214, 64);
    rim->raycastTarget = false;
    SceneObject* inner = SceneObject::CreateUI("RouteStepDisc", m);
    inner->rectTransform()->Stretch(7, 7, 7, 7);
    Image* disc = inner->AddComponent<Image>();
    disc->sprite = Icons::Circle();
    disc->color = Color::FromBytes(28, 30, 74, 235);
    disc->raycastTarget = false;
    RichText* number = Caption(m, "RouteStepNumber", std::to_string(order), 50);
    number->sceneObject()->rectTransform()->Stretch();
    return m;
}

}  // namespace

HintRoute PlanHintRoute(const LevelData& level) {
    HintRoute hint;
    const std::vector<AutoRoute> legs = PlanStages(level);
    if (legs.empty() || !legs.back().ok) return hint;
    std::vector<Vector3> stroke;
    auto endStroke = [&] {
        if (stroke.size() > 1) hint.strokes.push_back(std::move(stroke));
        stroke.clear();
    };
    for (size_t i = 0; i < legs.size(); ++i) {
        const AutoRoute& leg = legs[i];
        if (leg.ride >= 0) {
            endStroke();  // the platform carries the ball over open space
            continue;
        }
        for (const AutoRoute::Sample& s : leg.samples)
            stroke.push_back(LevelScene::ToWorld(Vector3(s.p.x, 0.0f, s.p.y)));
        // A leg before the last that ends on a button: the next one to press.
        if (i + 1 == legs.size() || leg.samples.empty()) continue;
        const Vector2 end = leg.samples.back().p;
        for (const LevelMechanism& m : level.mechanisms)
            if (IsButton(m.kind) && AutoPlan::Length(AutoPlan::Flat(m.position) - end) < 0.45f) {
                hint.presses.push_back(LevelScene::ToWorld(m.position));
                break;
            }
    }
    endStroke();
    // A hole's opening is 0.36 across the middle; water fills its cell to the corners.
    constexpr float kHoleClear = 0.5f, kWaterClear = 0.75f;
    for (const LevelHole& h : level.holes)
        hint.keepClear.push_back({LevelScene::ToWorld(h.position), kHoleClear});
    for (const LevelWater& w : level.water)
        hint.keepClear.push_back({LevelScene::ToWorld(w.position), kWaterClear});
    hint.keepClear.push_back({LevelScene::ToWorld(level.goalPosition), kHoleClear});
    hint.ok = !hint.strokes.empty();
    return hint;
}

RouteHelper* BuildRouteHelper(const LevelData& level, FallInHole* fih) {
    SceneObject* o = SceneObject::Create("RouteHelper");
    auto* helper = o->AddComponent<RouteHelper>();
    helper->controller = fih;
    if (fih->panelPause) {
        helper->hintButton = BuildHintButton(fih->panelPause.get());
        helper->pauseFormMark = fih->panelPause->FindChild(ObjectNames::LogoInPanel);
        // The pause form: between the coins and the buttons row. The fail form (no logo):
        // between the two mute switches, clear of the save-me offer.
        helper->pauseFormAt = {0, -612};
        helper->failFormAt = {0, -270};
    }
    helper->makeMarker = BuildMarker;
    // The planner reads the level as it is; a copy keeps it for when the hint is taken.
    auto data = std::make_shared<LevelData>(level);
    helper->plan = [data] { return PlanHintRoute(*data); };
    return helper;
}

}  // namespace LevelParts
