#!/bin/bash
# Starts pelk from a handheld firmware's Ports menu: finds the firmware's
# control folder and reads its control.txt (DEVICE_ARCH, GPTOKEYB and the
# firmware's helpers), runs the game of the device's architecture on the
# port's own SDL 1.2 layer, with the gamepad-to-keys mapper turning the
# pad into the keys the game reads, and cleans up after it.

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
# The firmware keeps its port tools in a folder of their own below one of
# these; its control.txt is the one that names the device's architecture.
# PELK_CONTROL_DIR names the folder outright.
controlfolder=""
if [ -n "$PELK_CONTROL_DIR" ] && [ -f "$PELK_CONTROL_DIR/control.txt" ]; then
    controlfolder=$PELK_CONTROL_DIR
fi
for base in /opt/system/Tools /opt/tools "$XDG_DATA_HOME" /roms/ports /roms2/ports /storage/roms/ports; do
    [ -z "$controlfolder" ] || break
    for dir in "$base"/*; do
        if [ -f "$dir/control.txt" ] && grep -q "DEVICE_ARCH" "$dir/control.txt"; then
            controlfolder=$dir
            break
        fi
    done
done
if [ -z "$controlfolder" ]; then
    echo "pelk: no control folder with a control.txt found" >&2
    exit 1
fi
# shellcheck disable=SC1091
source "$controlfolder/control.txt"
if type get_controls >/dev/null 2>&1; then
    get_controls
fi

# The port's folder: beside this script, as the zip unpacks, or in the
# firmware's ports folder.
here=$(cd "$(dirname "$0")" && pwd)
if [ -d "$here/pelk" ]; then
    GAMEDIR="$here/pelk"
else
    GAMEDIR="/$directory/ports/pelk"
fi
cd "$GAMEDIR" || exit 1
game="./pelk.${DEVICE_ARCH}"
if [ ! -f "$game" ]; then
    echo "pelk: no game for this device's architecture '${DEVICE_ARCH}'" >&2
    exit 1
fi

# The port's own libraries first: the SDL 1.2 layer over the firmware's SDL2.
export LD_LIBRARY_PATH="$GAMEDIR/libs.${DEVICE_ARCH}${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
# The mapper turns the pad into keys: the game reads those only, so that no
# press counts twice.
export PELK_PAD=off

# What the game says goes to log.txt beside it, for a player's bug report.
exec > >(tee "$GAMEDIR/log.txt") 2>&1

mapper=""
if [ -n "$GPTOKEYB" ]; then
    $GPTOKEYB "pelk.${DEVICE_ARCH}" -c "$GAMEDIR/pelk.gptk" &
    mapper=$!
fi

"$game"
status=$?

if [ -n "$mapper" ]; then
    kill "$mapper" 2>/dev/null
    wait "$mapper" 2>/dev/null
fi
exit $status
