#!/bin/sh
# Stands in for the terminal bridge with LLDB in it: answers the debugger's
# commands as LLDB 14 does, a prompt after each answer. The worker it
# pretends to run stops at AdvanceTicks and then at the next tick boundary,
# printing one state line per tick. QUENWICK_FAKE_LLDB_MODE picks a failure:
# "setup-error" (the program is refused) or "worker-error".
mode=${QUENWICK_FAKE_LLDB_MODE:-normal}
tick=0
at_boundary=1

state_line() {
  printf '@QUENWICK_STATE {"tick":%d,"timeMs":%d,"horizonMs":6000,"position":[1,2,3],"rotation":[0,0,0,1],"linearSpeed":[0,0,0],"accelerate":1,"brake":0,"steering":0,"checkpointsCollected":0,"checkpointsTotal":1,"completedLaps":0,"totalLaps":1,"raceCompleted":false,"respawnCount":0}\r\r\n' "$tick" $((tick * 10))
}

boundary_stop() {
  printf 'Process 7 stopped\r\n* thread #1, stop reason = breakpoint 1.1\r\n'
  printf '    frame #0: 0x10 worker`::quenwick_debugger_tick_boundary() at TickBoundary.cpp:8:1\r\n'
}

# Text before the first prompt, and the prompt itself split across writes.
printf 'Traceback (most recent call last):\r\nModuleNotFoundError\r\n(ll'
sleep 0.05
printf 'db) '
while IFS= read -r line; do
  printf '%s\r\n' "$line"
  case "$line" in
    "target create"*)
      if [ "$mode" = setup-error ]; then
        printf "error: unable to find executable for 'worker'\r\n"
      else
        printf "Current executable set to 'worker' (x86_64).\r\n"
      fi ;;
    "breakpoint set --name"*)
      printf 'Breakpoint 1: where = worker`::quenwick_debugger_tick_boundary() + 4 at TickBoundary.cpp:8:1, address = 0x10\r\n' ;;
    "breakpoint set --method"*)
      printf 'Breakpoint 2: where = worker`AdvanceTicks + 19 at PhysicsSandbox.cpp:311:9, address = 0x20\r\n' ;;
    "process launch"*)
      printf "Process 7 launched: 'worker' (x86_64)\r\n"
      if [ "$mode" = worker-error ]; then
        printf '@QUENWICK_ERROR {"message":"reading replay failed: could not open replay file"}\r\n'
        printf 'Process 7 exited with status = 1 (0x00000001)\r\n'
      else
        state_line
        boundary_stop
      fi ;;
    continue)
      printf 'Process 7 resuming\r\n'
      if [ "$at_boundary" = 1 ]; then
        at_boundary=0
        printf 'Process 7 stopped\r\n* thread #1, stop reason = breakpoint 2.1\r\n'
        printf '    frame #0: 0x20 worker`PhysicsSandbox::AdvanceTicks(count=1) at PhysicsSandbox.cpp:311:9\r\n'
      else
        at_boundary=1
        tick=$((tick + 1))
        state_line
        boundary_stop
      fi ;;
    quit)
      exit 0 ;;
  esac
  printf '(lldb) '
done
