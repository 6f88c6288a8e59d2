// The web machine's side in the page (see platform/web.cpp): the game's
// clock, the frame wait, key auto-repeat, the gamepad, the touch pad's state,
// the colour key and putting frames on the page's canvas. The page
// (page.js) shows the touch pad and sets Module.pelkTouch, says whether the
// game is paused (Module.pelkPaused, then Module.pelkResume()) and learns of
// the end through Module.pelkEnded. The browser test and the benchmark read
// Module.pelkFrames, the frames shown, and may set Module.pelkOnFrame, called
// with that count after each one.
var pelkMachine = (typeof document === 'undefined') ? null : (function () {
    var TICK_WRAP = 4294967296;  // SDL's ticks are 32 bits
    var origin = null;      // performance.now() when the game first read its clock after SDL started
    var stillSince = null;  // performance.now() when the clock stopped, while it stands
    var stillTotal = 0;     // ms the clock stood since the origin
    var wakers = [];        // waits that found the game paused
    var frames = 0;

    function paused() {
        return document.hidden || (Module.pelkPaused ? Module.pelkPaused() : false);
    }

    // The clock stands while the page is hidden or the page says the game is
    // paused (embedded and without focus); both end here.
    function onPauseChange() {
        var now = performance.now();
        if (paused()) {
            if (stillSince === null) {
                stillSince = now;
            }
            return;
        }
        if (stillSince !== null) {
            stillTotal += now - stillSince;
            stillSince = null;
        }
        var waiting = wakers;
        wakers = [];
        waiting.forEach(function (wake) { wake(); });
    }
    document.addEventListener('visibilitychange', onPauseChange);
    Module.pelkPauseChanged = onPauseChange;
    onPauseChange();

    // The browser's auto-repeat is not a new press: its key-downs never reach SDL.
    window.addEventListener('keydown', function (e) {
        if (e.repeat) {
            e.stopImmediatePropagation();
            e.preventDefault();
        }
    }, true);

    function exactClock() {
        var now = stillSince !== null ? stillSince : performance.now();
        if (origin === null) {
            origin = now;
        }
        return now - origin - stillTotal + (Module.pelkClockStart || 0);
    }

    function ticks() {
        return Math.floor(exactClock()) % TICK_WRAP;
    }

    // A timer started from a message task is not clamped, as a timer started
    // from a timer is after a few rounds; a wait that long needs no detour.
    var TIMER_CLAMP_MS = 4;
    var channel = new MessageChannel();
    var onMessage = null;
    channel.port1.onmessage = function () {
        var run = onMessage;
        onMessage = null;
        run();
    };

    // Waits until the clock has reached `target`, a tick: by their signed
    // difference, so that the wait holds across the clock's wrap.
    function waitUntil(target) {
        return new Promise(function (resolve) {
            function check() {
                if (stillSince !== null) {
                    wakers.push(check);
                    return;
                }
                var left = (target - ticks()) | 0;
                if (left <= 0) {
                    resolve();
                    return;
                }
                if (left >= TIMER_CLAMP_MS) {
                    setTimeout(check, left);
                    return;
                }
                onMessage = function () { setTimeout(check, left); };
                channel.port2.postMessage(0);
            }
            check();
        });
    }

    // The game draws into SDL's canvas, off the page; the parts of it that
    // frames drew anew go onto the page's canvas at the next animation frame.
    var MAX_PENDING = 16;   // more parts than this: the whole picture
    var pending = [];       // [x, y, w, h] drawn anew, not yet on the page
    var presentQueued = false;

    function present() {
        presentQueued = false;
        var from = Module.canvas;
        var to = document.getElementById('canvas');
        if (!to || to === from || pending.length === 0) {
            pending = [];
            return;
        }
        if (to.width !== from.width || to.height !== from.height) {
            to.width = from.width;
            to.height = from.height;
            pending = [[0, 0, from.width, from.height]];
        }
        var ctx = to.getContext('2d');
        pending.forEach(function (a) {
            ctx.drawImage(from, a[0], a[1], a[2], a[3], a[0], a[1], a[2], a[3]);
        });
        pending = [];
    }

    function queue(x, y, w, h) {
        if (w <= 0 || h <= 0) {
            return;
        }
        if (pending.length >= MAX_PENDING) {
            pending = [[0, 0, Module.canvas.width, Module.canvas.height]];
        } else {
            pending.push([x, y, w, h]);
        }
        if (!presentQueued) {
            presentQueued = true;
            requestAnimationFrame(present);
        }
    }

    // Reading the gamepads, or only listening for them, keeps the browser
    // polling them for good, about 1 % of a core: the page listens once it
    // has seen its player (page.js), and reads them once one is seen.
    var gamepadSeen = false;
    var gamepadsAwake = false;
    Module.pelkWakeGamepads = function () {
        if (!gamepadsAwake) {
            gamepadsAwake = true;
            window.addEventListener('gamepadconnected', function () { gamepadSeen = true; });
        }
    };

    var STICK_SCALE = 32767;
    var touch = Module.pelkTouch = Module.pelkTouch || { held: 0, pressed: 0 };
    var clicks = 0;
    Module.pelkPictureClicked = function () { ++clicks; };

    return {
        clock: function () {
            if (SDL.startTime === null) {
                return Date.now() % TICK_WRAP;
            }
            return ticks();
        },
        waitUntil: waitUntil,
        // The page's canvas now, for a reader that cannot wait for the next animation frame.
        flush: present,
        readGamepad: function (stick) {
            var pads = gamepadSeen && navigator.getGamepads ? navigator.getGamepads() : [];
            var pad = null;
            for (var i = 0; i < pads.length && pad === null; ++i) {
                if (pads[i] && pads[i].connected && pads[i].mapping === 'standard') {
                    pad = pads[i];
                }
            }
            var held = 0;
            var axes = [0, 0];
            if (pad !== null) {
                for (var b = 0; b < pad.buttons.length && b < 32; ++b) {
                    if (pad.buttons[b].pressed) {
                        held |= 1 << b;
                    }
                }
                for (var a = 0; a < 2 && a < pad.axes.length; ++a) {
                    axes[a] = Math.round(Math.max(-1, Math.min(1, pad.axes[a])) * STICK_SCALE);
                }
                if (held !== 0 && Module.pelkInputUsed) {
                    Module.pelkInputUsed('gamepad');
                }
            }
            HEAP32[stick >> 2] = axes[0];
            HEAP32[(stick >> 2) + 1] = axes[1];
            return held >>> 0;
        },
        touchHeld: function () {
            return touch.held >>> 0;
        },
        touchPresses: function () {
            var pressed = touch.pressed;
            touch.pressed = 0;
            return pressed >>> 0;
        },
        pictureClicks: function () {
            var n = clicks;
            clicks = 0;
            return n;
        },
        // areas: `count` SDL_Rects, which this SDL makes of four ints.
        frameShown: function (areas, count) {
            for (var i = 0; i < count; ++i) {
                var at = (areas >> 2) + i * 4;
                queue(HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
            }
            Module.pelkFrames = ++frames;
            if (Module.pelkOnFrame) {
                Module.pelkOnFrame(frames);
            }
        },
        toggleFullscreen: function () {
            if (Module.pelkToggleFullscreen) {
                Module.pelkToggleFullscreen();
            }
        },
        ended: function () {
            if (Module.pelkEnded) {
                Module.pelkEnded();
            }
        },
        keyOut: function (surface, key) {
            var ctx = surface.ctx;
            var picture = ctx.getImageData(0, 0, surface.width, surface.height);
            var p = picture.data;
            var r = key & 255, g = (key >> 8) & 255, b = (key >> 16) & 255;
            for (var i = 0; i < p.length; i += 4) {
                if (p[i] === r && p[i + 1] === g && p[i + 2] === b) {
                    p[i + 3] = 0;
                }
            }
            ctx.putImageData(picture, 0, 0);
        },
    };
})();
