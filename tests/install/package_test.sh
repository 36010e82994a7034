#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks its files and fields, and has
# lintian check it. The package is only unpacked, never installed.
# Usage: package_test.sh SOURCE_DIR BINARY_DIR PROGRAM...
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"

quietly "${CPACK:-cpack}" --config "$BINARY_DIR/CPackConfig.cmake" -B "$work/out"
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package"
deb=${debs[0]}

dpkg-deb -x "$deb" "$work/root"
[ "$(ls -A "$work/root")" = usr ] || fail "the package installs outside /usr"
check_file_list "$work/root/usr" "${PROGRAMS[@]}"
others=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[ -z "$others" ] || fail "files not owned by root: $others"

field() {
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = tagloom ] || fail "package name $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
[ "$(field Section)" = web ] && [ "$(field Priority)" = optional ] || fail "section or priority"
[ -n "$(field Maintainer)" ] || fail "no maintainer"

# Every library a packaged program loads comes from a package it depends on.
depends=$(field Depends)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
has_dependency() {
    grep -qxF "$1" <<<"$depends_names"
}
while IFS= read -r -d '' file; do
    readelf -h "$file" >/dev/null 2>&1 || continue
    for soname in $(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        owner=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | sed -n '1s/[:,].*//p')
        [ -n "$owner" ] || fail "no package holds $soname, needed by ${file#"$work/root"}"
        has_dependency "$owner" || fail "Depends ($depends) lacks $owner, for $soname"
        if [[ $soname == libQt6Gui.so.* ]]; then
            has_dependency qt6-qpa-plugins || fail "Depends lacks the Qt platform plugins"
        fi
    done
done < <(find "$work/root" -type f -perm -u+x -print0)

lintian --fail-on error "$deb" || fail "lintian reports errors"
echo "$(basename "$deb"): Depends: $depends"
