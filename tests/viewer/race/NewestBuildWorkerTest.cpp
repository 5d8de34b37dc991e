// The background build worker on its own: which build is current, when the
// next may start, and a shutdown that ends a build early.
#include "harness/AppTestCase.h"

#include "viewer/preview/NewestBuildWorker.h"

#include <QtCore/QThread>
#include <QtTest/QTest>

#include <atomic>
#include <optional>

namespace newest_build_worker_test {

using namespace quenwick::viewer;

// Runs until asked to end.
void UntilInterrupted()
{
    // Polls the interruption flag about once a millisecond, so it returns shortly after the thread
    // is asked to end. A build using it runs until the worker interrupts it: if that request never
    // came, the thread would go on forever.
    while (!QThread::currentThread()->isInterruptionRequested()) {
        QThread::msleep(1);
    }
}

// Qt Test runs each private slot as one test, and each builds its own worker, so no generation
// carries over.
class NewestBuildWorkerTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void aBuildAskedForWhileIdleStartsAndStaysCurrent()
    {
        QObject context;
        NewestBuildWorker worker(&context);
        // A new worker has nothing to build, so start() must follow a request(); the true from
        // request() tells the caller it may start now.
        QVERIFY(!worker.canStart());
        QVERIFY(worker.request());
        QVERIFY(worker.canStart());
        std::optional<std::uint64_t> reported;
        worker.start([] {}, [&](std::uint64_t generation) { reported = generation; });
        // Starting uses up the request at once, before the build has ended.
        QVERIFY(!worker.pending());
        QTRY_VERIFY(reported.has_value());
        QVERIFY(worker.isCurrent(*reported));
        // Idle again: a new request may start at once.
        QVERIFY(worker.request());
    }

    void aRequestWhileBuildingEndsTheBuildEarlyAndWaitsForIt()
    {
        QObject context;
        NewestBuildWorker worker(&context);
        QVERIFY(worker.request());
        std::optional<std::uint64_t> reported;
        bool startableWhenReported = false;
        // canStart() is read inside the report, which shows that the worker already counts as idle
        // there and that the owner may start the waiting build from its own callback.
        worker.start(UntilInterrupted, [&](std::uint64_t generation) {
            reported = generation;
            startableWhenReported = worker.canStart();
        });
        // False because a build is running: the request is kept, and the running build is told to
        // end.
        QVERIFY(!worker.request());
        QVERIFY(!worker.canStart());
        QTRY_VERIFY(reported.has_value());
        QVERIFY(!worker.isCurrent(*reported));
        QVERIFY(startableWhenReported);
    }

    void aRetiredBuildIsStaleAndNothingFollows()
    {
        QObject context;
        NewestBuildWorker worker(&context);
        QVERIFY(worker.request());
        std::optional<std::uint64_t> reported;
        worker.start(UntilInterrupted, [&](std::uint64_t generation) { reported = generation; });
        // Unlike request(), this leaves no build waiting: the report still arrives, but its
        // generation is out of date and canStart() stays false.
        worker.retire();
        QTRY_VERIFY(reported.has_value());
        QVERIFY(!worker.isCurrent(*reported));
        QVERIFY(!worker.pending());
        QVERIFY(!worker.canStart());
    }

    void aShutDownEndsTheBuildAndReportsNothing()
    {
        QObject context;
        std::atomic<bool> ended = false;
        bool reported = false;
        {
            NewestBuildWorker worker(&context);
            QVERIFY(worker.request());
            worker.start(
                [&] {
                    UntilInterrupted();
                    ended = true;
                },
                [&](std::uint64_t) { reported = true; });
            worker.shutDown();
            // Read without running the event loop, so shutDown() must itself have waited for the
            // build function to return.
            QVERIFY(ended);
        }
        // Runs the event loop for a while, so a report still queued from the build thread would be
        // delivered here and fail the test.
        QTest::qWait(20);
        QVERIFY(!reported);
    }
};

QUENWICK_APP_TEST(NewestBuildWorkerTest)

}  // namespace newest_build_worker_test

#include "NewestBuildWorkerTest.moc"
