#pragma once
// Identity and liveness shared by scene objects, transforms and components.
// A Ref<T> is a weak handle: it reads empty once its target is gone, so code
// never reaches a destroyed object through a dangling pointer.
#include <memory>
#include <type_traits>

namespace vx {

class Object;

struct Liveness {
    Object* target = nullptr;
};

class Object {
public:
    Object() : life_(std::make_shared<Liveness>(Liveness{this})) {}
    virtual ~Object() { life_->target = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<Liveness>& Life() const { return life_; }
    // Destroy was asked for; the object goes at the end of the frame.
    bool IsDestroying() const { return destroying_; }

protected:
    friend class Engine;
    bool destroying_ = false;

private:
    std::shared_ptr<Liveness> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : life_(p ? static_cast<const Object*>(p)->Life() : nullptr), ptr_(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return (life_ && life_->target) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        life_.reset();
        ptr_ = nullptr;
    }

private:
    std::shared_ptr<Liveness> life_;
    T* ptr_ = nullptr;
};

}  // namespace vx
