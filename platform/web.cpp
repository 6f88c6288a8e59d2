// The web machine: the game in a browser page. Keys, the page's touch pad
// and a gamepad stand in for the console's controls; the page's canvas is
// the console's screen.
//
// The build links the game with --wrap for the calls sdl_calls.def gives the
// web (SDL_PollEvent, SDL_GetTicks, SDL_Delay, SDL_Flip, SDL_SetColorKey,
// SDL_UpperBlit, SDL_FillRect), so the game's own calls pass through here:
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
// - the game draws off the page and redraws the whole screen every frame; a
//   frame whose blits and fills are those of the frame shown before is the
//   same picture and is not shown again, so an idle screen costs the browser
//   no redrawing.
// The page's side of all this is platform/web/machine.js.
#include "desktop_input.h"
#include "gp2x.h"
#include "lead_clock.h"
#include "sdl_contract.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdint>


// The page's clock in whole ms since start-up, standing still while the page
// is hidden; before SDL starts, the time of day in ms, as the console counted.
EM_JS(double, page_clock, (), { return pelkMachine.clock(); });

// Returns once the page's clock has reached `ms` and the page is visible.
EM_ASYNC_JS(void, page_wait_until, (double ms), { await pelkMachine.waitUntil(ms); });

// The first gamepad in the browser's standard mapping: the buttons held as a
// bit mask (bit b for button b) and the left stick's two axes in -32767..32767.
EM_JS(uint32_t, page_gamepad, (int* stick), { return pelkMachine.readGamepad(stick); });

// The touch pad: pad bits held now, and pad bits pressed since the last read.
EM_JS(uint32_t, page_touch_held, (), { return pelkMachine.touchHeld(); });
EM_JS(uint32_t, page_touch_presses, (), { return pelkMachine.touchPresses(); });

// A frame is done; `changed` when it differs from the one on the page.
EM_JS(void, page_frame_shown, (bool changed), { pelkMachine.frameShown(changed); });
EM_JS(void, page_toggle_fullscreen, (), { pelkMachine.toggleFullscreen(); });
EM_JS(void, page_ended, (), { pelkMachine.ended(); });

// Makes every pixel of the surface's canvas that has the key's colour transparent.
EM_JS(void, page_key_out, (SDL_Surface* surface, uint32_t key), { pelkMachine.keyOut(SDL.surfaces[surface], key); });

namespace {

constexpr int QUEUE_SIZE = 32;
constexpr int STICK_AXES = 2;
constexpr int PAD_BITS = 32;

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

constexpr uint64_t FNV_OFFSET = 14695981039346656037ULL;
constexpr uint64_t FNV_PRIME = 1099511628211ULL;
uint64_t drawing = FNV_OFFSET;  // hash of this frame's blits and fills so far
uint64_t shown = 0;             // the hash of the frame on the page
bool shown_any = false;

void hash_value(uint64_t v)
{
    drawing = (drawing ^ v) * FNV_PRIME;
}

void hash_rect(const SDL_Rect* r)
{
    if (r == nullptr) {
        hash_value(~0ULL);
        return;
    }
    hash_value(static_cast<uint64_t>(static_cast<uint16_t>(r->x)) << 48 |
               static_cast<uint64_t>(static_cast<uint16_t>(r->y)) << 32 |
               static_cast<uint64_t>(static_cast<uint16_t>(r->w)) << 16 | static_cast<uint16_t>(r->h));
}

Uint32 page_ticks()
{
    return static_cast<Uint32>(page_clock());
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
    lead_catch_up(game_clock);
    queued_count = 0;
    queued_next = 0;
    read_gamepad();
    read_touch_presses();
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
    const bool changed = !shown_any || drawing != shown;
    shown = drawing;
    shown_any = true;
    drawing = FNV_OFFSET;
    page_frame_shown(changed);
    return __real_SDL_Flip(surface);
}

// The pictures never change after start-up, so a blit is known by its
// surfaces and rectangles (taken before SDL clips them).
int __wrap_SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    hash_value(reinterpret_cast<uintptr_t>(src));
    hash_value(reinterpret_cast<uintptr_t>(dst));
    hash_rect(srcrect);
    hash_rect(dstrect);
    return __real_SDL_UpperBlit(src, srcrect, dst, dstrect);
}

int __wrap_SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color)
{
    hash_value(reinterpret_cast<uintptr_t>(dst));
    hash_rect(rect);
    hash_value(color);
    return __real_SDL_FillRect(dst, rect, color);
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
    // This SDL's key state is indexed by key symbol (not scan code) and spans all of them.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    if (keys == nullptr) {
        return 0;
    }
    return pad_fold_diagonal(input_mask(keys, SDLK_LAST, SDL_GetModState()) | page_touch_held());
}

void gp2x_deinit()
{
    // No console menu to go back to: the page says the game has ended.
    page_ended();
    emscripten_force_exit(0);
}
