#!/usr/bin/env bash
# What the maintainer scripts ask of the running system. The service tool's package applies its
# udev rule at once: it reloads udev and replays the bridge's events when udev runs. The fan
# package handles the MQTT bridge's unit as debhelper's scripts do when a service manager runs:
# removal stops the bridge (the system's and every user's), an upgrade restarts it, and the
# manager reloads its units. Without udev or a manager they do nothing (and succeed).
# Runs them against udevadm, systemctl and deb-systemd-invoke that only record their calls (and
# a deb-systemd-helper that does nothing), in a mount namespace whose /run is its own (so needs
# root; skipped otherwise).
# Usage: maintainer_scripts_test.sh DEBIAN_DIR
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
mount -t tmpfs none /run || { echo "FAIL: no /run of its own"; exit 1; }
fake=$(mktemp -d)
trap "rm -rf $fake" EXIT
for tool in udevadm systemctl deb-systemd-invoke; do
    printf "#!/bin/sh\necho \"%s \$*\" >>%s/calls\n" "$tool" "$fake" >"$fake/$tool"
done
printf "#!/bin/sh\nexit 1\n" >"$fake/deb-systemd-helper"
chmod +x "$fake"/*

# PACKAGE SCRIPT "ARGUMENTS" RUNNING EXPECTED_CALLS, RUNNING being the folder under /run that
# says udev or a service manager runs (or none).
run() {
    rm -f "$fake/calls" && touch "$fake/calls"
    rm -rf /run/udev /run/systemd && { [ -z "$4" ] || mkdir -p "/run/$4"; }
    PATH=$fake:$PATH DPKG_MAINTSCRIPT_PACKAGE=$1 sh "$scripts/$1/$2" $3 ||
        { echo "FAIL: $1 $2 $3 exits with $?"; failures=$((failures + 1)); }
    if [ "$(cat "$fake/calls")" != "$5" ]; then
        echo "FAIL: $1 $2 $3 with /run/$4"
        diff <(echo "$5") "$fake/calls" | sed "s/^/  /"
        failures=$((failures + 1))
    fi
}
replay="udevadm control --reload-rules
udevadm trigger --subsystem-match=usb --attr-match=idVendor=10c4
udevadm trigger --subsystem-match=tty --property-match=ID_VENDOR_ID=10c4"
run kiv-tarvo postinst configure udev "$replay"
run kiv-tarvo postinst configure "" ""
run kiv-tarvo postinst abort-upgrade udev ""
run kiv-tarvo postrm remove udev "udevadm control --reload-rules"
run kiv-tarvo postrm remove "" ""
run kiv-tarvo postrm upgrade udev ""

reload="systemctl --system daemon-reload"
run talso-fan prerm remove systemd/system "deb-systemd-invoke stop talso-fan-mqtt.service
deb-systemd-invoke --user stop talso-fan-mqtt.service"
run talso-fan prerm remove "" ""
run talso-fan prerm "upgrade 1.0.0" systemd/system ""
run talso-fan postinst configure systemd/system "$reload"
run talso-fan postinst "configure 1.0.0" systemd/system "$reload
deb-systemd-invoke try-restart talso-fan-mqtt.service"
run talso-fan postinst "configure 1.0.0" "" ""
run talso-fan postrm remove systemd/system "$reload"
run talso-fan postrm remove "" ""
run talso-fan postrm purge systemd/system ""
[ "$failures" -eq 0 ] || exit 1
echo "the maintainer scripts reload udev and the service manager when they run"
' maintainer-scripts "$scripts"
