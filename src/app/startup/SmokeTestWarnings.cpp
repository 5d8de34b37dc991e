/*
 * Counts Qt messages of warning level and above, then hands every message on to the handler
 * installed before; watch() must run once, since a second call would make CountWarnings its own
 * previous handler.
 */
#include "app/startup/SmokeTestWarnings.h"

#include <QtCore/QtGlobal>

#include <atomic>

namespace quenwick::app {

namespace {

QtMessageHandler previousHandler = nullptr;
// Atomic because Qt calls the message handler on whichever thread logs.
std::atomic<int> warningCount{0};

void CountWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        ++warningCount;
    }
    previousHandler(type, context, message);
}

}  // namespace

void SmokeTestWarnings::watch() { previousHandler = qInstallMessageHandler(CountWarnings); }

int SmokeTestWarnings::count() { return warningCount.load(); }

}  // namespace quenwick::app
