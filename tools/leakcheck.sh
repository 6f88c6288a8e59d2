#!/bin/sh
# valgrind's leak check over a scripted whole run: the program played from
# its start screen, quit and started again twice. Fails on any block the
# process lost (definitely or indirectly); SDL's own still-reachable blocks
# at exit would be listed but not fail it.
#   tools/leakcheck.sh BUILD_DIR [INPUT]
set -e
build=$1
input=${2:-tests/regressions/seed_solve_and_restart.bin}
SDL_VIDEODRIVER=dummy valgrind --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite,indirect --error-exitcode=1 \
    "$build/tools/pelk_random_run" --replay "$input"
