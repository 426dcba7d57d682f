#!/usr/bin/env bash
# quillet as a user runs it: under Xvfb with the openbox window manager, driven by xdotool.
#   desktop_test.sh QUILLET close-box|ctrl-x|menu-exit|no-driver|read-only|pty-file
# read-only: the settings folder cannot be written, yet every close ends the program and stderr
# says what was not kept; pty-file: a file stands where the pseudo-terminal's link should go,
# and stays as it was.
# Waits poll for windows and trace lines, so a loaded machine only makes the run longer.
set -uo pipefail

if [ -z "${QUILLET_DESKTOP:-}" ]; then
    for tool in xvfb-run openbox xdotool xprop dbus-run-session; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
    done
    export QUILLET_DESKTOP=1
    exec dbus-run-session -- xvfb-run -a -n $((200 + RANDOM % 600)) \
        -s "-screen 0 1280x1024x24" "$0" "$@"
fi

quillet=$(realpath "$1")
scenario=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/quillet-desktop.XXXXXX")
trace=$work/trace.txt
failures=0
wm=""
program=""

cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    chmod -R u+w "$work" 2>/dev/null
    if [ "$failures" -eq 0 ] && [ -z "${QUILLET_DESKTOP_KEEP:-}" ]; then
        rm -rf "$work"
    else
        echo "kept: $work"
    fi
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Polls COMMAND every 0.2 s until it succeeds, for at most SECONDS.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 5))
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -le 0 ] && return 1
        sleep 0.2
    done
}

traced() { grep -qx "$1" "$trace"; }
count() { grep -cx "$1" "$trace"; }
visible_window() { xdotool search --onlyvisible --name "$1" | tail -1; }
has_window() { [ -n "$(visible_window "$1")" ]; }
# The program's windows, bottom to top.
stacking() {
    xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | tr ' ' '\n' | grep '^0x' |
        while read -r id; do
            xprop -id "$id" _NET_WM_PID | grep -q "= $program\$" && printf '%d\n' "$id"
        done
}
# A picture of the screen when imagemagick is at hand (kept with a failed run).
shot() { command -v import >/dev/null && import -window root "$work/$1.png" 2>/dev/null; }
popups() { xdotool search --onlyvisible --pid "$program" 2>/dev/null | wc -l; }

export KIT_WINDOWS_ROOT=$work/windows
export KIT_VCL_TRACE=$trace
export KIT_HW_COM1=pty:$work/com1
export KIT_WINDOWS_COM1=$work/com1
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
if [ "$scenario" = no-driver ]; then export KIT_WINDOWS_VERSION=98; else unset KIT_WINDOWS_VERSION; fi
: >"$trace"

# A window manager that lost a race for the new display ends at once: start it again.
wm_running() { kill -0 "$wm" 2>/dev/null && xprop -root _NET_SUPPORTING_WM_CHECK; }
for attempt in 1 2 3; do
    openbox >>"$work/openbox.txt" 2>&1 &
    wm=$!
    wait_for 60 wm_running && sleep 1 && wm_running >/dev/null && break
    kill "$wm" 2>/dev/null
    wm=""
done
[ -n "$wm" ] || fail "openbox did not start"

registry=$work/windows/registry
hive=$registry/user.hive
settings='KIT REGISTRY HIVE 1
[Quillet\user]
"Speeker"=dword:00000001
"DataControl"=dword:00000001
"ModalShow"=dword:00000001'
launch=(./quillet)
if [ "$scenario" = read-only ]; then
    mkdir -p "$registry"
    printf '%s\n' "$settings" >"$hive"
    if [ "$(id -u)" -ne 0 ]; then
        chmod a-w "$registry" "$hive"
    else  # root writes anywhere: a read-only mount of the folder, seen by quillet alone
        readonly_mount="mount --bind '$registry' '$registry' && mount -o remount,bind,ro '$registry'"
        unshare -m sh -c "$readonly_mount && ! touch '$registry/probe'" 2>/dev/null || {
            echo "SKIP: no read-only mount here"
            exit 77
        }
        launch=(unshare -m sh -c "$readonly_mount && exec ./quillet")
    fi
fi
[ "$scenario" = pty-file ] && echo data >"$work/com1"

