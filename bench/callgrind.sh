#!/bin/sh
# Instructions per frame under callgrind for each piece of work, next to the
# bare SDL calls of the same frame replayed without the game.
#   bench/callgrind.sh BUILD_DIR
set -e
build=$1
driver=$build/bench/pelk_bench_driver
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy

# Instructions collected around the work, divided by the repetitions.
per_unit() {
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$1.out" \
        "$driver" "$1" "$2" >/dev/null 2>"$out/$1.err" || { cat "$out/$1.err" >&2; exit 1; }
    total=$(sed -n 's/^summary: *//p' "$out/$1.out" | cut -d' ' -f1)
    echo $((total / $2))
}

echo "work              instructions   bare SDL calls   added by the game"
for work in play draw_map banner menu; do
    n=200
    [ "$work" = banner ] || [ "$work" = menu ] && n=100
    game=$("$driver" "$work" 1 >/dev/null 2>&1 && per_unit "$work" $n || echo 0)
    if [ "$game" = 0 ]; then
        printf '%-17s %12s\n' "$work frame" "(screen returns at once)"
        continue
    fi
    bare=$(per_unit "$work-sdl" $n)
    awk -v w="$work frame" -v g="$game" -v b="$bare" \
        'BEGIN { printf "%-17s %12d %16d %+18.1f%%\n", w, g, b, (g - b) * 100.0 / b }'
done
startup=$(per_unit startup 3)
printf '%-17s %12d   (17 pictures decoded, keyed, converted, prepared)\n' "start-up" "$startup"
# The random run: per frame played, program starts and the checks included.
random=$(per_unit random 3000)
printf '%-17s %12d   (whole program, random input, model checked)\n' "random-run frame" "$random"
