#include "render/ImageDecoder.h"

#include <SDL.h>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#include <algorithm>

namespace eng {

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A browser page built without threads has only its main thread: the jobs wait in the queue
// and run there, in the time between frames (waitUntilIdle) or when a texture is drawn.
constexpr bool kOwnThread = false;
#else
constexpr bool kOwnThread = true;
#endif
#if defined(__linux__)
// Linux's idle class is stronger than the lowest nice level: a thread in it never takes the
// core from a running thread when it wakes, and the main thread takes the core back as soon as
// it wakes.
bool setIdleClass(pthread_t thread, bool idle) {
    const sched_param none{};
    return pthread_setschedparam(thread, idle ? SCHED_IDLE : SCHED_OTHER, &none) == 0;
}
#endif
}  // namespace

bool ImageDecoder::Job::isDone() const {
    std::lock_guard lock(queue_->mutex);
    return stage_ == Stage::Done;
}

void ImageDecoder::Job::finish() {
    std::unique_lock lock(queue_->mutex);
    if (!takeIfQueued(lock)) {
        queue_->waitFor(lock, *this);
        return;
    }
    runAndComplete(lock);
}

void ImageDecoder::Job::cancel() {
    std::unique_lock lock(queue_->mutex);
    if (!takeIfQueued(lock)) {
        queue_->waitFor(lock, *this);
        return;
    }
    work_ = nullptr;
    complete(lock);
}

void ImageDecoder::Job::runAndComplete(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    work_();
    lock.lock();
    work_ = nullptr;
    complete(lock);
}

void ImageDecoder::Job::complete(std::unique_lock<std::mutex>& lock) {
    stage_ = Stage::Done;
    --queue_->running;
    lock.unlock();
    queue_->changed.notify_all();
}

bool ImageDecoder::Job::takeIfQueued(std::unique_lock<std::mutex>&) {
    if (stage_ != Stage::Queued) return false;
    auto& jobs = queue_->jobs;
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [this](const JobRef& j) { return j.get() == this; }),
               jobs.end());
    stage_ = Stage::Running;
    ++queue_->running;
    return true;
}

void ImageDecoder::Queue::waitFor(std::unique_lock<std::mutex>& lock, const Job& job) {
    if (job.stage_ == Job::Stage::Done) return;
#if defined(__linux__)
    // Whoever waits for the thread's job lends it a normal priority meanwhile: at the lowest, any
    // other process on the core could keep it off while the main thread waits.
    if (waiting++ == 0 && hasWorker) setIdleClass(worker, false);
#endif
    changed.wait(lock, [&job] { return job.stage_ == Job::Stage::Done; });
#if defined(__linux__)
    if (--waiting == 0 && hasWorker) setIdleClass(worker, true);
#endif
}

ImageDecoder::ImageDecoder() = default;

ImageDecoder::~ImageDecoder() {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
    }
    queue_->changed.notify_all();
    if (thread_.joinable()) thread_.join();
}

ImageDecoder::JobRef ImageDecoder::submit(std::function<void()> work) {
    auto job = std::make_shared<Job>();
    job->work_ = std::move(work);
    job->queue_ = queue_;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->jobs.push_back(job);
    }
    if (kOwnThread && !thread_.joinable()) thread_ = std::thread([this] { run(); });
    queue_->changed.notify_all();
    return job;
}

bool ImageDecoder::isIdle() const {
    std::lock_guard lock(queue_->mutex);
    return queue_->idle();
}

bool ImageDecoder::waitUntilIdle(std::chrono::steady_clock::time_point deadline) const {
    if (!kOwnThread) {
        for (;;) {
            JobRef next;
            {
                std::lock_guard lock(queue_->mutex);
                if (queue_->idle()) return true;
                if (queue_->jobs.empty()) return false;
                next = queue_->jobs.front();
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            next->finish();
        }
    }
    std::unique_lock lock(queue_->mutex);
    return queue_->changed.wait_until(lock, deadline, [this] { return queue_->idle(); });
}

void ImageDecoder::run() {
    // Below the main thread: on a single core the decoding takes the time a frame leaves idle,
    // not the time of the frames themselves.
    Queue& q = *queue_;
    std::unique_lock lock(q.mutex);
#if defined(__linux__)
    q.worker = pthread_self();
    q.hasWorker = setIdleClass(q.worker, true);
    if (!q.hasWorker) SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
#else
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
#endif
    for (;;) {
        q.changed.wait(lock, [&q] { return q.stopping || !q.jobs.empty(); });
        if (q.stopping) break;
        JobRef job = std::move(q.jobs.front());
        q.jobs.pop_front();
        job->stage_ = Job::Stage::Running;
        ++q.running;
        job->runAndComplete(lock);
        lock.lock();
    }
    lock.unlock();
    // SDL keeps an error message per thread (a failed JPEG sets one here) and frees it by
    // itself only on threads it started.
    SDL_TLSCleanup();
}

}  // namespace eng
