#pragma once

#include <QtCore/QString>

// One LLDB command of the debugger's dialogue and what its answer is for.
namespace quenwick::viewer {

enum class DebuggerCommandKind {
    Setup = 0,
    RequiredBreakpoint = 1,
    SetBreakpoint = 2,
    LookupLine = 3,
    DeleteBreakpoint = 4,
    Run = 5,
    Continue = 6,
    StepInstruction = 7,
    StepOver = 8,
    FrameInfo = 9,
    FrameVariables = 10,
    Expression = 11,
    JumpToLine = 12,
};

struct DebuggerCommand {
    DebuggerCommandKind kind = DebuggerCommandKind::Setup;
    QString text;  // without the line break
    QString subject;  // the path or location key it concerns
    QString debugPrintId;  // the token of the print block its answer holds
    qint64 payload = 0;  // a row identity
    int number = 0;  // a native line or an LLDB breakpoint number
    int nativeLine = 0;  // the native line of the stop an edit belongs to
};

// Answers that end at a stop of the worker.
inline bool IsExecutionCommand(DebuggerCommandKind kind)
{
    return kind >= DebuggerCommandKind::Run && kind <= DebuggerCommandKind::FrameInfo;
}

}  // namespace quenwick::viewer
