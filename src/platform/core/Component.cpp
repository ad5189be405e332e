/*
 * Implements what a component does for itself and forwards the rest to the engine. Sequences and
 * scheduled calls are kept by Engine under the component's pointer, so the methods for them are
 * thin. Operations and fields live in the component as small lists searched by exact name, with
 * closures that reach the real members. Enabling and disabling also starts here, sharing the
 * awakened and enableCalled flags with the engine, which runs the same hooks on activation and
 * destruction.
 */
#include "platform/core/Component.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace vx {

Component::~Component() = default;

Transform* Component::transform() const {
    return object_ ? object_->transform() : nullptr;
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // This comes before the early return below, so a rect's layout change is noted even while its
    // object is inactive.
    if (object_ && object_->transform()->AsRect()) Transform::NoteLayoutChange();
    if (value) Engine::Get().NoteEnabled(this);
    // Here just the flag changes. The engine's AwakeAndEnable reads it when the object is
    // activated and calls OnEnable then.
    if (!object_ || !awakened_ || !object_->activeInHierarchy() || IsDestroying()) return;
    // enableCalled_ keeps the hooks paired: OnDisable runs after an OnEnable that has not been
    // answered yet, and neither runs twice in a row. It is set before the hook, so a hook that
    // calls SetEnabled sees the new state.
    if (value && !enableCalled_) {
        enableCalled_ = true;
        OnEnable();
    } else if (!value && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy() && !IsDestroying();
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter. If it fails, the
    // mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    // Keeps what follows the last "::", so "vx::ui::Button" gives "Button".
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

SequenceId Component::StartSequence(TimedSequence sequence) {
    return Engine::Get().StartSequence(this, std::move(sequence));
}

void Component::StopSequence(SequenceId id) {
    Engine::Get().StopSequence(id);
}
void Component::StopAllSequences() {
    Engine::Get().StopSequencesOf(this);
}
int Component::RunningSequenceCount() const {
    return Engine::Get().SequenceCountOf(this);
}

// The name is dropped here; the engine keeps the function and its owner.
void Component::Schedule(std::function<void()> fn, float delay, float interval, std::string) {
    Engine::Get().Schedule(this, std::move(fn), delay, interval);
}

void Component::Invoke(std::string_view operation, float delaySeconds) {
    // A negative interval marks a call that runs once.
    InvokeRepeating(operation, delaySeconds, -1.0f);
}

void Component::InvokeRepeating(std::string_view operation, float delaySeconds,
                                float intervalSeconds) {
    for (auto& op : operations_)
        if (op.name == operation) {
            // The operation is looked up now and its function copied, so exposing another one
            // under this name later leaves the pending call as it was.
            Schedule(op.op, delaySeconds, intervalSeconds, op.name);
            return;
        }
    Log::Error("Invoke: " + TypeName() + " has no operation named '" + std::string(operation) +
               "'");
}

int Component::PendingCallCount() const {
    return Engine::Get().PendingCallCountOf(this);
}

void Component::ExposeOperation(std::string name, std::function<void()> op) {
    // A name is held once: exposing it again replaces the function in place.
    for (auto& existing : operations_)
        if (existing.name == name) {
            existing.op = std::move(op);
            return;
        }
    operations_.push_back({std::move(name), std::move(op)});
}

bool Component::HasOperation(std::string_view name) const {
    for (auto& op : operations_)
        if (op.name == name) return true;
    return false;
}

bool Component::CallOperation(std::string_view name) {
    for (auto& op : operations_)
        if (op.name == name) {
            auto fn = op.op;  // the operation may expose or remove others
            fn();
            return true;
        }
    return false;
}

namespace {
// Succeeds when the whole text is one number, so "12px" is refused.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        // strtod needs a terminated string, which a string_view does not promise.
        std::string s(text);
        char* end = nullptr;
        double v = std::strtod(s.c_str(), &end);
        // Empty text needs its own test, since strtod then stops at the start, which is also the
        // end.
        if (s.empty() || end != s.c_str() + s.size()) return false;
        // NaN, infinities and values the field cannot hold would flow into the game as such.
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
            return false;
        out = static_cast<T>(v);
        return true;
    } else {
        // from_chars takes no leading space or plus sign and reports a number too large for T as
        // an error.
        auto res = std::from_chars(text.data(), text.data() + text.size(), out);
        return res.ec == std::errc() && res.ptr == text.data() + text.size();
    }
}
std::string FloatText(double v) {
    // to_chars writes the shortest text that reads back to the same double. A float is widened
    // first, so 0.1f gives 0.10000000149011612.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}
}  // namespace

// Both closures hold a reference to the field, so it must live as long as the component can be
// asked for it. The same goes for the overloads below.
void Component::ExposeField(std::string name, bool& f) {
    fields_.push_back({std::move(name), [&f] { return std::string(f ? "true" : "false"); },
                       [&f](std::string_view t) {
                           if (t == "true" || t == "1") {
                               f = true;
                           } else if (t == "false" || t == "0") {
                               f = false;
                           } else {
                               return false;
                           }
                           return true;
                       }});
}

void Component::ExposeField(std::string name, int& f) {
    fields_.push_back({std::move(name), [&f] { return std::to_string(f); },
                       [&f](std::string_view t) { return ParseNumber(t, f); }});
}

void Component::ExposeField(std::string name, float& f) {
    fields_.push_back({std::move(name), [&f] { return FloatText(f); },
                       [&f](std::string_view t) { return ParseNumber(t, f); }});
}

void Component::ExposeField(std::string name, double& f) {
    fields_.push_back({std::move(name), [&f] { return FloatText(f); },
                       [&f](std::string_view t) { return ParseNumber(t, f); }});
}

void Component::ExposeField(std::string name, std::string& f) {
    fields_.push_back({std::move(name), [&f] { return f; },
                       [&f](std::string_view t) {
                           f = std::string(t);
                           return true;
                       }});
}

bool Component::HasField(std::string_view name) const {
    for (auto& f : fields_)
        if (f.name == name) return true;
    return false;
}

bool Component::GetField(std::string_view name, std::string& out) const {
    for (auto& f : fields_)
        if (f.name == name) {
            // An unknown name leaves out untouched.
            out = f.get();
            return true;
        }
    return false;
}

bool Component::SetField(std::string_view name, std::string_view text) {
    for (auto& f : fields_)
        if (f.name == name) return f.set(text);
    return false;
}

std::vector<std::string> Component::FieldNames() const {
    std::vector<std::string> names;
    for (auto& f : fields_) names.push_back(f.name);
    return names;
}

}  // namespace vx
