/*
 * Drives the dispatcher by hand on the test's own thread: Post and Launch only queue work, which
 * runs inside RunPending, RunUntil or OnUi. Delays follow the fixture's manual clock, so one ends
 * only after Advance and a further RunPending. The lambdas write to locals by reference, and the
 * tests pump the queue before they look at them. Errors that escape a handler or a task land in
 * the fixture's errors vector through its hook.
 */
#include "Fixture.h"

#include <thread>

namespace Kelmora::Platform::Testing {
namespace {

using DispatcherTest = RuntimeFixture;

TEST_F(DispatcherTest, PostedHandlersRunInOrderAndYieldLetsQueuedOnesGoFirst) {
    std::vector<std::string> log;
    // The task starts from the queue, not inside Launch: had it run at once, "posted" would have
    // been queued ahead of "second".
    dispatcher.Launch([&]() -> Task<void> {
        log.push_back("task start");
        dispatcher.Post([&] { log.push_back("posted"); });
        // The rest of the task goes to the back of the queue, behind "posted".
        co_await Dispatcher::YieldOnce();
        log.push_back("task after yield");
    });
    dispatcher.Post([&] { log.push_back("second"); });
    std::thread other([&] { dispatcher.Post([&] { log.push_back("from another thread"); }); });
    // Joining before RunPending fixes the place of this post: after "second", before whatever the
    // running task queues.
    other.join();
    dispatcher.RunPending();
    std::vector<std::string> want = {"task start", "second", "from another thread", "posted", "task after yield"};
    EXPECT_EQ(log, want);
}

TEST_F(DispatcherTest, DelaysCompleteWhenTheClockReachesThemEarliestFirst) {
    std::vector<int> done;
    for (int ms : {30, 10, 20}) {
        // ms is copied because the loop variable is gone by the time the task runs.
        dispatcher.Launch([&, ms]() -> Task<void> {
            co_await dispatcher.Delay(Milliseconds(ms));
            done.push_back(ms);
        });
    }
    // Starts the tasks so that their delays count from the clock's present time; advancing first
    // would shift every deadline.
    dispatcher.RunPending();
    EXPECT_TRUE(done.empty());
    clock->Advance(Milliseconds(15));
    dispatcher.RunPending();
    EXPECT_EQ(done, std::vector<int>({10}));
    // The clock now stands at 15 + 15 = 30, so the delays of 20 and 30 are both due: reaching a
    // deadline exactly is enough.
    clock->Advance(Milliseconds(15));
    dispatcher.RunPending();
    EXPECT_EQ(done, std::vector<int>({10, 20, 30}));
}

TEST_F(DispatcherTest, CancellingADelayEndsItWithOperationCanceledAndItNeverFiresLater) {
    CancellationSource cts;
    std::string outcome;
    dispatcher.Launch([&]() -> Task<void> {
        try {
            co_await dispatcher.Delay(Milliseconds(100), cts.Token());
            outcome = "fired";
        } catch (const OperationCanceled&) {
            outcome = "canceled";
        }
    });
    // Brings the task to its co_await, so the cancel meets a pending delay.
    dispatcher.RunPending();
    OnUi([&] { cts.Cancel(); });
    EXPECT_EQ(outcome, "canceled");
    // Goes past the 100 ms deadline, where a timer left behind would fire.
    clock->Advance(Milliseconds(200));
    dispatcher.RunPending();
    EXPECT_EQ(outcome, "canceled");
    // An already cancelled token refuses at once.
    bool threw = false;
    dispatcher.Launch([&]() -> Task<void> {
        try {
            co_await dispatcher.Delay(Milliseconds(1), cts.Token());
        } catch (const OperationCanceled&) {
            threw = true;
        }
    });
    // The clock is not advanced here, so threw can only come from a refusal without waiting.
    dispatcher.RunPending();
    EXPECT_TRUE(threw);
    EXPECT_TRUE(errors.empty());
}

TEST_F(DispatcherTest, AnEscapingErrorIsReportedAndTheLoopGoesOn) {
    bool after = false;
    dispatcher.Post([] { throw std::runtime_error("handler broke"); });
    dispatcher.Launch([]() -> Task<void> {
        co_await Dispatcher::YieldOnce();
        throw std::logic_error("task broke");
    });
    dispatcher.Post([&] { after = true; });
    // The handler throws first and the task only after its yield, hence their order in errors; the
    // last handler runs in between.
    dispatcher.RunPending();
    EXPECT_TRUE(after);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].Message, "handler broke");
    EXPECT_EQ(errors[0].TypeName, "std::runtime_error");
    EXPECT_EQ(errors[1].Message, "task broke");
}

TEST_F(DispatcherTest, WorkerResultsAndErrorsComeBackOnTheInterfaceThread) {
    auto uiThread = std::this_thread::get_id();
    std::thread::id workerThread, resumedOn;
    int result = 0;
    std::string error;
    dispatcher.Launch([&]() -> Task<void> {
        result = co_await dispatcher.RunWorker([&] {
            workerThread = std::this_thread::get_id();
            return 41 + 1;
        });
        resumedOn = std::this_thread::get_id();
        try {
            co_await dispatcher.RunWorker([]() -> int { throw std::runtime_error("worker failed"); });
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    // Worker results arrive in real time, so one RunPending could find the queue still empty.
    // error is the last thing the task sets, so once it is filled the other values are final.
    ASSERT_TRUE(dispatcher.RunUntil([&] { return !error.empty(); }));
    EXPECT_EQ(result, 42);
    EXPECT_NE(workerThread, uiThread);
    EXPECT_EQ(resumedOn, uiThread);
    EXPECT_EQ(error, "worker failed");
}

TEST_F(DispatcherTest, CompletionSourceResumesLaterAndOnlyTheFirstCompletionCounts) {
    CompletionSource<int> dialog(dispatcher);
    std::vector<std::string> log;
    dispatcher.Launch([&]() -> Task<void> {
        int v = co_await dialog.Wait();
        log.push_back("resumed " + std::to_string(v));
    });
    // Lets the task reach Wait, so that the completion finds a waiter.
    dispatcher.RunPending();
    OnUi([&] {
        EXPECT_TRUE(dialog.TrySetResult(5));
        // This line comes before "resumed 5" because completing only queues the waiter.
        log.push_back("after completing");
        EXPECT_FALSE(dialog.TrySetResult(6));
        EXPECT_FALSE(dialog.TrySetCanceled());
    });
    EXPECT_EQ(log, std::vector<std::string>({"after completing", "resumed 5"}));
    // A late waiter gets the first result at once.
    int late = 0;
    dispatcher.Launch([&]() -> Task<void> { late = co_await dialog.Wait(); });
    dispatcher.RunPending();
    EXPECT_EQ(late, 5);
}

TEST_F(DispatcherTest, CompletionSourceCarriesErrorsAndCancellation) {
    CompletionSource<> a(dispatcher), b(dispatcher);
    std::string got;
    dispatcher.Launch([&]() -> Task<void> {
        try {
            co_await a.Wait();
        } catch (const std::exception& e) {
            got += e.what();
        }
        try {
            co_await b.Wait();
        } catch (const OperationCanceled&) {
            got += "|canceled";
        }
    });
    // The task has not started yet, so both sources are completed before it awaits them and must
    // keep their outcome for it.
    std::thread other([&] { a.TrySetException(std::make_exception_ptr(std::runtime_error("closed"))); });
    other.join();
    b.TrySetCanceled();
    dispatcher.RunPending();
    EXPECT_EQ(got, "closed|canceled");
}

} // namespace
} // namespace Kelmora::Platform::Testing
