// The result records cross from the search thread to the GUI thread through
// queued connections, and arrive as the same shared record, not a copy.

#include "app/results/SearchResultRecords.h"
#include "harness/AppTestCase.h"

#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace search_result_records_test {

using namespace quenwick::app;

class ResultEmitter : public QObject {
    Q_OBJECT

signals:
    // moc records a parameter type as it is spelled here, so the full name is kept to match the
    // one the test looks up.
    void improvement(quenwick::app::SearchImprovementPtr record);
    void completion(quenwick::app::SearchCompletionPtr record);
};

class ResultReceiver : public QObject {
    Q_OBJECT

public:
    SearchImprovementPtr lastImprovement;
    SearchCompletionPtr lastCompletion;
    // Null until a slot has run. Both slots set it, so after two deliveries it tells the thread of
    // the later one.
    QThread* receivedOn = nullptr;

public slots:
    void onImprovement(quenwick::app::SearchImprovementPtr record)
    {
        lastImprovement = std::move(record);
        receivedOn = QThread::currentThread();
    }
    void onCompletion(quenwick::app::SearchCompletionPtr record)
    {
        lastCompletion = std::move(record);
        receivedOn = QThread::currentThread();
    }
};

class SearchResultRecordsTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void bothPointersAreRegisteredUnderTheirNames()
    {
        // Registered first, since a lookup by name finds a custom type only once it is registered
        // under that name.
        RegisterSearchResultMetaTypes();
        QVERIFY(QMetaType::fromName("quenwick::app::SearchCompletionPtr").isValid());
        QVERIFY(QMetaType::fromName("quenwick::app::SearchImprovementPtr").isValid());
    }

    void recordsCrossThreadsAsTheSameSharedRecord()
    {
        RegisterSearchResultMetaTypes();
        ResultEmitter emitter;
        ResultReceiver receiver;
        // Queued, so that an emit on the search thread posts the call to the receiver's thread
        // instead of running the slot where it was emitted.
        connect(&emitter, &ResultEmitter::improvement, &receiver, &ResultReceiver::onImprovement,
                Qt::QueuedConnection);
        connect(&emitter, &ResultEmitter::completion, &receiver, &ResultReceiver::onCompletion,
                Qt::QueuedConnection);

        auto improvement = std::make_shared<SearchImprovement>();
        improvement->searchId = 1;
        improvement->improvementNumber = 3;
        improvement->backendId = "multi-threaded-cpu";
        improvement->frames.resize(2);
        improvement->frames[1].timeMs = 10;
        auto completion = std::make_shared<SearchCompletion>();
        completion->backendId = "reference";
        completion->bestInputs.push_back({});
        // Copies of the pointers, not of the records, kept to compare addresses after delivery.
        const SearchImprovementPtr sentImprovement = improvement;
        const SearchCompletionPtr sentCompletion = completion;

        // The thread uses the locals by reference, so the test waits for it before going on.
        QThread* searchThread = QThread::create([&] {
            emit emitter.improvement(sentImprovement);
            emit emitter.completion(sentCompletion);
        });
        searchThread->start();
        QVERIFY(searchThread->wait(5000));
        delete searchThread;

        // Runs the event loop until the completion is delivered. It was emitted last, and queued
        // calls to one receiver arrive in order, so the improvement is there by then too.
        QTRY_VERIFY(receiver.lastCompletion != nullptr);
        QCOMPARE(receiver.receivedOn, QThread::currentThread());
        // Equal addresses show that the pointer alone travelled; a copied record would have the
        // same fields at another address.
        QCOMPARE(receiver.lastImprovement.get(), sentImprovement.get());
        QCOMPARE(receiver.lastImprovement->frames.size(), std::size_t{2});
        QCOMPARE(receiver.lastImprovement->frames[1].timeMs, std::uint64_t{10});
        QCOMPARE(receiver.lastCompletion.get(), sentCompletion.get());
        QCOMPARE(receiver.lastCompletion->backendId, QString("reference"));
    }
};

QUENWICK_APP_TEST(SearchResultRecordsTest)

}  // namespace search_result_records_test

#include "SearchResultRecordsTest.moc"
