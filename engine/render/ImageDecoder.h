#pragma once
// A thread of its own, at low priority, that does the slow part of loading images (touching
// fresh memory, inflating and converting pixels) while the main thread draws frames, so a
// screen's art is ready by the time it shows without one frame paying for all of it. Jobs run
// in the order given; a job the main thread needs before the thread has come to it is run by
// the main thread itself, so nothing waits behind the queue.

#if defined(__linux__)
#include <pthread.h>
#endif

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace eng {

class ImageDecoder {
    struct Queue;

public:
    /// One piece of work handed to the thread; it may be run by the thread or by whoever needs it.
    class Job {
    public:
        /// Whether the work has run (or was cancelled before it started).
        bool isDone() const;
        /// Runs the work here if it has not started, or waits for the thread to finish it.
        void finish();
        /// Drops the work if it has not started, or waits for the thread to finish it.
        void cancel();

    private:
        friend class ImageDecoder;
        enum class Stage { Queued, Running, Done };
        // Takes the job out of the queue to run it on this thread; false when it was not queued.
        bool takeIfQueued(std::unique_lock<std::mutex>& lock);
        // Runs the work with lock released, then completes the job.
        void runAndComplete(std::unique_lock<std::mutex>& lock);
        // Marks the job done and wakes its waiters; returns with lock released.
        void complete(std::unique_lock<std::mutex>& lock);
        std::function<void()> work_;
        Stage stage_ = Stage::Queued;
        std::shared_ptr<Queue> queue_;
    };
    using JobRef = std::shared_ptr<Job>;

    ImageDecoder();
    /// Stops the thread after its current job; jobs not started are left to their finish or cancel.
    ~ImageDecoder();
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    /// Queues work for the thread (started on first use); work must touch nothing the main
    /// thread uses until the job is done.
    JobRef submit(std::function<void()> work);
    /// Whether no job is queued or running.
    bool isIdle() const;
    /// Waits until no job is queued or running, or until deadline; whether it is idle.
    bool waitUntilIdle(std::chrono::steady_clock::time_point deadline) const;

private:
    struct Queue {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<JobRef> jobs;
        int running = 0;
        bool stopping = false;
#if defined(__linux__)
        pthread_t worker{};
        bool hasWorker = false;  // the worker runs in the idle class
        int waiting = 0;         // threads waiting for one of its jobs
#endif
        /// Whether no job is queued or running (under the lock).
        bool idle() const {
            return jobs.empty() && running == 0;
        }
        /// Waits, under lock, until job is done.
        void waitFor(std::unique_lock<std::mutex>& lock, const Job& job);
    };
    void run();

    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
    std::thread thread_;
};

}  // namespace eng
