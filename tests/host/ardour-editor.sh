#!/usr/bin/env bash
# The plug-in's own editor in the real host's window, run under xvfb-run: the headless host
# makes a session with the plug-in on a track, the host with its windows opens it with the
# plug-in's window shown, xdotool clicks editor controls whose parameters the host hides from
# its own controls (Next Pattern, Previous Pattern, Paste, the Attack Notes Menu in sync mode),
# the host saves, and the headless host reads what reached the processor from the stored state.
# An attempt that ends without a verdict (the host fell over or never showed the window) is
# tried once more.
set -uo pipefail
bundle=$(realpath "$1")
work=$2
for tool in /usr/bin/ardour /usr/bin/ardour7-lua /usr/lib/ardour7/ardour-vst3-scanner \
            /usr/bin/xdotool /usr/bin/xwininfo; do
    [ -x "$tool" ] || { echo "ardour-editor: $tool missing (tools/setup-debian.sh installs it)" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "ardour-editor: run under xvfb-run" >&2; exit 1; }

source "$(dirname "$(realpath "$0")")/ardour-common.sh"
session="$KLARVINE_SESSION_DIR/klarvine.ardour"

# The host starts its dummy engine without asking, and the session opens with the plug-in's
# window showing the plug-in's own editor.
configure() {
    local route processor
    route=$(sed -n 's/.*<Route [^>]* id="\([0-9]*\)" name="Gate".*/\1/p' "$session" | head -1)
    processor=$(sed -n '/<Route [^>]*name="Gate"/,$p' "$session" |
        sed -n 's/.*<Processor id="\([0-9]*\)" name="Klarvine 2 DEMO".*/\1/p' | head -1)
    [ -n "$route" ] && [ -n "$processor" ] || { echo "ardour-editor: no plug-in in the session" >&2; return 1; }
    touch "$work/config/ardour7/.a7" # not the first start: no welcome
    cat >"$work/config/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Sine Wave" input-device="" output-device="" sample-rate="48000" buffer-size="256" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF
    # The session's own window state: the plug-in's window open, with its editor.
    local shown="<Window name=\"P-$route-$processor\" visible=\"1\" x-off=\"0\" y-off=\"0\" x-size=\"-1\" y-size=\"-1\" custom-ui=\"1\"/>"
    sed -i "s|^</Session>|  <Extra><UI>$shown</UI></Extra>\n</Session>|" "$session"
    grep -q "P-$route-$processor" "$session"
}

# The editor's top-left corner on the screen, once the host shows it: "x y".
editorOrigin() {
    local at
    for _ in $(seq 1 120); do
        kill -0 "$host" 2>/dev/null || return 1
        at=$(xwininfo -root -tree 2>/dev/null | awk '/ 810x480\+/ { print $NF; exit }')
        if [ -n "$at" ]; then
            sleep 1 # drawn and taking input
            echo "$at" | tr '+' ' '
            return 0
        fi
        sleep 0.5
    done
    return 1
}

# click <x> <y>: in the editor, then time for the press to stand and the processor to act.
click() {
    xdotool mousemove $((ox + $1)) $((oy + $2)) sleep 0.05 click 1
    sleep 0.4
}

# ui: 0 saved, 1 no verdict.
ui() {
    /usr/bin/ardour -n -a "$session" >"$work/ardour.log" 2>&1 &
    host=$!
    local origin saved
    if ! origin=$(editorOrigin); then
        echo "ardour-editor: the host showed no editor" >&2
        kill "$host" 2>/dev/null
        wait "$host" 2>/dev/null
        return 1
    fi
    read -r ox oy <<<"$origin"
    # Places in the editor, from its layout.
    click 780 453 # Next Pattern
    click 780 453
    click 750 453 # Previous Pattern
    click 555 48  # Sync Attack: the attack time becomes a note menu and a slider
    sleep 0.5
    click 525 75  # the Attack Notes Menu opens its list under itself
    click 525 90  # its first entry
    click 760 15  # Paste: A onto B, B selected
    sleep 0.5
    saved=$(stat -c %Y "$session")
    local main
    main=$(xdotool search --name "klarvine - Ardour" | head -1)
    xdotool key --window "$main" ctrl+s
    for _ in $(seq 1 40); do
        [ "$(stat -c %Y "$session")" != "$saved" ] && break
        sleep 0.25
    done
    sleep 0.5
    xdotool key --window "$main" ctrl+q
    for _ in $(seq 1 40); do
        kill -0 "$host" 2>/dev/null || break
        sleep 0.25
    done
    kill "$host" 2>/dev/null
    wait "$host" 2>/dev/null
    [ "$(stat -c %Y "$session")" != "$saved" ] || { echo "ardour-editor: the host did not save" >&2; return 1; }
}

attempt() {
    setup || return 2
    lua editor
    local status=$?
    [ $status -eq 0 ] || return $status
    configure || return 2
    ui || return 1
    lua editor-check
}

retried ardour-editor attempt
