#pragma once

// Called once after every state line. A debugger stops the worker at each
// tick with a breakpoint on this name, so it stays a real function of its
// own: never inlined, folded or dropped.
extern "C" void quenwick_debugger_tick_boundary();
