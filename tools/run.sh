#!/usr/bin/env bash
# The main job: Kinetra with its window, beside the projector simulator on loopback.
#   bash tools/run.sh [kinetra options]   the simulator in the background, then Kinetra (on a virtual
#                                         display under xvfb-run when there is no display); the
#                                         simulator stops when Kinetra ends
#   bash tools/run.sh --query [--serial]  the version query of the projector's main application through
#                                         the link layer, printed as the message log writes it
#   bash tools/run.sh --quillon           the simulator (its terminal protocol on 127.0.0.1 ports 5000,
#                                         3002 and 5001), then Quillon, the network terminal
#   bash tools/run.sh --tavrine           the simulator as a projector one release behind the demo
#                                         release (installer/examples/demo.lumoracinema), then
#                                         Tavrine with that release selected and the simulator's
#                                         address (and its serial end as COM1) set
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

mode=kinetra
if [ "${1:-}" = "--query" ]; then
  mode=query
  shift
elif [ "${1:-}" = "--quillon" ]; then
  mode=quillon
  shift
elif [ "${1:-}" = "--tavrine" ]; then
  mode=tavrine
  shift
fi
no_display=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then no_display=1; fi

packages=("${BUILD_PACKAGES[@]}")
if [ "$mode" != query ] && [ $no_display -eq 1 ]; then packages+=(xvfb xauth); fi
ensure_packages "${packages[@]}"
if [ "$mode" = kinetra ]; then
  configure_and_build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -- lumora-projector-sim kinetra
elif [ "$mode" = quillon ]; then
  configure_and_build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -- lumora-projector-sim quillon
elif [ "$mode" = tavrine ]; then
  configure_and_build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -- lumora-projector-sim tavrine
else
  configure_and_build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -- lumora-projector-sim lumora-link-query
fi

# The projector's three TCP ports from here on (External, OEM, Server), and its serial end.
port=${LUMORA_SIM_PORT:-43680}
# Tavrine dials the projector's own ports, 43680 (External) and 43681 (OEM).
if [ "$mode" = tavrine ]; then port=43680; fi
fifo=$(mktemp -u)
mkfifo "$fifo"
sim_args=(--port0 "$port" --port1 $((port + 1)) --port2 $((port + 2)))
# Quillon's terminal protocol on the ports its port box offers: 5000, 3002 and 5001.
if [ "$mode" = quillon ]; then sim_args+=(--terminal); fi
# The demo release beside the images the simulator writes for it.
demo_release="$ROOT/build/demo-tavrine/demo.lumoracinema"
if [ "$mode" = tavrine ]; then
  mkdir -p "$ROOT/build/demo-tavrine"
  cp "$ROOT/installer/examples/demo.lumoracinema" "$demo_release"
  sim_args+=(--installer-demo "$ROOT/build/demo-tavrine")
fi
"$ROOT/build/simulator/lumora-projector-sim" "${sim_args[@]}" <"$fifo" >"$fifo.out" &
sim=$!
exec 3>"$fifo"   # the simulator runs until this closes
trap 'exec 3>&-; wait $sim 2>/dev/null; rm -f "$fifo" "$fifo.out"' EXIT
for _ in $(seq 1 100); do grep -q '^ready' "$fifo.out" 2>/dev/null && break; sleep 0.05; done
if ! grep -q '^ready' "$fifo.out" 2>/dev/null; then
  echo "The projector simulator did not start:" >&2
  cat "$fifo.out" >&2
  exit 1
fi
echo "-- projector simulator:"
cat "$fifo.out"

# Runs a program with its window (on a virtual display under xvfb when there is none) and ends
# the script with its status.
run_with_window() {
  local name=$1
  shift
  local status=0
  if [ $no_display -eq 1 ]; then
    echo "   no display: $name runs on a virtual one (xvfb); Ctrl+C ends it"
    xvfb-run -a "$@" || status=$?
  else
    "$@" || status=$?
  fi
  exit $status
}

if [ "$mode" = query ]; then
  echo "-- query:"
  args=(--port "$port")
  if [ "${1:-}" = "--serial" ]; then
    shift
    args=(--serial-device "$(awk '$1 == "serial" {print $2}' "$fifo.out")")
  fi
  "$ROOT/build/link/lumora-link-query" "${args[@]}" "$@"
  exit $?
fi

