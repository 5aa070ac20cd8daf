#pragma once
// Reference counting for engine objects. An object made by a static create() starts with
// one reference owned by the autorelease pool, which drops it at the end of the frame;
// whoever keeps the object (a parent node, a list, a field) retains it.

#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    /// Takes one more reference.
    void retain();
    /// Drops one reference; the object is deleted when none is left.
    void release();
    /// Hands the creator's reference to the autorelease pool, which releases it at the end of the frame.
    Ref* autorelease();
    /// Number of references held now.
    int referenceCount() const { return refs_; }

protected:
    Ref() = default;

private:
    int refs_ = 1;
};

// The pool of objects to release at the end of the current frame.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object);
    /// Releases every object handed over since the last drain.
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    bool draining_ = false;
};

/// Runs the usual create pattern: allocate, initialise, autorelease; null (and deleted) when init fails.
template <class T, class Init>
T* createObject(T* object, Init&& init) {
    if (object && std::forward<Init>(init)(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

/// Keeps a reference for the lifetime of the holder (a strong pointer for engine objects).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const T* o) const { return p_ == o; }

private:
    T* p_ = nullptr;
};

}  // namespace eng
