// Keys and gamepad in place of the console's controls: see desktop_input.h.
#include "desktop_input.h"

#include "gp2x.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace {

struct KeyControl {
    SDLKey key;
    int bit;  // pad bit and joystick button number
};

// The keypad's 7, 9, 1 and 3 are the diagonals (bits 1, 7, 3, 5).
constexpr KeyControl KEY_CONTROLS[] = {
    {SDLK_UP, 0},       {SDLK_LEFT, 2},     {SDLK_DOWN, 4},     {SDLK_RIGHT, 6},
    {SDLK_KP8, 0},      {SDLK_KP4, 2},      {SDLK_KP2, 4},      {SDLK_KP6, 6},
    {SDLK_KP7, 1},      {SDLK_KP1, 3},      {SDLK_KP3, 5},      {SDLK_KP9, 7},
    {SDLK_RETURN, 8},   {SDLK_KP_ENTER, 8}, {SDLK_ESCAPE, 9},   {SDLK_SPACE, 13},
    {SDLK_LCTRL, 13},  // a keyboard-mapped handheld's A button
};

// Keys a player gave in PELK_KEYS, looked up before the defaults.
constexpr int MAX_USER_KEYS = 16;
KeyControl user_keys[MAX_USER_KEYS];
int user_key_count = 0;

constexpr struct {
    const char* name;
    int bit;
} CONTROL_NAMES[] = {
    {"up", 0}, {"left", 2}, {"down", 4}, {"right", 6}, {"start", 8}, {"exit", 9}, {"confirm", 13},
};
constexpr size_t MAX_NAME = 32;

// Keys by the names xev gives them, where SDL's differ. The comma separates
// entries, so it goes by its xev name only.
constexpr struct {
    const char* name;
    SDLKey key;
} XEV_NAMES[] = {
    {"Control_L", SDLK_LCTRL},    {"Control_R", SDLK_RCTRL},      {"Alt_L", SDLK_LALT},
    {"Alt_R", SDLK_RALT},         {"Shift_L", SDLK_LSHIFT},       {"Shift_R", SDLK_RSHIFT},
    {"Super_L", SDLK_LSUPER},     {"Super_R", SDLK_RSUPER},       {"Meta_L", SDLK_LMETA},
    {"Meta_R", SDLK_RMETA},       {"Mode_switch", SDLK_MODE},     {"Caps_Lock", SDLK_CAPSLOCK},
    {"Num_Lock", SDLK_NUMLOCK},   {"Scroll_Lock", SDLK_SCROLLOCK}, {"Page_Up", SDLK_PAGEUP},
    {"Prior", SDLK_PAGEUP},       {"Page_Down", SDLK_PAGEDOWN},   {"Next", SDLK_PAGEDOWN},
    {"Sys_Req", SDLK_SYSREQ},     {"KP_Enter", SDLK_KP_ENTER},    {"KP_0", SDLK_KP0},
    {"KP_1", SDLK_KP1},           {"KP_2", SDLK_KP2},             {"KP_3", SDLK_KP3},
    {"KP_4", SDLK_KP4},           {"KP_5", SDLK_KP5},             {"KP_6", SDLK_KP6},
    {"KP_7", SDLK_KP7},           {"KP_8", SDLK_KP8},             {"KP_9", SDLK_KP9},
    {"KP_Insert", SDLK_KP0},      {"KP_End", SDLK_KP1},           {"KP_Down", SDLK_KP2},
    {"KP_Next", SDLK_KP3},        {"KP_Page_Down", SDLK_KP3},     {"KP_Left", SDLK_KP4},
    {"KP_Begin", SDLK_KP5},       {"KP_Right", SDLK_KP6},         {"KP_Home", SDLK_KP7},
    {"KP_Up", SDLK_KP8},          {"KP_Prior", SDLK_KP9},         {"KP_Page_Up", SDLK_KP9},
    {"KP_Decimal", SDLK_KP_PERIOD}, {"KP_Delete", SDLK_KP_PERIOD}, {"KP_Divide", SDLK_KP_DIVIDE},
    {"KP_Multiply", SDLK_KP_MULTIPLY}, {"KP_Subtract", SDLK_KP_MINUS}, {"KP_Add", SDLK_KP_PLUS},
    {"KP_Equal", SDLK_KP_EQUALS}, {"comma", SDLK_COMMA},          {"period", SDLK_PERIOD},
    {"minus", SDLK_MINUS},        {"equal", SDLK_EQUALS},         {"slash", SDLK_SLASH},
    {"backslash", SDLK_BACKSLASH}, {"semicolon", SDLK_SEMICOLON}, {"apostrophe", SDLK_QUOTE},
    {"bracketleft", SDLK_LEFTBRACKET}, {"bracketright", SDLK_RIGHTBRACKET}, {"grave", SDLK_BACKQUOTE},
};