if [ "$mode" = quillon ]; then
  # Quillon's demo settings: the bar starts at the simulator's address (127.0.0.1, as the DWORD
  # of its bytes in order); quillon.log goes to the demo's own folder.
  export LUMORA_SETTINGS_DIR="$ROOT/build/demo-settings"
  settings="$LUMORA_SETTINGS_DIR/quillon.settings"
  mkdir -p "$LUMORA_SETTINGS_DIR" "$ROOT/build/demo-quillon"
  if [ ! -f "$settings" ]; then
    printf '%s\n' 'lumora-settings 1' 'key "SOFTWARE\Ostrelle\Quillon\IPAddress"' 'dword "LastIPAddr" 16777343' >"$settings"
  elif grep -q '^dword "LastIPAddr" ' "$settings"; then
    sed -i 's/^dword "LastIPAddr" .*/dword "LastIPAddr" 16777343/' "$settings"
  else
    printf '%s\n' 'key "SOFTWARE\Ostrelle\Quillon\IPAddress"' 'dword "LastIPAddr" 16777343' >>"$settings"
  fi
  echo "-- Quillon (the terminal protocol answers on 127.0.0.1 ports 5000, 3002 and 5001; quillon.log in build/demo-quillon)"
  cd "$ROOT/build/demo-quillon"
  status=0
  if [ $no_display -eq 1 ]; then
    echo "   no display: Quillon runs on a virtual one (xvfb); Ctrl+C ends it"
    xvfb-run -a "$ROOT/build/terminal/quillon" "$@" || status=$?
  else
    "$ROOT/build/terminal/quillon" "$@" || status=$?
  fi
  exit $status
fi

if [ "$mode" = tavrine ]; then
  # Tavrine's demo settings: the simulator's address (127.0.0.1 as its DWORD), the demo release
  # remembered, the projector search on loopback only, COM1 the simulator's serial end.
  export LUMORA_SETTINGS_DIR="$ROOT/build/demo-settings"
  mkdir -p "$LUMORA_SETTINGS_DIR"
  serial_end=$(awk '$1 == "serial" {print $2}' "$fifo.out")
  {
    printf '%s\n' 'lumora-settings 1' \
      'key "SOFTWARE\Zentarix\Tavrine\Connection"' 'dword "IpAddress" 2130706433' \
      'key "SOFTWARE\Zentarix\Tavrine\Discovery"' 'string "BroadcastAddress" "127.255.255.255"' \
      'key "SOFTWARE\Zentarix\Tavrine\ReleaseFileName"'
    printf 'string "Previous" "%s"\n' "$demo_release"
    if [ -n "$serial_end" ]; then
      printf '%s\n' 'key "SOFTWARE\Zentarix\Tavrine\SerialPorts"'
      printf 'string "COM1" "%s"\n' "$serial_end"
    fi
  } >"$LUMORA_SETTINGS_DIR/tavrine.settings"
  echo "-- Tavrine (the projector answers on 127.0.0.1 ports 43680 and 43681, and on COM1; the demo release"
  echo "   is selected: \"** Start Auto-Install **\" brings the projector from 8.1.50 to 8.2.10)"
  cd "$ROOT/build/demo-tavrine"
  run_with_window Tavrine "$ROOT/build/installer/tavrine" "$@"
fi

# Kinetra's settings for the demo: its own folder, where the projector search broadcasts on
# loopback only and the Connection page starts at the simulator's address.
export LUMORA_SETTINGS_DIR="$ROOT/build/demo-settings"
settings="$LUMORA_SETTINGS_DIR/kinetra.settings"
if ! grep -qx 'string "BroadcastAddress" "127.255.255.255"' "$settings" 2>/dev/null; then
  mkdir -p "$LUMORA_SETTINGS_DIR"
  printf '%s\n' 'lumora-settings 1' \
    'key "SOFTWARE\Zentarix\Kinetra\Discovery"' 'string "BroadcastAddress" "127.255.255.255"' \
    'key "SOFTWARE\Zentarix\Kinetra\ProjComm"' 'dword "IpAddress" 2130706433' >"$settings"
fi

echo "-- Kinetra (the projector answers on 127.0.0.1 ports $port to $((port + 2)), and to the projector search)"
# The Server page's browser engine cannot run its sandbox as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
status=0
if [ $no_display -eq 1 ]; then
  echo "   no display: Kinetra runs on a virtual one (xvfb); Ctrl+C ends it"
  xvfb-run -a "$ROOT/build/console/kinetra" "$@" || status=$?
else
  "$ROOT/build/console/kinetra" "$@" || status=$?
fi
exit $status
