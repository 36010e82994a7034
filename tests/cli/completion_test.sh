#!/usr/bin/env bash
# The bash completion sourced into bash, completing a few command lines of the program.
# Usage: completion_test.sh COMPLETION_FILE TAGLOOM
set -euo pipefail
# shellcheck source=/dev/null
. "$1"
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Completes the words given as bash would split them, the last being the one completed;
# prints the candidates, one a line, sorted.
complete_words() {
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _tagloom
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
    local expected=$1
    shift
    local actual
    actual=$(complete_words "$@")
    [ "$actual" = "$expected" ] || fail "completing '$*': got '${actual//$'\n'/ }', expected '${expected//$'\n'/ }'"
}

[ "$(complete -p tagloom)" = "complete -F _tagloom tagloom" ] || fail "not registered for tagloom"
expect $'check' ch
expect $'targets\nthesaurus' t
expect $'--help\n--verbose\n--version' --
expect $'--format=\n--help\n--jobs=\n--output=\n--root=\n--verbose' check --
expect $'--root=' check --r
expect $'--format=' check --f
expect $'--format=' check site/ --f
expect $'json' check --format = j
expect $'json\ntext' check --format ""
expect $'--link-text=' --verbose autolink --anchors = x.anc --li
expect '' check --jobs = ""
expect $'--browser=\n--help\n--verbose' preview --
expect $'page\npreview' p
mkdir -p "$work/site/sub"
touch "$work/site/page.html"
expect "$work/site/page.html"$'\n'"$work/site/sub" check "$work/site/"
expect "$work/site/sub" check --root = "$work/site/"
expect "$work/site/page.html"$'\n'"$work/site/sub" preview --browser = "$work/site/"
echo "completion: all cases complete as expected"