// Pad buttons as Linux numbers them. Both lower face buttons confirm, so
// either habit works. Xbox-style pads, and any pad not known to be laid out
// otherwise: 0 A, 1 B, 6 Back, 7 Start, 8 Guide (9 is the left stick's click).
// PlayStation-style pads, whose 6 and 7 are the triggers L2 and R2:
// 0 cross, 1 circle, 8 Share, 9 Options.
struct PadButton {
    int button;
    int control;
};
constexpr PadButton XBOX_BUTTONS[] = {
    {0, BTN_CONFIRM}, {1, BTN_CONFIRM}, {7, BTN_START}, {6, BTN_EXIT}, {8, BTN_EXIT},
};
constexpr PadButton PLAYSTATION_BUTTONS[] = {
    {0, BTN_CONFIRM}, {1, BTN_CONFIRM}, {9, BTN_START}, {8, BTN_EXIT},
};
// Parts of the names Linux gives PlayStation-style pads (the DualShock 4
// over Bluetooth is plainly "Wireless Controller"); an Xbox name wins.
constexpr const char* PLAYSTATION_NAMES[] = {"playstation", "sony", "dualshock", "dualsense", "ps3", "ps4", "ps5"};
constexpr const char* XBOX_NAMES[] = {"xbox", "x-box", "microsoft"};
constexpr const char* DUALSHOCK4_BLUETOOTH = "Wireless Controller";

constexpr int MAX_PAD_BUTTONS = 32;
constexpr Sint16 STICK_PRESS = 16000;    // a stick counts as pushed past this
constexpr Sint16 STICK_RELEASE = 10000;  // and as back only below this, so it does not chatter
constexpr int STICK_X_AXIS = 0;
constexpr int STICK_Y_AXIS = 1;
constexpr int NO_DIRECTION = -1;

uint32_t pad_buttons_held = 0;  // bit b: pad button b is down
const PadButton* pad_layout = XBOX_BUTTONS;  // the pad's buttons; set from its name at start-up
int pad_layout_size = static_cast<int>(std::size(XBOX_BUTTONS));
bool pad_used = true;           // false: the gamepad is ignored (PELK_PAD=off)
// The fullscreen key pressed and not yet let go (F11 or Return), or
// SDLK_UNKNOWN. The display changes when it is let go: a key still down
// while the window changes can lose its release, and SDL would then take
// it as held and ignore its next press.
SDLKey toggle_key = SDLK_UNKNOWN;
int hat_direction = NO_DIRECTION;
int stick_dx = 0;  // -1, 0, 1 per stick axis
int stick_dy = 0;
int stick_direction = NO_DIRECTION;

bool user_key(SDLKey key)
{
    for (int i = 0; i < user_key_count; ++i) {
        if (user_keys[i].key == key) {
            return true;
        }
    }
    return false;
}

int control_of_key(SDLKey key)
{
    for (int i = 0; i < user_key_count; ++i) {
        if (user_keys[i].key == key) {
            return user_keys[i].bit;
        }
    }
    for (const auto& kc : KEY_CONTROLS) {
        if (kc.key == key) {
            return kc.bit;
        }
    }
    return -1;
}

void make_press(SDL_Event* e, int control)
{
    SDL_Event press{};
    press.jbutton.type = SDL_JOYBUTTONDOWN;
    press.jbutton.which = 0;
    press.jbutton.button = static_cast<Uint8>(control);
    press.jbutton.state = SDL_PRESSED;
    *e = press;
    // Held in the mask at least until this frame is shown, however short the press.
    pad_latch(1u << control);
}

