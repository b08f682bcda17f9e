#!/usr/bin/env bash
# The service tool's package applies its udev rule at once: its maintainer scripts reload udev
# and replay the bridge's events when udev runs, and do nothing (and succeed) when it does not.
# Runs them against a udevadm that only records its calls, in a mount namespace whose /run is
# its own (so needs root; skipped otherwise).
# Usage: maintainer_scripts_test.sh SCRIPTS_DIR
set -uo pipefail
scripts=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: a mount namespace of its own needs root"
    exit 77
fi
exec unshare --mount -- bash -c '
scripts=$1
set -uo pipefail
failures=0
mount -t tmpfs none /run
fake=$(mktemp -d)
trap "rm -rf $fake" EXIT
printf "#!/bin/sh\necho \"\$*\" >>%s/calls\n" "$fake" >"$fake/udevadm"
chmod +x "$fake/udevadm"

# SCRIPT ARGUMENT UDEV_RUNNING EXPECTED_CALLS
run() {
    rm -f "$fake/calls" && touch "$fake/calls"
    rm -rf /run/udev && { [ "$3" = yes ] && mkdir /run/udev; }
    PATH=$fake:$PATH sh "$scripts/$1" "$2" || { echo "FAIL: $1 $2 exits with $?"; failures=$((failures + 1)); }
    if [ "$(cat "$fake/calls")" != "$4" ]; then
        echo "FAIL: $1 $2 with udev running: $3"
        diff <(echo "$4") "$fake/calls" | sed "s/^/  /"
        failures=$((failures + 1))
    fi
}
replay="control --reload-rules
trigger --subsystem-match=usb --attr-match=idVendor=10c4
trigger --subsystem-match=tty --property-match=ID_VENDOR_ID=10c4"
run postinst configure yes "$replay"
run postinst configure no ""
run postinst abort-upgrade yes ""
run postrm remove yes "control --reload-rules"
run postrm remove no ""
run postrm upgrade yes ""
[ "$failures" -eq 0 ] || exit 1
echo "the maintainer scripts reload udev when it runs"
' maintainer-scripts "$scripts"
