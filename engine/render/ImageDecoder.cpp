#include "render/ImageDecoder.h"

#include <SDL.h>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#include <algorithm>

namespace eng {

namespace {
// Lets the job's waiters see it done, under the queue's lock.
void markDone(std::unique_lock<std::mutex>& lock, std::condition_variable& changed) {
    lock.unlock();
    changed.notify_all();
}
}  // namespace

bool ImageDecoder::Job::isDone() const {
    std::lock_guard lock(queue_->mutex);
    return stage_ == Stage::Done;
}

void ImageDecoder::Job::finish() {
    std::unique_lock lock(queue_->mutex);
    if (stage_ == Stage::Queued) {
        auto& jobs = queue_->jobs;
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [this](const JobRef& j) { return j.get() == this; }),
                   jobs.end());
        stage_ = Stage::Running;
        ++queue_->running;
        lock.unlock();
        work_();
        lock.lock();
        work_ = nullptr;
        stage_ = Stage::Done;
        --queue_->running;
        markDone(lock, queue_->changed);
        return;
    }
    queue_->changed.wait(lock, [this] { return stage_ == Stage::Done; });
}

void ImageDecoder::Job::cancel() {
    std::unique_lock lock(queue_->mutex);
    if (stage_ == Stage::Queued) {
        auto& jobs = queue_->jobs;
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [this](const JobRef& j) { return j.get() == this; }),
                   jobs.end());
        work_ = nullptr;
        stage_ = Stage::Done;
        markDone(lock, queue_->changed);
        return;
    }
    queue_->changed.wait(lock, [this] { return stage_ == Stage::Done; });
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
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    queue_->changed.notify_all();
    return job;
}

bool ImageDecoder::isIdle() const {
    std::lock_guard lock(queue_->mutex);
    return queue_->jobs.empty() && queue_->running == 0;
}

bool ImageDecoder::waitUntilIdle(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(queue_->mutex);
    return queue_->changed.wait_until(lock, deadline, [this] { return queue_->jobs.empty() && queue_->running == 0; });
}

void ImageDecoder::run() {
    // Below the main thread: on a single core the decoding takes the time a frame leaves idle,
    // not the time of the frames themselves. Linux's idle class is stronger than the lowest
    // nice level: its thread never takes the core from a running thread when it wakes, and
    // the main thread takes the core back as soon as it wakes.
#if defined(__linux__)
    const sched_param none{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &none) != 0) SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
#else
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
#endif
    Queue& q = *queue_;
    std::unique_lock lock(q.mutex);
    for (;;) {
        q.changed.wait(lock, [&q] { return q.stopping || !q.jobs.empty(); });
        if (q.stopping) break;
        JobRef job = std::move(q.jobs.front());
        q.jobs.pop_front();
        job->stage_ = Job::Stage::Running;
        ++q.running;
        lock.unlock();
        job->work_();
        lock.lock();
        job->work_ = nullptr;
        job->stage_ = Job::Stage::Done;
        --q.running;
        lock.unlock();
        q.changed.notify_all();
        lock.lock();
    }
    lock.unlock();
    // SDL keeps an error message per thread (a failed JPEG sets one here) and frees it by
    // itself only on threads it started.
    SDL_TLSCleanup();
}

}  // namespace eng
