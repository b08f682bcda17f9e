#!/usr/bin/env bash
# Installs the build under a prefix of its own and checks the result as the desktop, man and
# the shell see it: everything inside the prefix, entries, icons, metainfo and manual pages
# valid and pointing at what was installed, every manual agreeing with its program's --help.
# Usage: install_test.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

prefix=/opt/talso-kiv
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log"; exit 1; }
outside=$(cd "$stage" && find . -mindepth 1 \( -type f -o -type l \) | grep -v "^\.$prefix/")
[[ -z $outside ]] || fail "installed outside the prefix: $outside"
root=$stage$prefix
export KIV_TARVO_BRIDGE=sim

companions=(talso_fan_cli fan_simulator kiv_tarvo_cli board_simulator)
[[ -e $root/bin/talso_fan_mqtt ]] && companions+=(talso_fan_mqtt)
for program in Talso_Fan Kiv_Tarvo_SW "${companions[@]}"; do
    [[ -x $root/bin/$program ]] || fail "no program $program"
    [[ -f $root/share/man/man1/$program.1.gz ]] || fail "no manual page for $program"
    found=$(man -M "$root/share/man" -w "$program" 2>/dev/null)
    [[ $found == "$root/share/man/man1/$program.1.gz" ]] || fail "man does not find $program: $found"
    warnings=$(MANWIDTH=80 man --warnings -M "$root/share/man" "$program" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "manual page of $program: $warnings"
done

# A companion's manual holds every option its --help lists.
for program in "${companions[@]}"; do
    help=$("$root/bin/$program" --help) || fail "$program --help"
    manual=$(MANWIDTH=200 man -M "$root/share/man" "$program" 2>/dev/null | col -b)
    for option in $(grep -oE '^ +(-[a-z], )?--[a-z-]+' <<<"$help" | grep -oE -- '--[a-z-]+'); do
        grep -qe "$option" <<<"$manual" || fail "manual page of $program lacks $option"
    done
    usage=$(grep -m1 '^Usage:' <<<"$help" | sed 's/^Usage: *//; s|^[^ ]*/||')
    grep -qF -- "$usage" <<<"$manual" || fail "manual page of $program lacks its usage '$usage'"
done

for entry in "$root"/share/applications/*.desktop; do
    desktop-file-validate "$entry" || fail "desktop entry $entry"
    id=$(basename "$entry" .desktop)
    program=$(sed -n 's/^Exec=//p' "$entry")
    [[ -x $root/bin/$program ]] || fail "$id starts $program, which is not installed"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [[ -f $root/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no scalable icon $icon"
    for size in 16 24 32 48 64 128 256; do
        png=$root/share/icons/hicolor/${size}x$size/apps/$icon.png
        file -b "$png" | grep -q "PNG image data, $size x $size" || fail "icon $png is not $size px"
    done
    metainfo=$root/share/metainfo/$id.metainfo.xml
    appstreamcli validate --no-net --no-color "$metainfo" >"$work/appstream.log" 2>&1 ||
        fail "metainfo $metainfo: $(cat "$work/appstream.log")"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "metainfo of $id does not launch its entry"
done
[[ $(ls "$root"/share/applications/*.desktop | wc -l) -eq 2 ]] || fail "not two desktop entries"

for document in Tarvo_Help.pdf Tarvo_Help.docx Tarvo_Help.mht Tarvo_Help.html; do
    [[ -s $root/share/kiv-tarvo/Help/$document ]] || fail "no help document $document"
done
grep -q 'ATTR{idVendor}=="10c4"' "$root/lib/udev/rules.d/70-kiv-tarvo.rules" || fail "no udev rule"
for completion in talso_fan_cli kiv_tarvo_cli; do
    bash -n "$root/share/bash-completion/completions/$completion" || fail "completion $completion"
done

[[ $failures -eq 0 ]] || { echo "$failures problem(s) with the installed files"; exit 1; }
echo "installed under $prefix as expected"
