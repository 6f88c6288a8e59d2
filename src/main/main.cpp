// pelk: guide the figure over the crumbling tiles of 32 levels.
#include "game.h"

int main(int argc, char* argv[])
{
    (void)argc;  // no options
    (void)argv;
    return run_game();
}
