#include "sim.h"

#include "base/field.h"
#include "gp2x.h"
#include "map_data.h"

#include <cstring>

int sim_frames = 0;
int sim_pushes = 0;
bool passed[MAP_ROWS][MAP_COLS];

void sim_start(int level)
{
    init_maps(level);
    Player = PlayerRecord{};
    attempt_reset();
    sim_frames = 0;
    sim_pushes = 0;
    std::memset(passed, 0, sizeof passed);
    passed[fig_row][fig_col] = true;
}

int sim_frame(uint32_t pad)
{
    countdown_step(FIRST_TICK + static_cast<uint32_t>(sim_frames * SIM_FRAME_MS));
    play_step(pad);
    ++sim_frames;
    passed[fig_row][fig_col] = true;
    return attempt_outcome();
}

int sim_move(int dir)
{
    sim_pushes = 0;
    int outcome = sim_frame(pad_of_dir(dir));
    if (move_state == IDLE) {
        return outcome == OUTCOME_NONE ? -1 : outcome;
    }
    while (outcome == OUTCOME_NONE && move_state != IDLE) {
        // A slide that ends on an arrow begins the push in the same frame.
        const bool arriving = step_count == SLIDE_FRAMES - 1;
        outcome = sim_frame(0);
        if (arriving && move_state != IDLE) {
            ++sim_pushes;
        }
    }
    return outcome;
}

void sim_save(SimSnapshot& s)
{
    save_attempt(s.attempt);
    s.frames = sim_frames;
}

void sim_restore(const SimSnapshot& s)
{
    restore_attempt(s.attempt);
    sim_frames = s.frames;
}

Replay replay_solution(int level, const std::string& moves)
{
    Replay rep;
    sim_start(level);
    for (size_t i = 0; i < moves.size(); ++i) {
        const int dir = dir_of_letter(moves[i]);
        if (dir == IDLE) {
            rep.fault = "bad letter at move " + std::to_string(i + 1);
            break;
        }
        const int outcome = sim_move(dir);
        rep.moves_used = static_cast<int>(i + 1);
        if (sim_pushes > rep.longest_push) {
            rep.longest_push = sim_pushes;
        }
        if (outcome == -1) {
            rep.fault = "move " + std::to_string(i + 1) + " refused";
            break;
        }
        if (outcome == OUTCOME_FELL) {
            rep.fault = "fell at move " + std::to_string(i + 1);
            break;
        }
        if (outcome == OUTCOME_TIME_UP) {
            rep.fault = "time up at move " + std::to_string(i + 1);
            break;
        }
        if (outcome == OUTCOME_DONE) {
            rep.cleared = i + 1 == moves.size();
            if (!rep.cleared) {
                rep.fault = "cleared before its last move";
            }
            break;
        }
    }
    if (rep.fault.empty() && !rep.cleared) {
        rep.fault = "moves end with " + std::to_string(MapData.tiles_left) + " tiles left";
    }
    rep.frames = sim_frames;
    rep.time_left = MapData.time;
    rep.points = Player.score;
    return rep;
}
