// The web machine: the game in a browser page. Keys, the page's touch pad
// and a gamepad stand in for the console's controls; the page's canvas is
// the console's screen.
//
// The build links the game with --wrap for the calls sdl_calls.def gives the
// web (SDL_PollEvent, SDL_GetTicks, SDL_Delay, SDL_Flip, SDL_SetColorKey,
// SDL_UpperBlit, SDL_FillRect, SDL_JoystickOpen), so the game's own calls pass through here:
// - keys become the console's button events and pad mask through the
//   desktop's key table; the gamepad and the touch pad are read once a frame
//   and reach the game the same way;
// - the game's clock stands still while the page is hidden, so the
//   countdown and every frame wait resume where they were;
// - a frame wait costs one yield to the browser, not one per millisecond:
//   SDL_Delay moves the game's clock on at once, and the next frame's first
//   poll sleeps until the page's clock has caught up. A frame that starts on
//   time reads its clock as the time its wait ended, so that neither the
//   browser waking it late nor its own drawing lengthens it: play keeps its
//   10 ms frames as the desktop's do;
// - the browser's canvas has no colour key, so a keyed picture has its key
//   colour made transparent instead;
// - the game redraws its whole screen every frame, mostly the same picture:
//   its blits and fills are noted, not done, and at the flip only the parts
//   where they differ from the frame before are drawn (desktop_draw.h),
//   off the page; the page's canvas takes those parts at most once per
//   animation frame. A frame that changed nothing draws nothing;
// - the page's clock is a 32-bit tick like SDL's and wraps as it does:
//   every comparison takes the signed difference of two ticks;
// - a click or tap on the picture is a confirm press on the screens that go
//   on by buttons alone (a frame that did not read the pad mask).
// The page's side of all this is platform/web/machine.js.
#include "desktop_draw.h"
#include "desktop_input.h"
#include "gp2x.h"
#include "lead_clock.h"
#include "sdl_contract.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdint>


// The page's clock in whole ms since start-up, wrapping at 32 bits, standing
// still while the game is paused (hidden, or embedded without focus); before
// SDL starts, the time of day in ms, as the console counted.
EM_JS(uint32_t, page_clock, (), { return pelkMachine.clock(); });

// Returns once the page's clock has reached `tick` (by their signed
// difference) and the game is not paused.
EM_ASYNC_JS(void, page_wait_until, (uint32_t tick), { await pelkMachine.waitUntil(tick); });

// The first gamepad in the browser's standard mapping: the buttons held as a
// bit mask (bit b for button b) and the left stick's two axes in -32767..32767.
EM_JS(uint32_t, page_gamepad, (int* stick), { return pelkMachine.readGamepad(stick); });

// The touch pad: pad bits held now, and pad bits pressed since the last read.
EM_JS(uint32_t, page_touch_held, (), { return pelkMachine.touchHeld(); });
EM_JS(uint32_t, page_touch_presses, (), { return pelkMachine.touchPresses(); });

// A frame is done: the `count` areas of SDL's canvas in `areas` were drawn
// anew, and the page's canvas is to take them.
EM_JS(void, page_frame_shown, (const SDL_Rect* areas, int count), { pelkMachine.frameShown(areas, count); });

// Clicks and taps on the picture since the last read.
EM_JS(int, page_picture_clicks, (), { return pelkMachine.pictureClicks(); });
EM_JS(void, page_toggle_fullscreen, (), { pelkMachine.toggleFullscreen(); });
EM_JS(void, page_ended, (), { pelkMachine.ended(); });

// Makes every pixel of the surface's canvas that has the key's colour transparent.
EM_JS(void, page_key_out, (SDL_Surface* surface, uint32_t key), { pelkMachine.keyOut(SDL.surfaces[surface], key); });

