/*
 * Counts references and deletes an object when the last one goes. autorelease hands a reference to
 * the pool without changing the count, and drain gives it up later, so an object retained in
 * between survives.
 */
#include "base/Ref.h"

#include <algorithm>
#include <cassert>

namespace eng {

Ref::~Ref() = default;

void Ref::retain() {
    assert(refs_ > 0 && "retain() on an object that was already freed");
    ++refs_;
}

void Ref::release() {
    assert(refs_ > 0 && "release() called more often than retain(); the object was already freed");
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) {
    // Takes no reference of its own: an object added twice is released twice.
    objects_.push_back(object);
}

void AutoreleasePool::drain() {
    assert(!draining_ && "AutoreleasePool::drain() re-entered from a destructor");
    draining_ = true;
    // Releasing may autorelease more objects (a destructor building something); those wait for the next drain.
    std::vector<Ref*> batch;
    // Iterating a separate vector keeps the loop valid when a destructor adds to objects_.
    batch.swap(objects_);
    for (Ref* r : batch) r->release();
    draining_ = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace eng
