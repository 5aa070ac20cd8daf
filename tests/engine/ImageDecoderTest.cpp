// The image decoder's thread: jobs run in order there, a job wanted before the thread has come
// to it runs on the caller's thread, a cancelled one never runs, and a decoder going away with
// work queued leaves that work to its owners. Latches order the threads, never sleeps.

#include "render/ImageDecoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using eng::ImageDecoder;
using std::chrono::steady_clock;

constexpr auto kNoHangSec = std::chrono::seconds(30);  // far beyond any job here: only a hang reaches it

// A job that holds the decoder's thread until let go: jobs submitted after it stay queued.
struct BlockingJob {
    std::latch started{1};
    std::latch release{1};
    ImageDecoder::JobRef job;

    explicit BlockingJob(ImageDecoder& decoder) {
        job = decoder.submit([this] {
            started.count_down();
            release.wait();
        });
        started.wait();
    }
    // Its latches must outlive the thread's wait on them.
    ~BlockingJob() {
        letGo();
        job->finish();
    }
    BlockingJob(const BlockingJob&) = delete;
    BlockingJob& operator=(const BlockingJob&) = delete;
    void letGo() {
        if (!released) release.count_down();
        released = true;
    }
    bool released = false;
};

TEST(ImageDecoder, JobsRunInTheOrderGivenOnAThreadOfTheirOwn) {
    ImageDecoder decoder;
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<ImageDecoder::JobRef> jobs;
    {
        // Held first, so that all of them are queued before any runs.
        BlockingJob holder(decoder);
        for (int i = 0; i < 8; ++i)
            jobs.push_back(decoder.submit([&, i] {
                std::lock_guard lock(mutex);
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            }));
        EXPECT_FALSE(decoder.isIdle());
    }
    ASSERT_TRUE(decoder.waitUntilIdle(steady_clock::now() + kNoHangSec));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (const std::thread::id& id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_EQ(id, threads.front()) << "one thread runs them all";
    }
    for (const auto& job : jobs) EXPECT_TRUE(job->isDone());
    EXPECT_TRUE(decoder.isIdle());
}

TEST(ImageDecoder, FinishOrCancelTakesOverAQueuedJobAndWaitsForARunningOne) {
    enum class Call { Finish, Cancel };
    const struct {
        const char* what;
        Call call;
        bool running;   // whether the thread has started the job when it is called
        bool runs;      // whether the job's work runs at all
        bool onCaller;  // whether it runs on the calling thread
    } cases[] = {
        {"finish, queued: run here, now", Call::Finish, false, true, true},
        {"cancel, queued: never run", Call::Cancel, false, false, false},
        {"finish, running: waited for", Call::Finish, true, true, false},
        {"cancel, running: waited for", Call::Cancel, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImageDecoder decoder;
        std::atomic<int> runs{0};
        std::atomic<bool> completed{false};
        std::thread::id ranOn;
        std::latch started{1}, release{1};
        auto work = [&] {
            ranOn = std::this_thread::get_id();
            ++runs;
            if (c.running) {
                started.count_down();
                release.wait();
            }
            completed = true;
        };
        ImageDecoder::JobRef job;
        std::thread opener;
        {
            std::unique_ptr<BlockingJob> holder;
            if (c.running) {
                job = decoder.submit(work);
                started.wait();
                // Let go from elsewhere while this thread is in finish or cancel: they must wait.
                opener = std::thread([&release] { release.count_down(); });
            } else {
                holder = std::make_unique<BlockingJob>(decoder);
                job = decoder.submit(work);
            }
            EXPECT_FALSE(job->isDone());
            if (c.call == Call::Finish)
                job->finish();
            else
                job->cancel();
            EXPECT_TRUE(job->isDone());
            EXPECT_EQ(completed.load(), c.runs) << "its work is over when the call returns";
        }
        if (opener.joinable()) opener.join();
        ASSERT_TRUE(decoder.waitUntilIdle(steady_clock::now() + kNoHangSec));
        EXPECT_EQ(runs.load(), c.runs ? 1 : 0) << "never twice, the thread does not run it again";
        if (c.runs) {
            EXPECT_EQ(ranOn == std::this_thread::get_id(), c.onCaller);
        }
        // Once done, either call returns at once.
        job->finish();
        job->cancel();
        EXPECT_EQ(runs.load(), c.runs ? 1 : 0);
    }
}

TEST(ImageDecoder, WaitingForIdleGivesUpAtTheDeadlineWhileAJobIsBlocked) {
    ImageDecoder decoder;
    EXPECT_TRUE(decoder.isIdle()) << "no thread yet, nothing to do";
    EXPECT_TRUE(decoder.waitUntilIdle(steady_clock::now()));
    BlockingJob holder(decoder);
    ImageDecoder::JobRef queued = decoder.submit([] {});
    EXPECT_FALSE(decoder.isIdle());
    EXPECT_FALSE(decoder.waitUntilIdle(steady_clock::now() + std::chrono::milliseconds(20)));
    EXPECT_FALSE(decoder.waitUntilIdle(steady_clock::now() - std::chrono::seconds(1))) << "a deadline gone by";
    holder.letGo();
    EXPECT_TRUE(decoder.waitUntilIdle(steady_clock::now() + kNoHangSec));
    EXPECT_TRUE(decoder.isIdle());
    EXPECT_TRUE(holder.job->isDone());
    EXPECT_TRUE(queued->isDone());
}

TEST(ImageDecoder, ADecoderGoneWithJobsQueuedLeavesThemToFinishOrCancel) {
    auto decoder = std::make_unique<ImageDecoder>();
    BlockingJob holder(*decoder);
    std::atomic<int> finishedRuns{0}, cancelledRuns{0}, leftRuns{0};
    std::thread::id finishedOn;
    ImageDecoder::JobRef toFinish = decoder->submit([&] {
        finishedOn = std::this_thread::get_id();
        ++finishedRuns;
    });
    ImageDecoder::JobRef toCancel = decoder->submit([&] { ++cancelledRuns; });
    ImageDecoder::JobRef left = decoder->submit([&] { ++leftRuns; });
    // Destroyed from another thread while its thread is held: it stops after its current job.
    std::latch destroying{1};
    std::thread destroyer([&] {
        destroying.count_down();
        decoder.reset();
    });
    destroying.wait();
    toFinish->finish();
    EXPECT_EQ(finishedRuns.load(), 1);
    EXPECT_EQ(finishedOn, std::this_thread::get_id()) << "the thread, held, never came to it";
    toCancel->cancel();
    holder.letGo();
    destroyer.join();  // returns: the thread stopped after the job it held
    EXPECT_TRUE(holder.job->isDone());
    EXPECT_EQ(cancelledRuns.load(), 0);
    // Whether the thread came to the last one before it stopped or not, it is its owner's now.
    left->finish();
    EXPECT_TRUE(left->isDone());
    EXPECT_EQ(leftRuns.load(), 1);
    left->cancel();
    toFinish->finish();
    EXPECT_EQ(leftRuns.load(), 1);
    EXPECT_EQ(finishedRuns.load(), 1) << "done is done, the decoder gone or not";
}

}  // namespace
