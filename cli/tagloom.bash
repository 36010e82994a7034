# bash completion for tagloom: its commands, each command's options and their values, and
# file names. Commands and options are read from the program's own help, so they are
# always the ones the program at hand takes.

# The options of `tagloom $2 --help` (of the program itself without $2), one a line, each
# with "=" when it takes a value; short forms that take a value as "-o=".
_tagloom_options() {
    "$1" ${2:+"$2"} --help 2>/dev/null |
        sed -n 's/^ \{1,\}\(-[a-zA-Z], \)\{0,1\}\(--[a-z-]*\)\(=\{0,1\}\).*/\1\2\3/p' |
        sed 's/^\(-[a-zA-Z]\), \(--[a-z-]*\)=$/\1=\n\2=/; s/^\(-[a-zA-Z]\), \(--[a-z-]*\)$/\1\n\2/'
}

_tagloom() {
    local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    local i command=
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        -* | =) ;;
        *)
            # a word after "=" or after an option that takes one is that option's value
            [[ ${COMP_WORDS[i - 1]} == = ]] && continue
            command=${COMP_WORDS[i]}
            break
            ;;
        esac
    done

    # bash splits "--format=js" into "--format", "=" and "js".
    local option=
    if [[ $cur == = ]]; then
        option=$prev
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $prev == -* && -n $command ]] &&
        _tagloom_options "$program" "$command" | grep -qxF -- "$prev="; then
        option=$prev
    fi

    if [[ -n $option ]]; then
        case $option in
        --format) mapfile -t COMPREPLY < <(compgen -W "text json" -- "$cur") ;;
        --root)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            ;;
        --browser)
            # a program file, or a program on PATH
            compopt -o filenames 2>/dev/null
            if [[ $cur == */* ]]; then
                mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            else
                mapfile -t COMPREPLY < <(compgen -c -- "$cur" | sort -u)
            fi
            ;;
        --output | -o | --anchors | --save-anchors)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            ;;
        esac
        return 0
    fi

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$(_tagloom_options "$program" | grep -- '^--')" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$("$program" --help 2>/dev/null |
                sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')" -- "$cur")
        fi
        return 0
    fi
    if [[ $cur == -* ]]; then
        local options
        options=$(_tagloom_options "$program" "$command" | grep -- '^--')
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        # no space after an option that wants its value
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        return 0
    fi
    # Operands: the file names readline offers.
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return 0
}
complete -F _tagloom tagloom