int stick_step(int step, Sint16 value)
{
    if (value >= STICK_PRESS) {
        return 1;
    }
    if (value <= -STICK_PRESS) {
        return -1;
    }
    if (value < STICK_RELEASE && value > -STICK_RELEASE) {
        return 0;
    }
    return step;  // between the two thresholds nothing changes
}

// A source of directions that moved to a new direction presses its button,
// like the console's pad; going back to the centre presses nothing.
InputAction direction_changed(SDL_Event* e, int& held, int now)
{
    if (now == held) {
        return INPUT_DROP;
    }
    held = now;
    if (now == NO_DIRECTION) {
        return INPUT_DROP;
    }
    make_press(e, now);
    return INPUT_PASS;
}

// Alt+Return is the fullscreen key while the Alt held is not a player's key:
// a named key loses its default meaning, and Alt its part in that one. The
// browser's SDL keeps a key's modifiers as a plain number.
bool fullscreen_alt(unsigned mods)
{
    return ((mods & KMOD_LALT) && !user_key(SDLK_LALT)) || ((mods & KMOD_RALT) && !user_key(SDLK_RALT));
}

InputAction translate_key(SDL_Event* e)
{
    const SDLKey key = e->key.keysym.sym;
    if ((key == SDLK_F11 && !user_key(SDLK_F11)) || (key == SDLK_RETURN && fullscreen_alt(e->key.keysym.mod))) {
        toggle_key = key;
        return INPUT_DROP;
    }
    const int control = control_of_key(key);
    if (control >= 0) {
        make_press(e, control);
    }
    return INPUT_PASS;
}

// Copies text[0, len) into name (at most MAX_NAME - 1 characters) without
// spaces around it; false when it is empty or too long.
bool take_name(const char* text, size_t len, char* name)
{
    while (len > 0 && *text == ' ') {
        ++text;
        --len;
    }
    while (len > 0 && text[len - 1] == ' ') {
        --len;
    }
    if (len == 0 || len >= MAX_NAME) {
        return false;
    }
    std::memcpy(name, text, len);
    name[len] = '\0';
    return true;
}

// SDL calls every key it has no name for "unknown key": that names none.
SDLKey key_of_name(const char* name)
{
    for (const auto& xn : XEV_NAMES) {
        if (strcasecmp(xn.name, name) == 0) {
            return xn.key;
        }
    }
    const char* unnamed = SDL_GetKeyName(SDLK_UNKNOWN);
    for (int k = SDLK_UNKNOWN + 1; k < SDLK_LAST; ++k) {
        const char* known = SDL_GetKeyName(static_cast<SDLKey>(k));
        if (known != nullptr && strcasecmp(known, name) == 0 && (unnamed == nullptr || strcasecmp(known, unnamed) != 0)) {
            return static_cast<SDLKey>(k);
        }
    }
    return SDLK_UNKNOWN;
}

const char* name_of_control(int bit)
{
    for (const auto& cn : CONTROL_NAMES) {
        if (cn.bit == bit) {
            return cn.name;
        }
    }
    return "?";
}

// Says why the entry text[0, len) was refused, for the player to find it.
bool refuse(char* why, size_t size, const char* entry, size_t len, const char* reason)
{
    if (why != nullptr && size > 0) {
        std::snprintf(why, size, "\"%.*s\": %s", static_cast<int>(len), entry, reason);
    }
    return false;
}

int control_of_name(const char* name)
{
    for (const auto& cn : CONTROL_NAMES) {
        if (strcasecmp(cn.name, name) == 0) {
            return cn.bit;
        }
    }
    return -1;
}

}  // namespace

void input_reset()
{
    pad_buttons_held = 0;
    toggle_key = SDLK_UNKNOWN;
    hat_direction = NO_DIRECTION;
    stick_dx = 0;
    stick_dy = 0;
    stick_direction = NO_DIRECTION;
    pad_latch_clear();
}

