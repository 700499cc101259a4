#!/usr/bin/env bash
# Starts the design window under Xvfb with a real window manager (Openbox) on a 1366 x 768 screen
# and checks that it is maximised and covers the screen after its first preview. The offscreen
# platform cannot show this: there the window state is only recorded, never negotiated with a
# window manager. Exit code 77 (skipped) when Xvfb or Openbox is missing.
#   maximised-under-window-manager.sh SCREENSHOT-TOOL WORK-FOLDER
set -uo pipefail
tool=$1
work=$2
command -v xvfb-run >/dev/null && command -v openbox >/dev/null || {
  echo "xvfb-run and openbox are needed (scripts/setup installs them)"
  exit 77
}
mkdir -p "$work"
export QTWEBENGINE_DISABLE_SANDBOX=1
unset QT_QPA_PLATFORM
report=$(xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
  openbox >/dev/null 2>&1 & wm=$!
  # The window manager owns the screen before the window is mapped.
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
  "$0" "$1" 2>&1; rc=$?
  kill $wm
  exit $rc' "$tool" "$work/window.png")
status=$?
line=$(grep "^window:" <<<"$report")
echo "${line:-$report}"
[[ $status -eq 0 ]] || exit 1
[[ $line == "window: maximised, frame 1366x768+0+0, screen area 1366x768+0+0" ]]