(cd "$(dirname "$quillet")" && exec "${launch[@]}") >"$work/quillet.txt" 2>&1 &
program=$!

wait_for 120 has_window '^  QUILLET$' || fail "the main window did not show"
main=$(visible_window '^  QUILLET$')

if [ "$scenario" = no-driver ]; then
    wait_for 120 has_window 'Установка драйвера' || fail "the driver window did not show"
    driver=$(visible_window 'Установка драйвера')
    wait_for 30 traced "activate Form5" || fail "the driver window is not active"
    top=$(stacking | tail -1)
    [ "$top" = "$driver" ] || fail "the driver window is not on top: $(stacking | tr '\n' ' ')"
    shot driver-window
    # Reachable: its close box ends the modal window, then the splash goes.
    xdotool windowactivate --sync "$driver" key --clearmodifiers alt+F4
    wait_for 60 traced "hide Form5" || fail "the driver window did not close"
fi

wait_for 120 traced "hide Form4" || fail "the splash did not close by itself"
activations=$(count "activate Form1")
expected=1
[ "$scenario" = no-driver ] && expected=2  # once more when the driver window's loop ends
[ "$activations" -eq "$expected" ] ||
    fail "the main window was activated $activations times, expected $expected"
shot after-splash
echo "form events until the splash closed: $(wc -l <"$trace")"

# The main window answers a click at once: its menu Файл opens.
before=$(popups)
xdotool mousemove --window "$main" 20 10 click 1
wait_for 30 test "$(popups)" -gt "$before" || fail "a click on the menu bar opened nothing"
xdotool key --clearmodifiers Escape

xdotool windowactivate --sync "$main" key --clearmodifiers F4  # sounds off, saved at close
if [ "$scenario" != no-driver ] && [ "$scenario" != pty-file ]; then
    # A register written through the menu's F12; the terminal opened on COM1 with Ins.
    xdotool key --clearmodifiers F12 Insert
    port=$(readlink -f "$work/com1")
    opened() { ls -l "/proc/$program/fd" 2>/dev/null | grep -q -- "-> $port\$"; }
    wait_for 60 opened || fail "the terminal did not open COM1 ($port)"
fi

shot before-close
case "$scenario" in
    ctrl-x | pty-file) xdotool windowactivate --sync "$main" key --clearmodifiers ctrl+x ;;
    menu-exit)  # Файл, then its last item Выход
        before=$(popups)
        xdotool windowactivate --sync "$main" mousemove --window "$main" 20 10 click 1
        wait_for 30 test "$(popups)" -gt "$before" || fail "the menu Файл did not open"
        xdotool key --clearmodifiers Up Return
        ;;
    *) xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4 ;;  # openbox's close
esac
for _ in $(seq 1 600); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$program" 2>/dev/null; then
    fail "quillet did not end"
    status=-1
else
    wait "$program"
    status=$?
fi
program=""
[ "$status" -eq 0 ] || fail "quillet ended with status $status"
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/quillet.txt"; then
    fail "a sanitizer report:"
    cat "$work/quillet.txt"
fi
if [ "$scenario" = read-only ]; then
    [ "$(cat "$hive")" = "$settings" ] || fail "the read-only settings changed: $(cat "$hive")"
    [ "$(grep -c "not saved: $hive: " "$work/quillet.txt")" -eq 1 ] ||
        fail "stderr did not say once which setting was not saved: $(cat "$work/quillet.txt")"
else
    grep -q '"Speeker"=dword:0*0$' "$hive" || fail "the settings were not written: $(cat "$hive")"
fi
if [ "$scenario" = pty-file ]; then
    [ "$(cat "$work/com1")" = data ] || fail "the file at the link's place changed"
    grep -q "link $work/com1 not made: it exists" "$work/quillet.txt" ||
        fail "stderr did not name the file in the link's way: $(cat "$work/quillet.txt")"
else
    [ ! -e "$work/com1" ] && [ ! -L "$work/com1" ] || fail "the pseudo-terminal link stayed"
fi
[ "$(count "activate Form1")" -eq "$expected" ] || fail "the main window was activated again"

[ "$failures" -eq 0 ] && echo "PASS $scenario"
exit $((failures > 0))
