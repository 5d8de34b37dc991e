/*
 * Sets up debugger tests: it writes given or built-in source files into a temporary directory,
 * builds tool settings around that directory, and waits until a model stops preparing.
 */
#include "SourceTreeFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>

namespace debuggertest {

const char* const kRuntimeFile =
    "#include \"x.h\"\n"
    "\n"
    "int Step(int count)\n"
    "{\n"
    "    int speed = count;\n"
    "    speed += 1;\n"
    "    // note\n"
    "    return speed;\n"
    "}\n";

SourceTreeFixture::SourceTreeFixture(const QList<QPair<QString, QByteArray>>& files)
{
    const QList<QPair<QString, QByteArray>> written =
        files.isEmpty() ? QList<QPair<QString, QByteArray>>{{kRuntimePath, kRuntimeFile},
                                                           {QStringLiteral("src/engine/physics/Physics.cpp"),
                                                            "void Physics()\r\n{\r\n}\r\n"}}
                        : files;
    for (const auto& [path, bytes] : written) {
        const QString filePath = QDir(directory_.path()).filePath(path);
        // QFile does not create missing folders, so the parent path has to exist before open.
        QDir().mkpath(QFileInfo(filePath).path());
        QFile file(filePath);
        // Opened without QIODevice::Text, so the CRLF line ends of the physics file are written
        // unchanged.
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
        }
    }
}

quenwick::viewer::SimulationDebuggerTools ToolsFor(const SourceTreeFixture& tree, const QString& program)
{
    return {tree.root(), QStringLiteral("/worker-root"), program, program, program};
}

bool WaitUntilPrepared(const quenwick::viewer::SimulationDebuggerModel& model)
{
    // qWaitFor keeps processing events while it polls, and returns false if the model is still
    // preparing after 10000 ms.
    return QTest::qWaitFor([&model] { return !model.preparing(); }, 10000);
}

}  // namespace debuggertest
