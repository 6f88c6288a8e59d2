/*
 * Steps the engine frame by frame to try single moves and whole routes on a level. sim_start loads
 * the level and resets the attempt, sim_frame advances clock and play together, and sim_move
 * repeats it until the figure rests; replay_solution feeds a route through these and keeps the
 * first fault. pace_from_here calls play_step itself and counts its own frames, without
 * countdown_step, sim_frames or passed. The engine's state is global, so only one attempt runs at
 * a time.
 */
#include "sim.h"

#include "base/field.h"
#include "gp2x.h"
#include "map_data.h"

#include <cstring>
#include <string>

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
    // The tick comes from the frames already played, so sim_frames must grow only afterwards: at
    // 10 ms a frame, frame 0 gives 1000 and frame 100 gives 2000.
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
    // Still idle after the frame with the key means the move never began; an end test that holds
    // on that frame takes precedence over -1.
    if (move_state == IDLE) {
        return outcome == OUTCOME_NONE ? -1 : outcome;
    }
    while (outcome == OUTCOME_NONE && move_state != IDLE) {
        // A slide that ends on an arrow begins the push in the same frame.
        const bool arriving = step_count == SLIDE_FRAMES - 1;
        outcome = sim_frame(0);
        // arriving describes the state before this frame; still moving after it means the figure
        // was carried on, so a slide followed by two pushes counts 2.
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
        // Set before the outcome is tested, so the count includes a move that was refused or ended
        // the attempt.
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

Pace route_pace(int level, const std::string& moves, uint32_t repeat_ms)
{
    sim_start(level);
    return pace_from_here(moves, repeat_ms);
}

Pace pace_from_here(const std::string& moves, uint32_t repeat_ms)
{
    Pace pace;
    const int reaction_frames = (REACTION_MS + SIM_FRAME_MS - 1) / SIM_FRAME_MS;
    const int frame_limit = static_cast<int>(moves.size()) * (reaction_frames + STAND_FRAMES) + 1000;
    int frame = 0;
    int press_at = reaction_frames;  // the first key after a reaction from the first frame
    size_t next = 0;                 // route moves begun
    size_t run_end = 0;              // one past the last move of the run held now
    while (next < moves.size() || move_state != IDLE) {
        if (frame > frame_limit) {
            pace.fault = "move " + std::to_string(next + 1) + " never begins";
            return pace;
        }
        if (next < moves.size() && next == run_end && frame >= press_at) {
            run_end = next;
            // Three equal letters and then a different one give run_end 3 first, and 4 once all
            // three moves have begun.
            while (run_end < moves.size() && moves[run_end] == moves[next]) {
                ++run_end;
            }
        }
        const bool held = next < run_end;
        const uint32_t pad = held ? pad_of_letter(moves[next]) : 0;
        const uint64_t tick = static_cast<uint64_t>(FIRST_TICK) + static_cast<uint64_t>(frame) * SIM_FRAME_MS;
        // With repeat_ms at twice REPEAT_DELAY_MS, the ticks seen advance at half speed, so the
        // repeat takes twice as many frames. The product is formed in 64 bits before narrowing.
        const uint32_t seen = static_cast<uint32_t>(tick * REPEAT_DELAY_MS / repeat_ms);
        const bool was_idle = move_state == IDLE;
        play_step(repeat_step(pad, seen));
        ++frame;
        if (was_idle && move_state != IDLE && held) {
            ++next;
            if (next == run_end) {
                // frame has already been incremented, so frame - 1 is the one that began the run's
                // last move: 100 there, with 550 ms as 55 frames, gives 155.
                press_at = frame - 1 + reaction_frames;
            }
        }
        // attempt_outcome is not consulted on this path, so a fall is recognised by the figure
        // resting on a hole.
        if (move_state == IDLE && Map[fig_row][fig_col].kind == KIND_HOLE) {
            pace.fault = "fell at move " + std::to_string(next);
            return pace;
        }
    }
    for (size_t i = 1; i < moves.size(); ++i) {
        pace.turns += moves[i] != moves[i - 1] ? 1 : 0;
    }
    if (MapData.tiles_left != 0) {
        pace.fault = std::to_string(MapData.tiles_left) + " tiles left";
    }
    pace.seconds = frame * SIM_FRAME_MS / 1000.0;
    return pace;
}
