#pragma once

#include <QtCore/QString>

// Where the debugger finds what a session needs. The defaults are build
// settings; tests point the model at their own tree and programs.
namespace quenwick::viewer {

struct SimulationDebuggerTools {
    // Holds the embedded tree below "src/": the resource root by default.
    QString sourceRoot;
    // The folder the worker's debug information names as its source tree.
    QString workerSourceRoot;
    // Empty: the worker beside the program, else in its "bin" folder.
    QString workerProgramPath;
    QString lldbPath;
    // Runs LLDB's command line in a terminal and relays its input and output.
    QString terminalBridgePath;
};

SimulationDebuggerTools DefaultSimulationDebuggerTools();

// The worker beside the running program when it is there, else in its "bin"
// folder.
QString DefaultWorkerProgramPath();

}  // namespace quenwick::viewer