namespace {

constexpr int QUEUE_SIZE = 32;
constexpr int STICK_AXES = 2;
constexpr int PAD_BITS = 32;
constexpr int32_t WAKE_SLACK_MS = 10;  // a frame's wait this short is made at the next frame's

// Standard-mapping gamepad buttons under the numbers Linux gives the same
// buttons of an Xbox-style pad, so that the desktop's gamepad table maps
// them: A, B, Back, Start and the centre button.
constexpr struct {
    int standard;
    int linux_button;
} GAMEPAD_BUTTONS[] = {{0, 0}, {1, 1}, {8, 6}, {9, 7}, {16, 8}};

constexpr struct {
    int standard;
    Uint8 hat;
} GAMEPAD_DPAD[] = {{12, SDL_HAT_UP}, {13, SDL_HAT_DOWN}, {14, SDL_HAT_LEFT}, {15, SDL_HAT_RIGHT}};

bool draining = false;       // a screen is draining the event queue of this frame
SDL_Event queued[QUEUE_SIZE];  // presses from the gamepad and the touch pad for this frame
int queued_count = 0;
int queued_next = 0;
uint32_t gamepad_held = 0;   // standard buttons held at the last read
int stick[STICK_AXES] = {0, 0};
Uint8 hat_held = SDL_HAT_CENTERED;

Drawing drawing;       // the game's screen and its frames' calls (desktop_draw.h)
bool pad_read = false;  // the game read the pad mask since the last flip

// The drawing follows SDL's screen, which the game's video mode makes.
Drawing& screen_drawing()
{
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (screen != drawing.picture || drawing.blit == nullptr) {
        drawing_start(drawing, screen, __real_SDL_UpperBlit, __real_SDL_FillRect);
    }
    return drawing;
}

Uint32 page_ticks()
{
    return page_clock();
}

void page_sleep_until(uint32_t tick)
{
    page_wait_until(tick);
}

// The game's clock: its waits move it on at once (lead_clock.h).
LeadClock game_clock{page_ticks, page_sleep_until, 0, false};

// Hands an event made here to the desktop's translation and queues what comes out.
void offer(SDL_Event e)
{
    if (input_translate(&e) == INPUT_PASS && queued_count < QUEUE_SIZE) {
        queued[queued_count++] = e;
    }
}

void offer_button(int button, bool down)
{
    SDL_Event e{};
    e.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.which = 0;
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    offer(e);
}

void read_gamepad()
{
    int now_stick[STICK_AXES] = {0, 0};
    const uint32_t held = page_gamepad(now_stick);
    const uint32_t changed = held ^ gamepad_held;
    for (const auto& b : GAMEPAD_BUTTONS) {
        if (changed & (1u << b.standard)) {
            offer_button(b.linux_button, (held & (1u << b.standard)) != 0);
        }
    }
    Uint8 hat = SDL_HAT_CENTERED;
    for (const auto& d : GAMEPAD_DPAD) {
        if (held & (1u << d.standard)) {
            hat |= d.hat;
        }
    }
    if (hat != hat_held) {
        hat_held = hat;
        SDL_Event e{};
        e.jhat.type = SDL_JOYHATMOTION;
        e.jhat.which = 0;
        e.jhat.hat = 0;
        e.jhat.value = hat;
        offer(e);
    }
    for (int axis = 0; axis < STICK_AXES; ++axis) {
        if (now_stick[axis] != stick[axis]) {
            stick[axis] = now_stick[axis];
            SDL_Event e{};
            e.jaxis.type = SDL_JOYAXISMOTION;
            e.jaxis.which = 0;
            e.jaxis.axis = static_cast<Uint8>(axis);
            e.jaxis.value = static_cast<Sint16>(now_stick[axis]);
            offer(e);
        }
    }
    gamepad_held = held;
}

// Touches press like the console's buttons: a pad bit newly touched is a
// press of the button with its number.
void read_touch_presses()
{
    const uint32_t presses = page_touch_presses();
    pad_latch(presses);
    for (int bit = 0; bit < PAD_BITS; ++bit) {
        if ((presses & (1u << bit)) && queued_count < QUEUE_SIZE) {
            SDL_Event e{};
            e.jbutton.type = SDL_JOYBUTTONDOWN;
            e.jbutton.which = 0;
            e.jbutton.button = static_cast<Uint8>(bit);
            e.jbutton.state = SDL_PRESSED;
            queued[queued_count++] = e;
        }
    }
}

// The start of a frame: the one yield to the browser, then the inputs that
// are read rather than sent.
void begin_frame()
{
    // A frame whose wait ends within WAKE_SLACK_MS runs on at once, the next
    // one then waiting for both: the page shows at most one frame an
    // animation frame (about 17 ms), so a wake-up for each 10 ms frame of play
    // would show nothing more, and costs the browser a task each.
    if (game_clock.leading && static_cast<int32_t>(game_clock.lead - page_ticks()) > WAKE_SLACK_MS) {
        page_sleep_until(game_clock.lead);
    }
    queued_count = 0;
    queued_next = 0;
    read_gamepad();
    read_touch_presses();
    // On a screen that goes on by buttons alone a click is its confirm;
    // where the pad is read (play, choices, the password) it is no control.
    const int clicks = page_picture_clicks();
    if (clicks > 0 && !pad_read && queued_count < QUEUE_SIZE) {
        SDL_Event e{};
        e.jbutton.type = SDL_JOYBUTTONDOWN;
        e.jbutton.which = 0;
        e.jbutton.button = BTN_CONFIRM;
        e.jbutton.state = SDL_PRESSED;
        queued[queued_count++] = e;
    }
}

bool is_gamepad_event(Uint32 type)
{
    return type == SDL_JOYAXISMOTION || type == SDL_JOYBALLMOTION || type == SDL_JOYHATMOTION ||
           type == SDL_JOYBUTTONDOWN || type == SDL_JOYBUTTONUP;
}

}  // namespace