bool input_set_key_map(const char* text, char* why, size_t why_size)
{
    KeyControl parsed[MAX_USER_KEYS];
    int count = 0;
    const char* entry = text;
    while (*entry != '\0') {
        const char* end = std::strchr(entry, ',');
        const size_t len = end != nullptr ? static_cast<size_t>(end - entry) : std::strlen(entry);
        const char* equals = static_cast<const char*>(std::memchr(entry, '=', len));
        char control_name[MAX_NAME];
        char key_name[MAX_NAME];
        if (equals == nullptr) {
            return refuse(why, why_size, entry, len, "not CONTROL=KEY");
        }
        if (count == MAX_USER_KEYS) {
            return refuse(why, why_size, entry, len, "more than 16 entries");
        }
        if (!take_name(entry, static_cast<size_t>(equals - entry), control_name)) {
            return refuse(why, why_size, entry, len, "no control named");
        }
        if (!take_name(equals + 1, len - static_cast<size_t>(equals - entry) - 1, key_name)) {
            return refuse(why, why_size, entry, len, "no key named");
        }
        const int bit = control_of_name(control_name);
        if (bit < 0) {
            return refuse(why, why_size, entry, len, "no such control (up, down, left, right, start, confirm, exit)");
        }
        const SDLKey key = key_of_name(key_name);
        if (key == SDLK_UNKNOWN) {
            return refuse(why, why_size, entry, len, "no key of that name");
        }
        for (int i = 0; i < count; ++i) {
            if (parsed[i].key == key && parsed[i].bit != bit) {
                char reason[64];
                std::snprintf(reason, sizeof reason, "the key is named for %s already", name_of_control(parsed[i].bit));
                return refuse(why, why_size, entry, len, reason);
            }
        }
        parsed[count++] = {key, bit};
        entry = end != nullptr ? end + 1 : entry + len;
    }
    std::copy(parsed, parsed + count, user_keys);
    user_key_count = count;
    return true;
}

void input_clear_key_map()
{
    user_key_count = 0;
}

int pad_button_control(int button)
{
    for (int i = 0; i < pad_layout_size; ++i) {
        if (pad_layout[i].button == button) {
            return pad_layout[i].control;
        }
    }
    return -1;
}

bool input_set_pad_name(const char* name)
{
    auto has = [name](const char* part) {
        const size_t len = std::strlen(part);
        for (const char* at = name; at != nullptr && *at != '\0'; ++at) {
            if (strncasecmp(at, part, len) == 0) {
                return true;
            }
        }
        return false;
    };
    const bool xbox = std::any_of(std::begin(XBOX_NAMES), std::end(XBOX_NAMES), has);
    const bool playstation = !xbox && (std::any_of(std::begin(PLAYSTATION_NAMES), std::end(PLAYSTATION_NAMES), has) ||
                                       (name != nullptr && std::strcmp(name, DUALSHOCK4_BLUETOOTH) == 0));
    pad_layout = playstation ? PLAYSTATION_BUTTONS : XBOX_BUTTONS;
    pad_layout_size = static_cast<int>(playstation ? std::size(PLAYSTATION_BUTTONS) : std::size(XBOX_BUTTONS));
    return playstation;
}

void input_use_pad(bool use)
{
    pad_used = use;
    input_reset();
}

void input_start(int joysticks, const char* pad_name)
{
    const char* keys = std::getenv("PELK_KEYS");
    char why[160] = "";
    if (keys != nullptr && !input_set_key_map(keys, why, sizeof why)) {
        std::fprintf(stderr, "pelk: PELK_KEYS not understood at %s; default keys kept\n", why);
    }
    const char* pad = std::getenv("PELK_PAD");
    if (pad != nullptr && strcasecmp(pad, "off") != 0 && strcasecmp(pad, "on") != 0) {
        std::fprintf(stderr, "pelk: PELK_PAD not understood (\"%s\", not on or off); the gamepad is used\n", pad);
    }
    input_use_pad(pad == nullptr || strcasecmp(pad, "off") != 0);
    input_set_pad_name(joysticks > 0 ? pad_name : nullptr);
}

