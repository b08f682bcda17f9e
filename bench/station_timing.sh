#!/usr/bin/env bash
# The production station's figures, each board a fresh `board_simulator --pty --timed`:
#  1. one `kiv_tarvo_cli --all` flashing eight boards with a 64 KB image, against the same
#     run on one board alone (the ratio of the two wall times);
#  2. a 128 KB write and verify by the tool at --baud 115200, at 38400, and by Debian's
#     `stm32flash -b 115200` on the same kind of board.
# Every board's flash is compared with the image afterwards.
#   bench/station_timing.sh BUILD_DIR [BOARDS] [STATION_KB] [RATE_KB]   (8 64 128)
set -euo pipefail
build=${1:?usage: station_timing.sh BUILD_DIR [BOARDS] [STATION_KB] [RATE_KB]}
boards=${2:-8}
station_kb=${3:-64}
rate_kb=${4:-128}
bin=$build/bin
for tool in stm32flash objcopy; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2> /dev/null || true; rm -rf "$work"' EXIT

# Starts timed board NAME in the background; its pty path lands in $work/NAME.pty.
start_board() {
  "$bin/board_simulator" --pty --timed --flash-out "$work/$1.flash" > "$work/$1.pty" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/$1.pty" ] && break; sleep 0.05; done
}
stop_boards() {
  kill "${pids[@]}"
  wait "${pids[@]}" || true
  pids=()
}
check_flash() { cmp -n "$2" "$work/$1.flash" "$3"; }
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
image() {
  head -c $(($1 * 1024)) /dev/urandom > "$work/image$1.bin"
  objcopy -I binary -O ihex --change-addresses 0x08000000 "$work/image$1.bin" "$work/image$1.hex"
}
# The station on boards FIRST..LAST: prints its wall time.
station() {
  local selectors=() name
  for ((i = $1; i <= $2; i++)); do
    start_board "s$i"
    selectors+=("tty:$(cat "$work/s$i.pty")")
  done
  local bridges
  bridges=$(IFS=,; echo "${selectors[*]}")
  local t0 t1
  t0=$(now)
  KIV_TARVO_BRIDGE=$bridges "$bin/kiv_tarvo_cli" --all --quiet --baud 115200 \
    --report "$work/station.jsonl" flash "$work/image$station_kb.hex" > "$work/station.log"
  t1=$(now)
  stop_boards
  for ((i = $1; i <= $2; i++)); do
    check_flash "s$i" $((station_kb * 1024)) "$work/image$station_kb.bin"
  done
  elapsed "$t0" "$t1"
}

image "$station_kb"
alone=$(station 1 1)
all=$(station 2 $((boards + 1)))
printf 'station, %s KB at 115200: one board %s s, %s boards at once %s s, ratio %s\n' \
  "$station_kb" "$alone" "$boards" "$all" "$(ratio "$all" "$alone")"

image "$rate_kb"
hex=$work/image$rate_kb.hex
bytes=$((rate_kb * 1024))
declare -A took
for rate in 38400 115200; do
  start_board "r$rate"
  t0=$(now)
  KIV_TARVO_BRIDGE=tty:$(cat "$work/r$rate.pty") "$bin/kiv_tarvo_cli" --quiet --baud "$rate" \
    flash "$hex" > "$work/r$rate.log"
  t1=$(now)
  stop_boards
  check_flash "r$rate" "$bytes" "$work/image$rate_kb.bin"
  took[$rate]=$(elapsed "$t0" "$t1")
done
start_board stm32flash
t0=$(now)
stm32flash -m 8n1 -b 115200 -w "$hex" -v "$(cat "$work/stm32flash.pty")" > "$work/stm32flash.log" 2>&1
t1=$(now)
stop_boards
check_flash stm32flash "$bytes" "$work/image$rate_kb.bin"
stm=$(elapsed "$t0" "$t1")
printf '%s KB write and verify: tool at 38400 %s s, at 115200 %s s (%s x faster); stm32flash -b 115200 %s s (tool/stm32flash %s)\n' \
  "$rate_kb" "${took[38400]}" "${took[115200]}" "$(ratio "${took[38400]}" "${took[115200]}")" \
  "$stm" "$(ratio "${took[115200]}" "$stm")"
