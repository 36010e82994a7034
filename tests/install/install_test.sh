#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, under a prefix of its own, and runs the
# installed programs from there. Nothing is installed into the system.
# Usage: install_test.sh SOURCE_DIR BINARY_DIR PROGRAM...
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"
has() {
    [[ " ${PROGRAMS[*]} " == *" $1 "* ]]
}

prefix=/opt/tagloom
quietly env DESTDIR="$work/dest" "${CMAKE:-cmake}" --install "$BINARY_DIR" --prefix "$prefix"
root=$(realpath "$work/dest$prefix")
check_file_list "$root" "${PROGRAMS[@]}"

for program in "${PROGRAMS[@]}"; do
    page=$root/share/man/man1/$program.1.gz
    gzip -dc "$page" | head -n 1 | grep -q "^\.TH ${program^^} 1 " ||
        fail "$page is not the manual page of $program"
done

data=$SOURCE_DIR/tests/examples
cd "$work"
if has thesimport; then
    "$root/bin/thesimport" "$data/fruit.dump" lines
    cmp lines "$data/fruit.expected.lines" || fail "installed thesimport wrote other lines"
fi
if has thesrecip; then
    "$root/bin/thesrecip" "$data/fruit.expected.lines" recip
    cmp recip "$data/fruit.expected.recip" || fail "installed thesrecip wrote other lines"
fi
if has tagloom; then
    "$root/bin/tagloom" thesaurus -o page.htm "$data/fruit.expected.recip"
    grep -qF '<A NAME="Apples"><H1>Apples</H1></A>' page.htm &&
        grep -qF '<A HREF="#Fruit">Fruit</A>' page.htm ||
        fail "installed tagloom wrote no thesaurus page"
    # The completion bash loads for tagloom completes its commands.
    words=$(bash -c '. "$1"; COMP_WORDS=("$2" ch); COMP_CWORD=1; _tagloom; echo "${COMPREPLY[*]}"' \
        - "$root/share/bash-completion/completions/tagloom" "$root/bin/tagloom")
    [ "$words" = check ] || fail "the installed completion completed 'ch' as '$words'"
fi

if has tagloomw; then
    # The link in bin/ is relative, so the tree can move; the program it leads to has the
    # help document and the icons beside it, where it looks for them by its own file name.
    link=$root/bin/tagloomw
    [ -L "$link" ] && [[ $(readlink "$link") != /* ]] || fail "$link is not a relative link"
    real=$(realpath "$link")
    [ "$real" = "$root/lib/tagloom/tagloomw" ] && [ -x "$real" ] ||
        fail "$link leads to $real, not to the program"
    programdir=$(dirname "$real")
    cmp "$programdir/TAGLOOMW.WRI" "$BINARY_DIR/app/TAGLOOMW.WRI" ||
        fail "the help document is not beside the program"
    for icon in "$SOURCE_DIR"/app/icons/*.svg; do
        cmp "$programdir/icons/${icon##*/}" "$icon" || fail "icon ${icon##*/} is not beside the program"
    done

    # "&Help" opens the document found beside the program's own file: the probe, put
    # into the installed program folder and started through a link in bin/ as tagloomw
    # is, shows the installed document; started where it was built, it finds none.
    help_shows() {
        head -n 1 "$1" | grep -qx "Write - TAGLOOMW.WRI" &&
            tail -n +2 "$1" | cmp -s - "$BINARY_DIR/app/TAGLOOMW.WRI"
    }
    cp "$HELP_PROBE" "$programdir/help_probe"
    ln -s "$(readlink "$link" | sed 's|tagloomw$|help_probe|')" "$root/bin/help_probe"
    "$root/bin/help_probe" >help.out 2>/dev/null
    help_shows help.out || fail "\"&Help\" in the installed tree did not show its document"
    "$HELP_PROBE" >help.out 2>/dev/null
    ! help_shows help.out || fail "\"&Help\" showed a document not beside the program"
    rm "$root/bin/help_probe" "$programdir/help_probe"

    entry=$root/share/applications/tagloomw.desktop
    desktop-file-validate "$entry" || fail "$entry does not validate"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    icon_name=$(sed -n 's/^Icon=//p' "$entry")
    cmp "$root/share/icons/hicolor/scalable/apps/$icon_name.svg" "$SOURCE_DIR/app/icons/ICON_1.svg" ||
        fail "the desktop entry's icon $icon_name is not the program icon"

    # Started as the desktop would, by the entry's command line on a PATH that holds the
    # installed bin/, with a home of its own for its settings. The headless build ends
    # by itself; the Qt build keeps running its window, so once it is still up after a
    # while it has started, and is stopped.
    mkdir home
    read -ra command <<<"$exec_line"
    status=0
    PATH=$root/bin:$PATH HOME=$work/home XDG_CONFIG_HOME=$work/home/.config \
        QT_QPA_PLATFORM=offscreen timeout 5 "${command[@]}" \
        >tagloomw.log 2>&1 || status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 124 ]; then
        cat tagloomw.log >&2
        fail "tagloomw from the desktop entry ended with status $status"
    fi
fi
echo "installed under $prefix: ${PROGRAMS[*]}"
