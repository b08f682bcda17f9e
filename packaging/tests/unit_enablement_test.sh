#!/usr/bin/env bash
# The fan package leaves its MQTT bridge disabled, but an administrator who enables it (the
# system's unit with systemctl enable, the users' with systemctl --global enable) keeps that
# choice through a removal and a reinstall, and a purge takes the links away with the package.
# Plays dpkg's part with the real deb-systemd-helper and systemctl on a root folder of the
# test's own (DPKG_ROOT), where the maintainer scripts leave the running system alone.
# Usage: unit_enablement_test.sh DEBIAN_DIR UNIT_FILE
set -uo pipefail
scripts=$(realpath "$1")/talso-fan
unit=$(realpath "$2")
for tool in deb-systemd-helper systemctl; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export DPKG_ROOT=$root DPKG_MAINTSCRIPT_PACKAGE=talso-fan
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
maintainer() { sh "$scripts/$1" "${@:2}" || fail "$* exits with $?"; }
unpack() {
    for manager in system user; do
        install -D -m 644 "$unit" "$root/usr/lib/systemd/$manager/talso-fan-mqtt.service"
    done
}
unpacked_files_go() { rm -f "$root"/usr/lib/systemd/{system,user}/talso-fan-mqtt.service; }
links=("$root/etc/systemd/system/default.target.wants/talso-fan-mqtt.service"
       "$root/etc/systemd/user/default.target.wants/talso-fan-mqtt.service")
expect_links() {
    for link in "${links[@]}"; do
        if [ "$1" = present ]; then
            [ -L "$link" ] || fail "$2: no link ${link#"$root"}"
        else
            [ -L "$link" ] && fail "$2: the link ${link#"$root"} is left"
        fi
    done
}

unpack
maintainer postinst configure
expect_links absent "a fresh install enables the bridge"
systemctl --root="$root" enable talso-fan-mqtt.service >/dev/null 2>&1 || fail "systemctl enable"
systemctl --root="$root" --global enable talso-fan-mqtt.service >/dev/null 2>&1 ||
    fail "systemctl --global enable"
expect_links present "after enabling"

maintainer prerm upgrade 1.0.0
maintainer postinst configure 1.0.0
expect_links present "an upgrade"

maintainer prerm remove
unpacked_files_go
maintainer postrm remove
expect_links present "a removal without purge"
unpack
maintainer postinst configure 1.0.0
expect_links present "a reinstall after removal"

maintainer prerm remove
unpacked_files_go
maintainer postrm remove
maintainer postrm purge
expect_links absent "a purge"
left=$(cd "$root" && find . \( -type f -o -type l \) -path '*systemd*')
[ -z "$left" ] || fail "a purge leaves $left"

[ "$failures" -eq 0 ] || exit 1
echo "an enabled bridge stays enabled until the package is purged, and leaves no link then"
