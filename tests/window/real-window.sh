#!/usr/bin/env bash
# Runs the program in a real X session under openbox and plays it with the real
# pointer, judging by what reaches the screen. Usage: real-window.sh PROGRAM
# TARVIK_SCALE=2 runs it with QT_SCALE_FACTOR=2 and scales what it expects.
set -euo pipefail

program=${1:?usage: real-window.sh PROGRAM}
[[ -x "$program" ]] || { echo "not ok - $program is not an executable"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=x-session.sh
source "$here/x-session.sh"
trap cleanup EXIT

scale=${TARVIK_SCALE:-1}
[[ $scale =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "not ok - TARVIK_SCALE=$scale is not a number"; exit 1; }
scale_m=$(awk -v s="$scale" 'BEGIN { printf "%d", s * 1000 + 0.5 }')
[[ $scale_m -eq 1000 ]] || export QT_SCALE_FACTOR=$scale

failures=0
ok() { echo "ok - $1"; }
not_ok() {
    echo "not ok - $1"
    failures=$((failures + 1))
}

# Device pixels for a length in the program's own pixels, in REPLY.
dev() { REPLY=$((($1 * scale_m + 500) / 1000)); }

dev 1037; client_w=$REPLY
dev 573; client_h=$REPLY
start_x_session "$((client_w + 400 > 1280 ? client_w + 400 : 1280))x$((client_h + 250 > 800 ? client_h + 250 : 800))"

title="ТАРВИК (Умножение десятичных дробей)"
title_regex='^ТАРВИК \(Умножение десятичных дробей\)$'

# Where the window in XS_WINDOW is: client origin and size on the screen, and
# the frame's extents.
locate_window() {
    local info extents
    if ! info=$(xwininfo -id "$XS_WINDOW" 2>&1); then
        not_ok "the window has gone: $(tail -n 1 <<<"$info")"
        exit 1
    fi
    origin_x=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
    origin_y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
    width=$(awk '$1 == "Width:" { print $2 }' <<<"$info")
    height=$(awk '$1 == "Height:" { print $2 }' <<<"$info")
    extents=$(xprop -id "$XS_WINDOW" -notype _NET_FRAME_EXTENTS)
    IFS=', ' read -r ext_left ext_right ext_top ext_bottom <<<"${extents#*= }"
}

# Screen position of a client point, in AX and AY.
at() {
    dev "$1"; AX=$((origin_x + REPLY))
    dev "$2"; AY=$((origin_y + REPLY))
}

click_at() { # X Y [xdotool click options]
    at "$1" "$2"
    xdotool mousemove "$AX" "$AY" click "${@:3}" 1
}

# Cell (c,r) of the board is state index r*5+c; its box is 160x100 at
# (16+164c, 52+102r).
cell() { REPLY=$(($2 * 5 + $1)); }
click_cell() { click_at $((16 + 164 * $1 + 80)) $((52 + 102 * $2 + 50)) "${@:3}"; }

done_i=25 errors_i=26 help_i=27 heading_i=28
names=()
for r in 0 1 2 3 4; do for c in 0 1 2 3 4; do names+=("cell ($c,$r)"); done; done
names+=("the done counter" "the error counter" "the help area" "the heading")

# One screenshot gives the whole state in one convert call. A cell reads as
# COLOUR/text or COLOUR/plain: the colour at (left+6, top+85), and whether its
# inside, clear of the frame, holds more than one colour. The counters, the
# help area and the heading read as digests, good only for comparing: reading
# digits or words off pixels would be guesswork.
reader_crop() { # client x y w h
    local x y w h
    at "$1" "$2"; x=$AX; y=$AY
    dev "$3"; w=$REPLY
    dev "$4"; h=$REPLY
    reader+=(\( -clone 0 -crop "${w}x${h}+${x}+${y}" +repage \))
}
make_reader() {
    local c r box
    reader=()
    for r in 0 1 2 3 4; do
        for c in 0 1 2 3 4; do
            reader_crop $((16 + 164 * c + 4)) $((52 + 102 * r + 14)) 150 80
        done
    done
    for box in "909 194 60 41" "909 296 60 41" "16 154 516 304" "8 28 520 22"; do
        # shellcheck disable=SC2086
        reader_crop $box
    done
    dev 2; local probe_x=$REPLY
    dev 71; local probe_y=$REPLY
    reader+=(-delete 0 -format "%k %[hex:p{$probe_x,$probe_y}] %#\n" info:-)
}

read_state() {
    local shot="$XS_DIR/shot.png" lines i kinds colour digest
    state=()
    import -window root "$shot" 2>/dev/null || return 0
    mapfile -t lines < <(convert "$shot" "${reader[@]}" 2>/dev/null || true)
    for i in "${!lines[@]}"; do
        read -r kinds colour digest <<<"${lines[i]}"
        if ((i < 25)); then
            [[ $kinds == 1 ]] && state+=("$colour/plain") || state+=("$colour/text")
        else
            state+=("${digest:0:16}")
        fi
    done
}

# An expectation has one entry per state entry: a value it must equal, "!value"
# for one it must differ from, or "*" for anything. Sets mismatch to what
# differs, in words.
compare_state() {
    local i want got
    mismatch=""
    if [[ ${#state[@]} -ne ${#names[@]} ]]; then
        mismatch="the screen could not be read"
        return 1
    fi
    for i in "${!expect[@]}"; do
        want=${expect[i]} got=${state[i]}
        case $want in
        "*") ;;
        "!"*) [[ $got != "${want#!}" ]] || mismatch+="; ${names[i]} did not change" ;;
        *) [[ $got == "$want" ]] || mismatch+="; ${names[i]} is $got, expected $want" ;;
        esac
    done
    mismatch=${mismatch#; }
    [[ -z $mismatch ]]
}

# await WHAT SECONDS: polls the screen until it shows the expectation, as the
# program repaints in its own time.
await() {
    local until=$((SECONDS + $2))
    while :; do
        read_state
        compare_state && { ok "$1"; return 0; }
        ((SECONDS < until)) || break
        sleep 0.1
    done
    not_ok "$1: $mismatch"
}

# steady WHAT: for a step that must change nothing; gives the program time to
# do the wrong thing before looking.
steady() {
    sleep 1
    await "$1" 0
}

expressions=(0 1 2 5 6 10) # the cells of tags 1 to 6
answers=(18 24 14 23 19 22) # their answers in task 1
answer_colour=BFCDDB
# expect_start EXPRESSION-COLOUR: a fresh board; counters and the rest free.
expect_start() {
    local i
    expect=()
    for i in {0..24}; do expect[i]=FFFFFF/plain; done
    for i in "${expressions[@]}"; do expect[i]=$1/text; done
    for i in "${answers[@]}"; do expect[i]=$answer_colour/text; done
    expect+=("*" "*" "*" "*")
}

# wait_for_end WHAT: the program of this run must end, with exit code 0.
wait_for_end() {
    if ! wait_for_exit "$XS_APP_PID" 15; then
        not_ok "$1 left the program running after 15 s"
        xs_stop "$XS_APP_PID"
    elif [[ $XS_EXIT_CODE != 0 ]]; then
        not_ok "$1 ended the program with exit code $XS_EXIT_CODE"
    else
        ok "$1 ends the program with exit code 0"
    fi
}

# ---- the window as the window manager sees it

start_program "$program"
wait_for_window "$title_regex" 30 || exit 1
locate_window
make_reader

# Qt places windows in its own pixels too, so the frame moves with the scale.
frame_x=$((origin_x - ext_left)) frame_y=$((origin_y - ext_top))
dev 130; want_x=$REPLY
dev 60; want_y=$REPLY
if [[ $frame_x == "$want_x" && $frame_y == "$want_y" ]]; then
    ok "the frame is at ($want_x,$want_y)"
else
    not_ok "the frame is at ($frame_x,$frame_y), expected ($want_x,$want_y)"
fi

if [[ $width == "$client_w" && $height == "$client_h" ]]; then
    ok "the client is ${client_w}x${client_h}"
else
    not_ok "the client is ${width}x${height}, expected ${client_w}x${client_h}"
fi

name=$(LC_ALL=C.UTF-8 xprop -id "$XS_WINDOW" -notype _NET_WM_NAME)
if [[ $name == "_NET_WM_NAME = \"$title\"" ]]; then
    ok "the title is \"$title\""
else
    not_ok "the title reads ${name#*= }, expected \"$title\""
fi

wm_state=$(xprop -id "$XS_WINDOW" -notype _NET_WM_STATE)
if [[ $wm_state == *_NET_WM_STATE_ABOVE* ]]; then
    ok "the window stays on top"
else
    not_ok "_NET_WM_STATE lacks _NET_WM_STATE_ABOVE: ${wm_state#*= }"
fi

hints=$(xprop -id "$XS_WINDOW" WM_NORMAL_HINTS)
if [[ $hints == *"minimum size: $client_w by $client_h"* && $hints == *"maximum size: $client_w by $client_h"* ]]; then
    ok "WM_NORMAL_HINTS fix the size at ${client_w}x${client_h}"
else
    not_ok "WM_NORMAL_HINTS do not fix the size at ${client_w}x${client_h}: $(tr -s '\n\t' '  ' <<<"$hints")"
fi

# Openbox draws its buttons whatever these say, so read them as sent. Bit 0
# of the functions field turns the list into the functions taken away.
motif=$(xprop -id "$XS_WINDOW" -notype _MOTIF_WM_HINTS)
IFS=', ' read -r motif_flags motif_functions _ <<<"${motif#*= }"
motif_allows() {
    local f=$((motif_functions))
    (((f & 1) ? !(f & $1) : (f & $1)))
}
if [[ $motif != *=* ]] || ! ((motif_flags & 1)); then
    not_ok "_MOTIF_WM_HINTS set no functions: ${motif#*= }"
elif motif_allows 0x8 || motif_allows 0x10; then
    not_ok "_MOTIF_WM_HINTS functions $motif_functions allow minimising or maximising"
else
    ok "_MOTIF_WM_HINTS offer neither minimise nor maximise"
fi

actions=$(xprop -id "$XS_WINDOW" -notype _NET_WM_ALLOWED_ACTIONS)
allowed=$(grep -oE '_NET_WM_ACTION_(MAXIMIZE_[A-Z]+|RESIZE)' <<<"$actions" | tr '\n' ' ' || true)
if [[ $actions == *=* && -z $allowed ]]; then
    ok "openbox allows neither maximising nor resizing"
else
    not_ok "openbox allows ${allowed:-(no actions listed: $actions)}"
fi

xdotool windowsize "$XS_WINDOW" 700 400
sleep 1
locate_window
if [[ $width == "$client_w" && $height == "$client_h" ]]; then
    ok "a resize request leaves the client ${client_w}x${client_h}"
else
    not_ok "a resize request made the client ${width}x${height}"
fi

# ---- the board, played with the pointer

# The expression cards wear the style's button colour, so it is read off the
# first paint rather than assumed.
until_painted=$((SECONDS + 30))
while :; do
    read_state
    expression_colour=${state[0]:-none/}
    expression_colour=${expression_colour%/*}
    expect_start "$expression_colour"
    compare_state && break
    ((SECONDS < until_painted)) || break
    sleep 0.1
done
case $expression_colour in
FFFFFF | "$answer_colour" | FF0000 | 000000 | none)
    not_ok "the start board: the first expression card is $expression_colour, which is no button colour"
    ;;
*)
    if compare_state; then
        ok "the start board: expressions #$expression_colour, answers #$answer_colour, the rest white"
    else
        not_ok "the start board: $mismatch"
    fi
    ;;
esac

expect=("${state[@]}")
click_cell 0 0
steady "selecting expression 1 shows nothing"

expect=("${state[@]}")
expect[0]=$answer_colour/plain
expect[18]=$expression_colour/plain
expect[done_i]="!${state[done_i]}"
expect[help_i]="*"
click_cell 3 3
await "answer 1 swaps colours with expression 1, both lose their texts, the done counter moves" 10

expect=("${state[@]}")
expect[24]=FF0000/text
expect[errors_i]="!${state[errors_i]}"
click_cell 4 4 --repeat 2 --delay 80
await "a double click on answer 2 turns it red and moves the error counter" 10

expect=("${state[@]}")
click_cell 3 3
click_cell 0 0
steady "the matched pair ignores clicks"

before_help=("${state[@]}")
expect=("${state[@]}")
expect[help_i]="!${state[help_i]}"
for c in 0 1 2 3; do for r in 1 2 3; do cell "$c" "$r"; expect[REPLY]="*"; done; done
click_at 877 99
await "\"?\" opens the help over the board" 10

expect=("${before_help[@]}")
click_at 435 417
await "\"закрыть\" closes the help and leaves the board as it was" 10

expect_start "$expression_colour"
expect[heading_i]="!${state[heading_i]}"
click_at 938 405
await "\"задание 2\" shows a fresh board under a new heading" 10

click_at 938 541
wait_for_end "\"выход\""

# ---- a second run, closed from the window manager's title bar

start_program "$program"
if wait_for_window "$title_regex" 30; then
    locate_window
    # Openbox's close button is the last one at the right end of the title bar.
    frame_right=$((origin_x + width + ext_right - 1))
    frame_top=$((origin_y - ext_top))
    xdotool mousemove $((frame_right - ext_top / 2)) $((frame_top + ext_top / 2)) click 1
    wait_for_end "the title bar's close button"
else
    failures=$((failures + 1))
fi

if ((failures > 0)); then
    [[ -s "$XS_DIR/program.log" ]] && sed 's/^/# program: /' "$XS_DIR/program.log"
    echo "# $failures check(s) failed"
    exit 1
fi
