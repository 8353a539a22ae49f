#!/usr/bin/env bash
# Runs a test program on an X display of its own: run-on-xvfb.sh WIDTHxHEIGHT PROGRAM [ARGUMENT...]
# starts Xvfb with a screen of that size and runs the program with NERITH_TEST_X_DISPLAY and
# NERITH_TEST_X_SCREEN naming it. Exits 77 (the test is skipped) when Xvfb cannot start.
set -uo pipefail
screen="$1"
shift
source "$(dirname "$0")/../../support/xvfb.sh"
trap stop_xvfb EXIT
if ! start_xvfb "$screen"; then
  echo "skipped: no X display for the desktop window tests" >&2
  exit 77
fi
NERITH_TEST_X_DISPLAY="$DISPLAY" NERITH_TEST_X_SCREEN="$screen" SDL_AUDIODRIVER=dummy "$@"
