# SPDX-License-Identifier: GPL-3.0-or-later
# Bash completion for brevanto-cli: its options, the values of --bitrate, folders after
# --output, and files and folders everywhere else.
_brevanto_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local IFS=$'\n'
    case $prev in
        --bitrate)
            COMPREPLY=($(compgen -W $'same\n320\n256\n224\n192\n160\n144\n128\n112\n96\n80\n64\n56\n48\n40\n32\n24\n16\n8' -- "$cur"))
            return
            ;;
        --output)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
        --files-from)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        --bass|--treble|-j|--jobs|--extension|--at)
            COMPREPLY=()
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W $'--bass\n--treble\n--bitrate\n--output\n--in-place\n--keep-folders\n--skip-existing\n-j\n--jobs\n--extension\n--files-from\n-0\n--null\n--all\n--dry-run\n-q\n--quiet\n--json\n--no-trash\n--undo\n--list-batches\n--preview\n--at\n--original\n-h\n--help\n-v\n--version' -- "$cur"))
        return
    fi
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _brevanto_cli brevanto-cli
