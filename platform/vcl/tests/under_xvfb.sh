#!/usr/bin/env bash
# under_xvfb.sh PROGRAM [ARG...]  Runs a test program on its own Xvfb display and session bus
# with Qt's X11 platform, as a desktop runs it; skipped (77) where those are missing.
set -euo pipefail
if [ -z "${KIT_UNDER_XVFB:-}" ]; then
    for tool in xvfb-run dbus-run-session; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
    done
    export KIT_UNDER_XVFB=1
    exec dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
exec "$@"
