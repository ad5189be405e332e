/*
 * Creates scene objects, attaches their components, spreads activation down the hierarchy and
 * searches loaded scenes. Ownership and lifecycle hooks go through the Engine: creation hands the
 * new object over to it, and attaching or activating reports to it after the object's own fields
 * are updated. The searches are built on SceneObject's Walk, so they skip objects being destroyed
 * along with everything below them. Scene's own root list and teardown are here too.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace vx {

// The kind of transform is settled here: rectTransform returns null for an object made without
// rect.
SceneObject::SceneObject(std::string name, Scene* scene, bool rect)
    : name_(std::move(name)), scene_(scene) {
    if (rect) {
        transform_ = std::make_unique<RectTransform>(this);
    } else {
        transform_ = std::make_unique<Transform>(this);
    }
}

SceneObject::~SceneObject() = default;

namespace {
SceneObject* Make(std::string name, SceneObject* parent, bool rect) {
    // A child joins its parent's scene, even when another scene is the current target.
    Scene* scene = parent ? parent->scene() : &Engine::Get().TargetScene();
    auto owned = std::make_unique<SceneObject>(std::move(name), scene, rect);
    // The plain pointer is taken before ownership moves to the engine, since owned is empty
    // afterwards.
    SceneObject* o = owned.get();
    Engine::Get().AdoptObject(scene, std::move(owned), parent);
    return o;
}
}  // namespace

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
    return Make(std::move(name), parent, false);
}

SceneObject* SceneObject::CreateUI(std::string name, SceneObject* parent) {
    return Make(std::move(name), parent, true);
}

RectTransform* SceneObject::rectTransform() const {
    return transform_->AsRect();
}

SceneObject* SceneObject::parent() const {
    Transform* p = transform_->parent();
    return p ? p->sceneObject() : nullptr;
}

// The component gets its owner and its place in the list before Awake can run, so its hooks can
// already use GetComponent and find it among its siblings.
void SceneObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    components_.push_back(std::move(c));
    if (transform_->AsRect()) Transform::NoteLayoutChange();
    Engine::Get().Register(raw);
    Engine::Get().AwakeAndEnable(raw);
}

void SceneObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    RefreshActiveInHierarchy();
}

// Recomputes the effective state from the own flag and the parent's state, then carries a change
// down. Activating a parent with children A (on) and B (off) changes A and its active descendants,
// while B and all below it stay inactive. If the effective state is unchanged, no hook runs.
void SceneObject::RefreshActiveInHierarchy() {
    SceneObject* p = parent();
    bool now = activeSelf_ && (p ? p->activeInHierarchy_ : true);
    if (now == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = now;
    // Children first learn their new state, then hooks run top-down.
    std::vector<SceneObject*> changed;
    changed.push_back(this);
    // The list grows as it is read, which puts parents ahead of their children. Indexing is needed
    // because push_back may move the storage.
    for (size_t i = 0; i < changed.size(); ++i)
        for (Transform* child : changed[i]->transform_->children()) {
            SceneObject* co = child->sceneObject();
            bool childNow = co->activeSelf_ && now;
            if (co->activeInHierarchy_ != childNow) {
                co->activeInHierarchy_ = childNow;
                changed.push_back(co);
            }
        }
    for (SceneObject* o : changed)
        if (o->transform_->AsRect()) {
            // One notice covers the whole batch, so the loop stops at the first UI object.
            Transform::NoteLayoutChange();
            break;
        }
    for (SceneObject* o : changed) Engine::Get().OnActivationChanged(o, now);
}

void SceneObject::MoveToScene(Scene* target) {
    Engine::Get().MoveObjectTree(this, target);
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    Transform* t = transform_->Find(path);
    return t ? t->sceneObject() : nullptr;
}

SceneObject* SceneObject::FindDescendant(std::string_view name) const {
    SceneObject* found = nullptr;
    // Starting from the children keeps this object from matching its own name. The first match in
    // depth-first order wins.
    for (Transform* child : transform_->children()) {
        child->sceneObject()->Walk(true, [&](const SceneObject& o) {
            if (o.name() == name) found = const_cast<SceneObject*>(&o);
            return found == nullptr;
        });
        if (found) break;
    }
    return found;
}

namespace {
// The part before the first slash may match an object at any depth, not just a root; the rest is
// looked up from there. For "A/B", an A without a B does not end the search, and later objects
// named A are tried as well.
SceneObject* FindByPath(std::string_view path, bool includeInactive) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    SceneObject* found = nullptr;
    SceneObject::ForEachLoaded(includeInactive, [&](const SceneObject& o) {
        if (o.name() != first) return true;
        if (slash == std::string_view::npos) {
            found = const_cast<SceneObject*>(&o);
        } else if (SceneObject* c = o.FindChild(path.substr(slash + 1));
                   c && (includeInactive || c->activeInHierarchy())) {
            found = c;
        }
        return found == nullptr;
    });
    return found;
}
}  // namespace

void SceneObject::ForEachLoadedRoot(const std::function<bool(SceneObject*)>& fn) {
    Engine& e = Engine::Get();
    for (Scene* s : {&e.RunLongScene(), &e.ActiveScene()})
        for (SceneObject* root : std::vector<SceneObject*>(s->roots()))
            if (!fn(root)) return;
}

SceneObject* SceneObject::Find(std::string_view path) {
    return FindByPath(path, false);
}

SceneObject* SceneObject::FindIncludingInactive(std::string_view path) {
    return FindByPath(path, true);
}

// The run-long scene is searched first, so a tagged object kept across loads wins over one in the
// active scene.
SceneObject* SceneObject::FindWithTag(std::string_view tag) {
    SceneObject* found = nullptr;
    ForEachLoaded(false, [&](const SceneObject& o) {
        if (o.CompareTag(tag)) found = const_cast<SceneObject*>(&o);
        return found == nullptr;
    });
    return found;
}

std::vector<SceneObject*> SceneObject::FindGameObjectsWithTag(std::string_view tag,
                                                              bool includeInactive) {
    std::vector<SceneObject*> out;
    ForEachLoaded(includeInactive, [&](const SceneObject& o) {
        if (o.CompareTag(tag)) out.push_back(const_cast<SceneObject*>(&o));
        return true;
    });
    return out;
}

// Scene

Scene::~Scene() {
    // Objects go without hooks here; the engine runs OnDisable/OnDestroy before.
    roots_.clear();
    // The roots are plain pointers to these objects, so that list is emptied before the objects
    // are destroyed.
    objects_.clear();
}

// A negative index, or one past the end, appends. With three roots, index 1 puts the object second
// and 7 puts it last.
void Scene::AddRoot(SceneObject* o, int index) {
    if (index < 0 || index > static_cast<int>(roots_.size())) {
        roots_.push_back(o);
    } else {
        roots_.insert(roots_.begin() + index, o);
    }
}

// Only takes the object off the list and keeps the order of the others; the scene still owns it.
// An object that is not a root changes nothing.
void Scene::RemoveRoot(SceneObject* o) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
}

}  // namespace vx
