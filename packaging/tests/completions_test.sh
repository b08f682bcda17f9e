#!/usr/bin/env bash
# Completes the companions' command lines as bash does and holds the offers to what each
# program's --help lists, so that neither changes without the other.
# Usage: completions_test.sh BIN_DIR COMPLETIONS_DIR
set -uo pipefail
bin=$(realpath "$1")
completions=$(realpath "$2")
source /usr/share/bash-completion/bash_completion
export KIV_TARVO_BRIDGE=sim
failures=0

# The lines of a section of the --help text ("Commands:", "Options:"), up to the blank line.
section() { awk -v head="$1:" '$0 == head { on = 1; next } on && /^$/ { exit } on'; }
# The words before the description, e.g. "set power on|off".
synopses() { section "$1" | sed -E 's/^ +//; s/  .*//'; }
# "Parameters: a b c" on one line.
listed() { sed -n "s/^$1: *//p" | tr ' ' '\n'; }

# What bash offers, one per line and sorted, for a command line whose last word is completed.
offers() {
    local line=$1 function
    function=$(complete -p "${line%% *}" | sed -E 's/.*-F ([^ ]+).*/\1/')
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort -u
}

expect() {
    local line=$1 expected actual
    expected=$(sed '/^$/d' | sort -u)
    actual=$(offers "$line")
    if [[ $actual != "$expected" ]]; then
        echo "FAIL: '$line'"
        diff <(echo "$expected") <(echo "$actual") | sed 's/^/  /'
        failures=$((failures + 1))
    fi
}

# What --help says may follow COMMAND [WORD]: literal words (a|b) or what a placeholder stands for.
following() {
    local help=$1 command=$2 word=${3:-}
    synopses Commands <<<"$help" | while read -r first second third _; do
        [[ $first == "$command" ]] || continue
        local next=$second
        if [[ -n $word ]]; then
            [[ $second == "$word" ]] || continue
            next=$third
        fi
        case $next in
            "") ;;
            PARAM...) listed Parameters <<<"$help" ;;
            PARAM) listed Writable <<<"$help" ;;
            FILE.*) echo "firmware.${next#FILE.}" && echo folder ;;
            [a-z]*) tr '|' '\n' <<<"$next" ;;
        esac
    done
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/folder"
touch "$work/firmware.hex" "$work/firmware.cnf" "$work/notes.txt"
cd "$work" || exit 1

for program in talso_fan_cli kiv_tarvo_cli; do
    source "$completions/$program"
    help=$("$bin/$program" --help) || { echo "FAIL: $program --help"; exit 1; }
    commands=$(synopses Commands <<<"$help" | awk '{ print $1 }')
    [[ -n $commands ]] || { echo "FAIL: no commands in $program --help"; exit 1; }

    expect "$program -" < <(synopses Options <<<"$help" | tr ',' '\n' | awk '$1 ~ /^-/ { print $1 }')
    expect "$program " <<<"$commands"
    for command in $(sort -u <<<"$commands"); do
        expect "$program $command " < <(following "$help" "$command")
        literal=$(synopses Commands <<<"$help" | awk -v c="$command" '$1 == c && $2 ~ /^[a-z]/ { print $2 }')
        for word in $(tr '|' '\n' <<<"$literal" | sort -u); do
            expect "$program $command $word " < <(following "$help" "$command" "$word")
        done
    done
done

# Options and their values are not commands; a started word narrows the offers.
expect "talso_fan_cli --port 4000 --json " <<<"$(synopses Commands <<<"$("$bin/talso_fan_cli" --help)" | awk '{ print $1 }')"
expect "talso_fan_cli --name Bathroom set power " <<<$'on\noff'
expect "talso_fan_cli --id 0123456789ABCDEF set silent_f" <<<"silent_from"
expect "talso_fan_cli --name " </dev/null
expect "kiv_tarvo_cli --auto --quiet config lo" <<<"load"

[[ $failures -eq 0 ]] || { echo "$failures completion(s) differ from --help"; exit 1; }
echo "completions agree with --help"