int direction_of_steps(int dx, int dy)
{
    // Bits go round from up (0) anticlockwise: up-left 1, left 2, ... up-right 7.
    static constexpr int BITS[3][3] = {
        {1, 0, 7},  // dy -1: up-left, up, up-right
        {2, NO_DIRECTION, 6},
        {3, 4, 5},
    };
    return BITS[dy + 1][dx + 1];
}

int direction_of_hat(int hat)
{
    const int dx = (hat & SDL_HAT_LEFT) ? -1 : (hat & SDL_HAT_RIGHT) ? 1 : 0;
    const int dy = (hat & SDL_HAT_UP) ? -1 : (hat & SDL_HAT_DOWN) ? 1 : 0;
    return direction_of_steps(dx, dy);
}

InputAction input_translate(SDL_Event* e)
{
    const bool pad_event = e->type == SDL_JOYBUTTONDOWN || e->type == SDL_JOYBUTTONUP ||
                           e->type == SDL_JOYHATMOTION || e->type == SDL_JOYAXISMOTION;
    if (pad_event && !pad_used) {
        return INPUT_DROP;  // PELK_PAD=off: the controls come from the keys alone
    }
    switch (e->type) {
    case SDL_KEYDOWN:
        return translate_key(e);
    case SDL_KEYUP:
        if (toggle_key != SDLK_UNKNOWN && e->key.keysym.sym == toggle_key) {
            toggle_key = SDLK_UNKNOWN;
            return INPUT_TOGGLE_FULLSCREEN;
        }
        return INPUT_PASS;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        // The pad's own numbers mean nothing to the game: only mapped buttons go through.
        if (e->jbutton.which != 0) {
            return INPUT_DROP;
        }
        const int button = e->jbutton.button;
        const bool down = e->type == SDL_JOYBUTTONDOWN;
        if (button < MAX_PAD_BUTTONS) {
            const uint32_t bit = 1u << button;
            pad_buttons_held = down ? (pad_buttons_held | bit) : (pad_buttons_held & ~bit);
        }
        const int control = pad_button_control(button);
        if (!down || control < 0) {
            return INPUT_DROP;
        }
        make_press(e, control);
        return INPUT_PASS;
    }
    case SDL_JOYHATMOTION:
        if (e->jhat.which != 0 || e->jhat.hat != 0) {
            return INPUT_DROP;
        }
        return direction_changed(e, hat_direction, direction_of_hat(e->jhat.value));
    case SDL_JOYAXISMOTION:
        if (e->jaxis.which != 0) {
            return INPUT_DROP;
        }
        if (e->jaxis.axis == STICK_X_AXIS) {
            stick_dx = stick_step(stick_dx, e->jaxis.value);
        } else if (e->jaxis.axis == STICK_Y_AXIS) {
            stick_dy = stick_step(stick_dy, e->jaxis.value);
        } else {
            return INPUT_DROP;
        }
        return direction_changed(e, stick_direction, direction_of_steps(stick_dx, stick_dy));
    case SDL_JOYBALLMOTION:
        return INPUT_DROP;
    default:
        return INPUT_PASS;
    }
}

uint32_t input_mask(const Uint8* keys, int count, SDLMod mods)
{
    uint32_t mask = 0;
    for (const auto& kc : KEY_CONTROLS) {
        // Return held with Alt is the fullscreen key, not Start.
        if (kc.key == SDLK_RETURN && (fullscreen_alt(mods) || toggle_key == SDLK_RETURN)) {
            continue;
        }
        if (kc.key < count && keys[kc.key] && !user_key(kc.key)) {
            mask |= 1u << kc.bit;
        }
    }
    for (int i = 0; i < user_key_count; ++i) {
        if (user_keys[i].key < count && keys[user_keys[i].key]) {
            mask |= 1u << user_keys[i].bit;
        }
    }
    for (int i = 0; i < pad_layout_size; ++i) {
        if (pad_buttons_held & (1u << pad_layout[i].button)) {
            mask |= 1u << pad_layout[i].control;
        }
    }
    if (hat_direction != NO_DIRECTION) {
        mask |= 1u << hat_direction;
    }
    if (stick_direction != NO_DIRECTION) {
        mask |= 1u << stick_direction;
    }
    return pad_fold_diagonal(mask | pad_latched());
}
