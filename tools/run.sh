#!/usr/bin/env bash
# The main job: starts the projector simulator on loopback and sends it a query through the
# link layer and the command library, showing the exchange as the message log writes it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
configure_and_build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -- lumora-projector-sim lumora-link-query

port=${LUMORA_SIM_PORT:-43680}
fifo=$(mktemp -u)
mkfifo "$fifo"
"$ROOT/build/simulator/lumora-projector-sim" --port0 "$port" --port1 0 --port2 0 <"$fifo" >"$fifo.out" &
sim=$!
exec 3>"$fifo"   # the simulator runs until this closes
trap 'exec 3>&-; wait $sim 2>/dev/null; rm -f "$fifo" "$fifo.out"' EXIT
for _ in $(seq 1 100); do grep -q '^ready' "$fifo.out" 2>/dev/null && break; sleep 0.05; done
echo "-- projector simulator:"
cat "$fifo.out"
echo "-- query:"
args=(--port "$port")
if [ "${1:-}" = "--serial" ]; then
  shift
  args=(--serial-device "$(awk '$1 == "serial" {print $2}' "$fifo.out")")
fi
"$ROOT/build/link/lumora-link-query" "${args[@]}" "$@"