int __wrap_SDL_PollEvent(SDL_Event* event)
{
    if (event == nullptr) {
        return __real_SDL_PollEvent(event);
    }
    if (!draining) {
        draining = true;
        begin_frame();
    }
    while (__real_SDL_PollEvent(event)) {
        // SDL's own gamepad events use the browser's numbers; the pad is read above.
        if (is_gamepad_event(event->type)) {
            continue;
        }
        switch (input_translate(event)) {
        case INPUT_PASS:
            return 1;
        case INPUT_TOGGLE_FULLSCREEN:
            page_toggle_fullscreen();
            break;
        case INPUT_DROP:
            break;
        }
    }
    if (queued_next < queued_count) {
        *event = queued[queued_next++];
        return 1;
    }
    draining = false;
    return 0;
}

Uint32 __wrap_SDL_GetTicks(void)
{
    return lead_ticks(game_clock);
}

void __wrap_SDL_Delay(Uint32 ms)
{
    // A wait that the next poll would not end (a loop that never polls) sleeps here.
    lead_delay(game_clock, ms);
}

int __wrap_SDL_Flip(SDL_Surface* surface)
{
    pad_latch_clear();
    pad_read = false;
    SDL_Rect areas[MAX_DAMAGE];
    int count = 0;
    if (surface != nullptr && surface == screen_drawing().picture) {
        count = drawing_flip(drawing, areas);
    }
    page_frame_shown(areas, count);
    return __real_SDL_Flip(surface);
}

// The pictures never change after start-up, so a blit into the screen is
// noted by its picture and rectangles and drawn at the flip, where needed.
int __wrap_SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    return drawing_blit(screen_drawing(), src, srcrect, dst, dstrect);
}

int __wrap_SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color)
{
    return drawing_fill(screen_drawing(), dst, rect, color);
}

SDL_Joystick* __wrap_SDL_JoystickOpen(int device_index)
{
    // The page reads the gamepads (read_gamepad); SDL opening one would poll
    // them from start-up on, at a cost even while nobody plays.
    (void)device_index;
    return nullptr;
}

int __wrap_SDL_SetColorKey(SDL_Surface* surface, Uint32 flag, Uint32 key)
{
    if (surface != nullptr && (flag & SDL_SRCCOLORKEY)) {
        page_key_out(surface, key);
    }
    return 0;
}

void gp2x_init(int ticks_per_second, int bpp, int rate, int bits, int stereo,
               int frames_per_second, int solid_font)
{
    // The page plays no sound, and the library's timer, video layer and text
    // printer have no use here.
    (void)ticks_per_second;
    (void)bpp;
    (void)rate;
    (void)bits;
    (void)stereo;
    (void)frames_per_second;
    (void)solid_font;
}

uint32_t gp2x_joystick_read()
{
    pad_read = true;
    // This SDL's key state is indexed by key symbol (not scan code) and spans all of them.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    if (keys == nullptr) {
        return 0;
    }
    return pad_fold_diagonal(input_mask(keys, SDLK_LAST, SDL_GetModState()) | page_touch_held());
}

void gp2x_deinit()
{
    // No console menu to go back to: the page says the game has ended and
    // offers to play again. Returning lets every loop end as on a quit and
    // main return, where leaving by exit() would throw past the page.
    page_ended();
}
