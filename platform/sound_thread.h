// Internal to the platform layer: the sound thread both machines share.
#pragma once

// Starts the thread that calls gp2x_sound_frame with blocks for the given
// rate, sample width, channel count and block rate; a second start does nothing.
void sound_thread_start(int rate, int bits, int stereo, int blocks_per_second);

// Stops and joins the thread; harmless when it is not running.
void sound_thread_stop();

// True from a start until the next stop.
bool sound_thread_running();

// Blocks handed to gp2x_sound_frame so far (for tests).
long sound_blocks_done();
