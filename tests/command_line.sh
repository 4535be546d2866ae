#!/bin/sh
# The options every program takes, tried on the built programs: --help and
# --version answer on stdout with status 0 before anything is read or
# written (Graph without a display), or with status 1 when the answer cannot
# be written (a full disk), and after "--" or as ./--help a name that starts
# with a dash is a file again, with the programs' usual texts; Graph refuses
# any other argument.
# usage: command_line.sh VERSION COPYRIGHT LICENSE CURBO CURBO_SHOT RUVO GRAPH SCRATCH
set -u
version=$1 copyright=$2 license=$3 curbo=$4 shot=$5 ruvo=$6 graph=$7 scratch=$8
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failed=0

# check NAME STATUS STDOUT STDERR COMMAND...: the whole of both streams
check() {
    name=$1 status=$2 out=$3 err=$4
    shift 4
    "$@" >out.txt 2>err.txt
    got=$?
    if [ $got -ne "$status" ] || [ "$(cat out.txt)" != "$out" ] || [ "$(cat err.txt)" != "$err" ]; then
        printf '%s: expected status %s, stdout [%s], stderr [%s]\n' "$name" "$status" "$out" "$err"
        printf '%s:      got status %s, stdout [%s], stderr [%s]\n' "$name" $got "$(cat out.txt)" "$(cat err.txt)"
        failed=1
    fi
}
# helps NAME PROGRAM ARGS...: the help text, its first line naming the program
helps() {
    name=$1 program=$2
    shift 2
    "$@" >out.txt 2>err.txt
    got=$?
    if [ $got -ne 0 ] || [ -s err.txt ] || [ "$(head -n 1 out.txt | cut -d' ' -f1-2)" != "Folosire: $program" ]; then
        printf '%s: status %s, stdout starts [%s], stderr [%s]\n' "$name" $got "$(head -n 1 out.txt)" "$(cat err.txt)"
        failed=1
    fi
}

printf 'masa=1\r\n' >in.dat
wait_msg='
    Asteptati, va rog, initializez datele.'

for p in "curbo $curbo" "curbo-shot $shot" "Ruvo.exe $ruvo" "Graph $graph"; do
    set -- $p
    helps "$1 --help" "$1" "$2" --help
    helps "$1 --help after another option" "$1" "$2" --version --help in.dat
    check "$1 --version" 0 "$1 (velmora-tools) $version
$copyright
$license" "" "$2" --version
    # an answer lost on a full disk is a failure
    for option in --help --version; do
        "$2" $option >/dev/full 2>err.txt
        got=$?
        if [ $got -ne 1 ] || [ "$(cat err.txt)" != "$1: No space left on device" ]; then
            printf '%s %s >/dev/full: status %s, stderr [%s]\n' "$1" $option $got "$(cat err.txt)"
            failed=1
        fi
    done
done

# nothing read, nothing written
helps "curbo-shot --help after a bad key word" curbo-shot "$shot" --keys "x Escape" --help out.png in.dat
helps "Ruvo.exe --help with an input" Ruvo.exe "$ruvo" --help in.dat
if [ -e out.png ] || [ -e in_x.dat ]; then
    echo "--help wrote a file: $(ls)"
    failed=1
fi

# a name that starts with a dash, after "--" or with its folder
check "curbo -- --help" 1 "curbo -  Nici un fisier corect" "$wait_msg
--help: No such file or directory" "$curbo" -- --help
check "curbo ./--help" 1 "curbo -  Nici un fisier corect" "$wait_msg
./--help: No such file or directory" "$curbo" ./--help
check "curbo --" 1 "curbo - Nici un fisier" "" "$curbo" --
check "curbo, an unknown option is a file" 1 "curbo -  Nici un fisier corect" "$wait_msg
--jos: No such file or directory" "$curbo" --jos
check "Ruvo.exe -- --help" 1 "" "Ruvo - --help: No such file or directory" "$ruvo" -- --help
check "Ruvo.exe --" 1 "" "Ruvo - folosire: Ruvo.exe fisier_de_intrare" "$ruvo" --
cp in.dat ./-p.dat
check "Ruvo.exe -- -p.dat" 0 "Ruvo - am scris -p_x.dat (400 puncte)
Ruvo - am scris -p_v.dat (400 puncte)
Ruvo - am scris -p_faza.dat (400 puncte)" "" "$ruvo" -- -p.dat
check "curbo-shot -- -out.png" 0 "" "$wait_msg" "$shot" --keys "" -- -out.png ./-p_x.dat
file -- -out.png | grep -q 'PNG image data, 640 x 480' || { echo "curbo-shot -- -out.png wrote no page"; failed=1; }
usage='folosire: curbo-shot [--keys "TASTE"] [--points N|all] [--] OUT.png FISIER...'
check "curbo-shot -out.png without --" 2 "" "$usage" "$shot" -out.png in.dat

# --points: a count or all, the same for both; a file with more says so
points_bad='curbo - --points vrea un numar de puncte (1 sau mai mult) sau all'
for value in 0 -3 12x all5 ""; do
    check "curbo --points '$value'" 1 "$points_bad" "" "$curbo" --points "$value" in.dat
    check "curbo-shot --points '$value'" 2 "" "$usage" "$shot" --points "$value" out.png in.dat
done
check "curbo --points without a value" 1 "$points_bad" "" "$curbo" --points
printf '1,2\r\n3,4\r\n5,6\r\n' >three.dat
check "curbo-shot --points 2" 0 "" "$wait_msg
three.dat: s-au citit numai primele puncte (2); --points all le citeste pe toate" \
    "$shot" --points 2 out.png three.dat
check "curbo-shot --points 3" 0 "" "$wait_msg" "$shot" --points 3 out.png three.dat
check "curbo-shot --points all" 0 "" "$wait_msg" "$shot" --points all out.png three.dat
check "curbo --points after --" 1 "curbo -  Nici un fisier corect" "$wait_msg
--points: No such file or directory" "$curbo" -- --points

# Graph takes no argument beyond the options: each other one is refused
# before Qt starts (which would take -platform and -display as its own and
# abort); "--" alone passes, to the display check
refused='Graph: nu primeste alte argumente decat --help si --version'
for args in "-platform nosuch" "-display :199" "-- in.dat" "in.dat" "-x --"; do
    check "Graph $args" 2 "" "$refused" "$graph" $args
done
check "Graph --" 1 "" "Graph: nu exista niciun ecran grafic (DISPLAY nu este setat); porniti Graph \
dintr-o sesiune grafica." "$graph" --

exit $failed
