#!/usr/bin/env bash
# The README's pictures, taken from the real windows on a virtual display (Xvfb) against the
# projector simulator on loopback, so that they show what the programs show today:
#   bash tools/screenshots.sh    ->  docs/screenshots/{kinetra,tavrine,quillon}.png
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth
configure_and_build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -- lumora-screenshots lumora-screenshot-tavrine
mkdir -p "$ROOT/docs/screenshots"
# The browser engine's sandbox cannot run as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
xvfb-run -a -s "-screen 0 1280x1024x24" "$ROOT/build/tools/screenshots/lumora-screenshots" "$ROOT/docs/screenshots"
xvfb-run -a -s "-screen 0 1280x1024x24" "$ROOT/build/tools/screenshots/lumora-screenshot-tavrine" "$ROOT/docs/screenshots"
