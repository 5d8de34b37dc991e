// Turning the selected replay's recorded inputs into the base script, on a
// short-lived thread.

#include "app/controller/SearchController.h"

#include "app/extraction/ReplayInputExtraction.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>

#include <exception>

namespace quenwick::app {

namespace search_controller_extraction_detail {

// Makes a relative path absolute against the current directory: with /home/user current, "runs/a"
// becomes "/home/user/runs/a". Both ends of an extraction use it, so their paths compare equal.
QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

}  // namespace search_controller_extraction_detail

void SearchController::extractReplayInputs()
{
    // The thread pointer can outlast the extracting flag briefly, so both are tested.
    if (!canExtractReplayInputs() || !extractionThread_.isNull()) {
        return;
    }
    const QString packs = search_controller_extraction_detail::absolute(plain_.packsDirectory());
    const QString replay = search_controller_extraction_detail::absolute(plain_.replayPath());
    // Read before the flag is set, as canStart depends on it.
    const bool couldStart = canStart();
    extractingReplayInputs_ = true;
    emit replayInputStateChanged();
    if (canStart() != couldStart) {
        emit canStartChanged();
    }
    setReplayInputStatus(QStringLiteral("Extracting replay inputs..."));

    // The worker gets copies of both paths and does not read the controller's settings, which the
    // user may edit meanwhile.
    QThread* thread = QThread::create([controller = this, packs, replay] {
        QString script;
        QString error;
        // An exception leaving the thread's function would end the program, so each one becomes an
        // error text.
        try {
            script = QString::fromStdString(ExtractReplayInputScript(packs.toStdString(), replay.toStdString()));
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        } catch (...) {
            // The extraction's door: an escape of the library's reader becomes the error the panel shows.
            error = QStringLiteral("Unexpected replay input extraction failure");
        }
        QMetaObject::invokeMethod(
            controller,
            [controller, packs, replay, script, error] {
                controller->onReplayInputsExtracted(packs, replay, script, error);
            },
            Qt::QueuedConnection);
    });
    extractionThread_ = thread;
    // The controller is the context, so this runs on its thread, after the result queued earlier
    // by the worker.
    connect(thread, &QThread::finished, this, [this, thread] {
        if (extractionThread_.data() == thread) {
            extractionThread_ = nullptr;
        }
        thread->deleteLater();
    });
    thread->start(QThread::InheritPriority);
}

void SearchController::onReplayInputsExtracted(const QString& packsDirectory, const QString& replayPath,
                                               const QString& script, const QString& error)
{
    // Checked first: a result for an earlier selection is dropped whether it succeeded or failed,
    // so the user is not shown an error about another replay.
    if (packsDirectory != search_controller_extraction_detail::absolute(plain_.packsDirectory()) ||
        replayPath != search_controller_extraction_detail::absolute(plain_.replayPath())) {
        setReplayInputStatus(QStringLiteral("Replay selection changed; extracted inputs were discarded."));
    } else if (!error.isEmpty()) {
        setReplayInputStatus(QStringLiteral("Input extraction failed: %1").arg(error));
    } else {
        replaceBaseInputScript(script, true);
        setReplayInputStatus(QStringLiteral("Replay inputs extracted"));
    }
    // Reached by all three outcomes. Clearing the flag last keeps a search from starting until the
    // new script is in place.
    if (extractingReplayInputs_) {
        const bool couldStart = canStart();
        extractingReplayInputs_ = false;
        emit replayInputStateChanged();
        if (canStart() != couldStart) {
            emit canStartChanged();
        }
    }
}

void SearchController::setReplayInputStatus(const QString& text)
{
    if (replayInputStatusText_ != text) {
        replayInputStatusText_ = text;
        emit replayInputStateChanged();
    }
}

}  // namespace quenwick::app
