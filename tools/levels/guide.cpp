/*
 * Prints the level guide as markdown on standard output: an introduction, the table of measures,
 * then one section per level with its picture and folded hints. The hints come from the comments
 * of the catalogue file, whose path also leads to the route pictures; the measures are taken by
 * level number alone. Hints are read and checked before anything is analysed or printed, so a
 * catalogue lacking one leaves standard output empty and gives status 1.
 */
#include "guide.h"

#include "analyse.h"
#include "map_data.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr const char* GUIDE_TOP = R"(# The levels

Every level of the catalogue as it looks when play starts (easy tiles),
with two hints, each behind its own fold (first where to look, then the
idea), the stored route played by the engine for when you are truly stuck,
and the puzzle measures that `pelk_levels analyse` takes of it with the
engine's own steps.

This page is written by `make levels-doc`; edit the catalogue
(`src/levels.inc`, whose "level N:" and "nudge N:" comments hold the
hints) and run it again.

## Measures

How to read the columns (the full definitions: `pelk_levels analyse --help`):
*forced*, *decisions* and *free* sort the moves of the stored route by how
many of the player's options there keep the level clearable (one option;
several, of which one keeps it; several keep it), *open* where the search
gave up. *Visible traps* are other moves along the route that lose and show
it at once to a player who reads the arrows, one-way tiles and teleporters
(a tile cut off, a dead end left behind, no permanent floor left to end
on); *deep traps* lose as well but show it only later, at most *deepest*
moves later. *Careful wins* counts the clears of a careful player
in 200 seeded tries: one who never makes a visible mistake, prefers
crumbling tiles and the tile with the fewest ways on, and otherwise draws.
The four kind columns say whether the level still clears without its
arrows, one-way tiles, teleporters, or with its doubles as singles
("needed": it does not; "SKIP": it does; "?": undecided; "-": none there).
*s/move* is the countdown's seconds per move of the route. *Turns* counts
its changes of direction, *pace* the seconds a player who knows the route
needs to walk it (a run in one direction held down with the game's key
repeat, 0.55 s to find each new key), and *slack* the countdown at the
first play frame over that pace.

)";

// The text after "`tag` N:" in each level's catalogue comment: its idea
// ("level") or its nudge ("nudge").
std::vector<std::string> read_hints(const char* catalogue, const char* tag)
{
    // A level without a matching comment keeps an empty string, which print_guide() takes as
    // missing; a file that cannot be opened leaves them all empty.
    std::vector<std::string> ideas(LEVEL_COUNT);
    std::ifstream in(catalogue);
    // With the tag "level", the line "// level 7: Go left first.  " gives 7 and "Go left first.";
    // the \S drops trailing blanks. The tag goes into the pattern unescaped.
    const std::regex comment(std::string(R"(//\s*)") + tag + R"( (\d+):\s*(.*\S)\s*$)");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, comment)) {
            const int level = std::stoi(m[1].str());
            if (level >= 1 && level <= LEVEL_COUNT) {
                // When a number comes twice, the later comment wins.
                ideas[level - 1] = m[2].str();
            }
        }
    }
    return ideas;
}

// The route animation `make levels-doc` writes beside the level's picture.
std::string route_picture(const char* catalogue, int level)
{
    std::string dir = catalogue;
    const size_t slash = dir.rfind('/');
    // "src/levels.inc" gives "src", so the picture is sought in "src/../docs/levels/"; a bare file
    // name gives ".".
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    char name[32];
    // Two digits at least, as in the link print_guide() writes: level 7 is "route-07.png".
    std::snprintf(name, sizeof name, "route-%02d.png", level);
    return dir + "/../docs/levels/" + name;
}

}  // namespace

int print_guide(const char* catalogue, int tries)
{
    const std::vector<std::string> ideas = read_hints(catalogue, "level");
    const std::vector<std::string> nudges = read_hints(catalogue, "nudge");
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        if (ideas[level - 1].empty() || nudges[level - 1].empty()) {
            std::fprintf(stderr, "pelk_levels: no idea or nudge for level %d in %s\n", level, catalogue);
            return 1;
        }
    }
    // The table stands above the sections, so every level is measured before any is printed.
    std::vector<Measures> all;
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        all.push_back(analyse_level(level, tries));
    }
    std::printf("%s", GUIDE_TOP);
    print_measures(all, true);
    std::printf("\n## The catalogue\n");
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        // The nudge goes into the first fold and the idea into the second. The blank lines around
        // them let markdown inside the HTML tags still be rendered.
        std::printf("\n### Level %d\n\n![level %d](levels/level-%02d.png)\n\n"
                    "<details><summary>First hint: where to look</summary>\n\n%s\n\n</details>\n\n"
                    "<details><summary>Second hint: the idea</summary>\n\n%s\n\n</details>\n",
                    level, level, level, nudges[level - 1].c_str(), ideas[level - 1].c_str());
        // Opened only to see whether the picture exists; without it the level gets no third fold.
        if (std::ifstream(route_picture(catalogue, level)).good()) {
            std::printf("\n<details><summary>Truly stuck: the route</summary>\n\n"
                        "![level %d, the stored route](levels/route-%02d.png)\n\n</details>\n",
                        level, level);
        }
    }
    return 0;
}
