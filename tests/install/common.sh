# shellcheck shell=bash disable=SC2034 # the variables are read by the scripts that source this
# What the install and package tests share: their arguments, a scratch folder, and the
# layout of an installed tree.
# Sourced with the arguments SOURCE_DIR BINARY_DIR PROGRAM...
set -euo pipefail
SOURCE_DIR=$1
BINARY_DIR=$2
shift 2
PROGRAMS=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs a command with its output kept aside, shown only when it fails.
quietly() {
    "$@" >"$work/quietly.log" 2>&1 || {
        cat "$work/quietly.log" >&2
        fail "$* failed"
    }
}

# The files and links an install holds, relative to its prefix, for the programs named.
expected_files() {
    local program icon
    for program in "$@"; do
        if [ "$program" = tagloomw ]; then
            echo bin/tagloomw
            echo lib/tagloom/tagloomw
            echo lib/tagloom/TAGLOOMW.WRI
            for icon in "$SOURCE_DIR"/app/icons/*.svg; do
                echo "lib/tagloom/icons/${icon##*/}"
            done
            echo share/applications/tagloomw.desktop
            echo share/icons/hicolor/scalable/apps/tagloomw.svg
        else
            echo "bin/$program"
        fi
        if [ "$program" = tagloom ]; then
            echo share/bash-completion/completions/tagloom
        fi
        echo "share/man/man1/$program.1.gz"
    done
    echo share/doc/tagloom/copyright
    echo share/doc/tagloom/changelog.gz
}

# Fails unless the tree at ROOT holds exactly the expected files. The lintian overrides
# come only with programs that need them.
check_file_list() {
    local root=$1
    shift
    local expected actual
    expected=$(expected_files "$@" | sort)
    actual=$(cd "$root" && find . \( -type f -o -type l \) -printf '%P\n' |
        grep -vx 'share/lintian/overrides/tagloom' | sort)
    if [ "$expected" != "$actual" ]; then
        diff <(echo "$expected") <(echo "$actual") >&2 || true
        fail "the files under $root are not the expected ones (< expected, > installed)"
    fi
}
