#!/usr/bin/env bash
# Writes the same image with Debian's stm32flash and with the service tool (kiv_tarvo_cli
# through KIV_TARVO_BRIDGE=tty:PATH), each to a fresh `board_simulator --pty --timed`, both
# verifying; prints both wall times, the ratio, and the time the tool spent between its first
# progress line and "Verify OK" (write and read-back only).
#   bench/stm32flash_side_by_side.sh BUILD_DIR [SIZE_KB...]   (default sizes: 32 128)
set -euo pipefail
build=${1:?usage: stm32flash_side_by_side.sh BUILD_DIR [SIZE_KB...]}
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(32 128)
bin=$build/bin
for tool in stm32flash objcopy; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Starts a timed board in the background; sets board_pid and board_pty.
start_board() {
  "$bin/board_simulator" --pty --timed --flash-out "$1" > "$work/pty" &
  board_pid=$!
  for _ in $(seq 50); do [ -s "$work/pty" ] && break; sleep 0.1; done
  board_pty=$(cat "$work/pty")
}
stop_board() {
  kill "$board_pid"
  wait "$board_pid" || true
}
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

for kb in "${sizes[@]}"; do
  image=$work/image$kb
  head -c $((kb * 1024)) /dev/urandom > "$image.bin"
  objcopy -I binary -O ihex --change-addresses 0x08000000 "$image.bin" "$image.hex"

  start_board "$work/flash_stm32flash.bin"
  t0=$(now)
  stm32flash -m 8n1 -b 38400 -w "$image.hex" -v "$board_pty" > "$work/stm32flash.log" 2>&1
  t1=$(now)
  stop_board
  cmp -n $((kb * 1024)) "$work/flash_stm32flash.bin" "$image.bin"

  start_board "$work/flash_tool.bin"
  t2=$(now)
  KIV_TARVO_BRIDGE=tty:$board_pty "$bin/kiv_tarvo_cli" flash "$image.hex" 2>&1 |
    while IFS= read -r line; do echo "$(now) $line"; done > "$work/tool.log"
  t3=$(now)
  stop_board
  cmp -n $((kb * 1024)) "$work/flash_tool.bin" "$image.bin"
  grep -q "Verify OK" "$work/tool.log"
  first=$(grep -m1 "Progress: 0 %" "$work/tool.log" | cut -d' ' -f1)
  verified=$(grep -m1 "Verify OK" "$work/tool.log" | cut -d' ' -f1)

  stm=$(elapsed "$t0" "$t1")
  ours=$(elapsed "$t2" "$t3")
  printf '%4s KB: stm32flash %6.2f s, tool %6.2f s (write and verify %6.2f s), tool/stm32flash %.3f\n' \
    "$kb" "$stm" "$ours" "$(elapsed "$first" "$verified")" "$(ratio "$ours" "$stm")"
done
