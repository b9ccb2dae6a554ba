# bash completion for kesta9-uc-cli
_kesta9_uc_cli() {
    local cur prev command
    _init_completion || return

    local commands="convert show lines eval devices read write verify station restore approve diff log report fit udev-rule"
    command=""
    local i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            -*) ;;
            *) command=${words[i]}; break ;;
        esac
    done

    case $prev in
        --codepage)
            COMPREPLY=($(compgen -W "windows-1251 windows-1252 koi8-r ibm866 iso-8859-1 iso-8859-5" -- "$cur"))
            return ;;
        --format)
            if [[ $command == log ]]; then
                COMPREPLY=($(compgen -W "table csv" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "ucd json" -- "$cur"))
            fi
            return ;;
        --group)
            COMPREPLY=($(compgen -g -- "$cur"))
            return ;;
        --meaning)
            COMPREPLY=($(compgen -W "reviewed approved" -- "$cur"))
            return ;;
        -o|--log|--into|--key)
            _filedir
            return ;;
        --max|--cell|--density|--serial|--last|--degree|--sim-latency|--sim-split|--sim-fault|--sim-fault-before|--reason|--entry|--since|--until)
            return ;;
        --count|--sim-instruments)
            return ;;
    esac

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local options="--codepage --format"
    case $command in
        lines) options+=" --max" ;;
        eval) options+=" --cell --density" ;;
        devices) options+=" --sim" ;;
        read) options+=" -o --max --sim --sim-latency --sim-split --sim-fault --serial --log" ;;
        write) options+=" --max --sim --sim-latency --sim-split --sim-fault --sim-fault-before --allow-empty --verify --reason --serial --log" ;;
        verify) options+=" --max --sim --sim-latency --sim-split --sim-fault --serial --log" ;;
        station) options+=" --count --allow-empty --reason --max --sim --sim-instruments --sim-latency --sim-split --sim-fault --sim-fault-before --log" ;;
        restore) options+=" --serial --entry --allow-empty --reason --max --sim --sim-latency --sim-split --sim-fault --sim-fault-before --log" ;;
        approve) options+=" --meaning --key --reason --log" ;;
        log) options+=" --serial --last --log --check --changes" ;;
        report) options+=" --serial --trail --since --until -o --log" ;;
        fit) options+=" --degree --into --cell" ;;
        udev-rule) options+=" --group" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    if [[ $command == fit ]]; then
        _filedir
    else
        _filedir '@(ucd|json|UCD|JSON)'
    fi
}
complete -F _kesta9_uc_cli kesta9-uc-cli
