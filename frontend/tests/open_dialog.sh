# Sourced by the scripts that drive Graph's open dialog with xdotool.

# Types the file name $1 into the open dialog, which has the keyboard, and
# Return. The name field may take the keyboard a moment after its dialog, and
# what was typed before is lost: a dialog still there $2 tenths of a second
# after Return gets the name again, whole, as a person would type it again.
# False if it is still there after the third time.
type_file_name() {
    tries=0
    while xdotool search --onlyvisible --name '^Incarca Fisierul$' > /dev/null 2>&1; do
        tries=$((tries + 1))
        [ $tries -le 3 ] || return 1
        xdotool key ctrl+a
        xdotool type --delay 5 "$1"
        xdotool key Return
        n=0
        while [ $n -lt "$2" ] && xdotool search --onlyvisible --name '^Incarca Fisierul$' > /dev/null 2>&1; do
            n=$((n + 1))
            sleep 0.1
        done
    done
}
