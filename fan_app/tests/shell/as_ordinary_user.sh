#!/bin/sh
# Runs a test as an ordinary user, who cannot read a file without read permission. Root reads
# anything, so under root the test runs as nobody in a folder of its own; exit 77 (skipped)
# when that is not possible.
set -u
if [ "$(id -u)" != 0 ]; then
    exec "$@"
fi
if ! command -v setpriv >/dev/null 2>&1 || ! id nobody >/dev/null 2>&1; then
    echo "skipped: running as root without setpriv or the user nobody, and root reads any file" >&2
    exit 77
fi
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
chown nobody "$folder"
if ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$1"; then
    echo "skipped: nobody cannot run $1 (a folder on its path is closed to other users)" >&2
    exit 77
fi
env TMPDIR="$folder" HOME="$folder" XDG_RUNTIME_DIR="$folder" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
