#!/usr/bin/env bash
# namespaces.sh PROGRAM [ARG...]
# Builds the fan app's world out of network namespaces of its own and runs PROGRAM in the
# app's one, with no address overrides, so the app uses its real addresses:
#   app   192.168.4.2 towards the fan's access point, 192.168.50.10 on the home network
#         (the default route, so 255.255.255.255 goes there)
#   ap    the access-point fan at 192.168.4.1, and a stranger at 192.168.4.77
#   home  fans at 192.168.50.21-24, and a stranger at 192.168.50.99
# The three are joined by veth pairs that never leave them; the namespace this script runs in
# gets no interface and no route. All of it is removed when the script ends, however it ends.
set -euo pipefail

skip=77
if [ "$(id -u)" -ne 0 ]; then
  echo "fan e2e: SKIPPED: creating network namespaces and veth pairs needs root"
  exit $skip
fi
if ! command -v ip >/dev/null; then
  echo "fan e2e: SKIPPED: the ip command (iproute2) is not installed"
  exit $skip
fi
if [ $# -eq 0 ]; then
  echo "usage: namespaces.sh PROGRAM [ARG...]" >&2
  exit 2
fi

# Namespaces of earlier runs that were killed outright (no trap runs on SIGKILL) go first.
for stale in $(ip netns list 2>/dev/null | grep -o '^tfe2e[0-9]*-[a-z]*' || true); do
  owner=${stale#tfe2e}
  owner=${owner%%-*}
  kill -0 "$owner" 2>/dev/null || ip netns delete "$stale" 2>/dev/null || true
done

run="tfe2e$$"
app="$run-app"
ap="$run-ap"
home="$run-home"

cleanup() {
  for ns in "$app" "$ap" "$home"; do
    ip netns delete "$ns" 2>/dev/null || true
  done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for ns in "$app" "$ap" "$home"; do
  if ! ip netns add "$ns" 2>/dev/null; then
    echo "fan e2e: SKIPPED: cannot create network namespace $ns (no CAP_SYS_ADMIN here?)"
    exit $skip
  fi
  ip -n "$ns" link set lo up
done

# Each pair is created inside a namespace of ours with its peer sent straight into another.
ip -n "$app" link add ap0 type veth peer name wlan0 netns "$ap"
ip -n "$app" link add home0 type veth peer name eth0 netns "$home"

ip -n "$app" addr add 192.168.4.2/24 dev ap0
ip -n "$app" addr add 192.168.50.10/24 dev home0
ip -n "$ap" addr add 192.168.4.1/24 dev wlan0
ip -n "$ap" addr add 192.168.4.77/24 dev wlan0
for host in 21 22 23 24 99; do
  ip -n "$home" addr add "192.168.50.$host/24" dev eth0
done
for link in "$app ap0" "$app home0" "$ap wlan0" "$home eth0"; do
  read -r ns dev <<<"$link"
  ip -n "$ns" link set "$dev" up
done
ip -n "$app" route add default dev home0

# The fans speak IPv4 only; keep the links free of IPv6 chatter.
for ns in "$app" "$ap" "$home"; do
  ip netns exec "$ns" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 || true
done

status=0
ip netns exec "$app" env -u TALSO_FAN_AP_HOST -u TALSO_FAN_BROADCAST_HOST -u TALSO_FAN_PORT \
  TALSO_E2E_NS_APP="$app" TALSO_E2E_NS_AP="$ap" TALSO_E2E_NS_HOME="$home" "$@" || status=$?
exit $status
