// The level guide, docs/levels.md: the measures table, a picture of each
// level and its idea as a hint, taken from the catalogue's comments.
#pragma once

// Prints the guide in markdown; `catalogue` is the path of src/levels.inc,
// whose "level N: ..." comments hold the ideas. Returns the exit status.
int print_guide(const char* catalogue, int tries);
