/*
 * Builds the common parts of menus and dialogs: placed objects, images, labels, buttons, canvas
 * roots and dialog animators. The larger builders are made from the smaller ones, as TextButton
 * uses UI and Label. They return what they made, so callers can adjust it afterwards.
 */
#include "ui/UiKit.h"

#include <memory>

#include "art/Icons.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

using namespace vx;

namespace UiKit {

SceneObject* UI(const std::string& name, SceneObject* parent) {
    return SceneObject::CreateUI(name, parent);
}

RectTransform* Place(SceneObject* o, Vector2 anchor, Vector2 pos, Vector2 size) {
    RectTransform* r = o->rectTransform();
    // Both anchors are the same point, so the size delta is the real size and does not depend on
    // the parent. With anchor {0.5, 1} and pos {0, -90}, the top centre of the object lies 90
    // below the parent's top edge.
    r->SetAnchors(anchor, anchor);
    r->SetPivot(anchor);
    r->SetAnchoredPosition(pos);
    r->SetSizeDelta(size);
    return r;
}

Image* Picture(SceneObject* o, const SpritePtr& sprite, Color color) {
    Image* img = o->AddComponent<Image>();
    img->sprite = sprite;
    img->color = color;
    img->preserveAspect = true;
    img->raycastTarget = false;
    return img;
}

Image* Rounded(SceneObject* o, Color color, float cornerScale) {
    Image* img = o->AddComponent<Image>();
    Icons::UsePanel(img, Icons::Panel(), cornerScale);
    img->color = color;
    return img;
}

Text* Label(const std::string& name, SceneObject* parent, const std::string& text, float size,
            Color color, TextAlignment align) {
    Text* t = UI(name, parent)->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = size;
    t->fontStyle = FontStyle::Bold;
    t->color = color;
    t->alignment = align;
    // One line by default; a caller with longer text turns wrapping on afterwards, as the rate-us
    // question does.
    t->wrap = false;
    return t;
}

SceneObject* TextButton(const std::string& name, SceneObject* parent, Color color,
                        const std::string& caption, Vector2 size, float fontSize) {
    SceneObject* b = UI(name, parent);
    b->rectTransform()->SetSizeDelta(size);
    Image* body = b->AddComponent<Image>();
    Icons::UsePanel(body, Icons::ButtonShape());
    body->color = color;
    b->AddComponent<Button>()->targetGraphic = body;
    Text* t = Label(name + "Text", b, caption, fontSize);
    t->sceneObject()->rectTransform()->Stretch(16, 14, 16, 8);
    t->bestFit = true;
    // Lets a long translated caption shrink to fit, but to no less than half the asked size: 56
    // may go down to 28.
    t->minFontSize = fontSize * 0.5f;
    return b;
}

SceneObject* CanvasRoot(const std::string& name, int sortingOrder) {
    SceneObject* root = UI(name, nullptr);
    root->rectTransform()->SetRootSize({1080, 1920});
    root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return root;
}

Animator* AddDialogAnimator(SceneObject* o, Motion motion) {
    if (!o->GetComponent<CanvasGroup>()) o->AddComponent<CanvasGroup>();
    // Looks the group up on the object it is handed instead of capturing one, so the clip is not
    // tied to o.
    auto alpha = [](SceneObject& s, float a) {
        if (auto* g = s.GetComponent<CanvasGroup>()) g->alpha = a;
    };
    auto in = std::make_shared<AnimationClip>("In", 0.3f);
    auto out = std::make_shared<AnimationClip>("Out", 0.3f);
    // The fade-in is complete at 0.2 s, while the movement goes on to 0.3 s.
    in->Float("", {{0.0f, 0.0f}, {0.2f, 1.0f}}, alpha);
    out->Float("", {{0.0f, 1.0f}, {0.3f, 0.0f}}, alpha);
    if (motion == Motion::Pop) {
        in->LocalScale("", {{0.0f, Vector3(0.7f), Ease::OutCirc}, {0.3f, Vector3(1.0f)}});
        out->LocalScale("", {{0.0f, Vector3(1.0f), Ease::InQuad}, {0.3f, Vector3(0.8f)}});
    } else if (motion == Motion::SlideUp) {
        // The resting position is read now and fixed into both clips, so o must be placed before
        // this call. The slide starts 120 below it and returns there on the way out.
        const Vector2 at = o->rectTransform()->anchoredPosition;
        in->AnchoredPosition("", {{0.0f, at + Vector2(0, -120), Ease::OutQuad}, {0.3f, at}});
        out->AnchoredPosition("", {{0.0f, at, Ease::InQuad}, {0.3f, at + Vector2(0, -120)}});
    }
    auto* anim = o->AddComponent<Animator>();
    anim->updateMode = AnimatorUpdateMode::UnscaledTime;
    anim->AddState("In", in);
    anim->AddState("Out", out);
    // Leaves from any state, so a dialog can be closed while "In" is still playing.
    anim->AddAnyStateTransition("Out").WhenTrigger("Out");
    return anim;
}

}  // namespace UiKit
