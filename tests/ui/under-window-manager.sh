#!/usr/bin/env bash
# Runs window tests on an X server (Xvfb, 1366 x 768) under a real window manager (Openbox), as a
# user's desktop runs the window, instead of on the offscreen platform: placement, focus, maximised
# states and repaints are then negotiated with the window manager. The arguments are QtTest
# command lines separated by "--" (an executable, then the test functions to run, all when none),
# run in turn on the same screen. Exit code 77 (skipped) when Xvfb or Openbox is missing.
#   under-window-manager.sh TEST-EXECUTABLE [FUNCTION...] [-- TEST-EXECUTABLE [FUNCTION...]]...
set -uo pipefail
command -v xvfb-run >/dev/null && command -v openbox >/dev/null || {
  echo "xvfb-run and openbox are needed (scripts/setup installs them)"
  exit 77
}
export QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
  openbox >/dev/null 2>&1 & wm=$!
  # The window manager owns the screen before the first window is mapped.
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
  rc=0
  run() { echo "== ${1##*/} under Openbox"; "$@" || rc=1; }
  command=()
  for word in "$@"; do
    if [[ $word == -- ]]; then run "${command[@]}"; command=(); else command+=("$word"); fi
  done
  run "${command[@]}"
  kill $wm
  exit $rc' bash "$@"
