// The web machine's side in the page (see platform/web.cpp): the game's
// clock, the frame wait, key auto-repeat, the gamepad, the touch pad's state
// and the colour key. The page (shell.html) shows the touch pad and sets
// Module.pelkTouch; it learns of the end through Module.pelkEnded. The
// browser test and the benchmark read Module.pelkFrames, the frames shown,
// and may set Module.pelkOnFrame, called with that count after each one.
var pelkMachine = (function () {
    var origin = null;      // performance.now() when the game first read its clock after SDL started
    var hiddenSince = document.hidden ? performance.now() : null;
    var hiddenTotal = 0;    // ms the page was hidden since the origin
    var wakers = [];        // waits that found the page hidden
    var frames = 0;

    function onVisibility() {
        var now = performance.now();
        if (document.hidden) {
            if (hiddenSince === null) {
                hiddenSince = now;
            }
            return;
        }
        if (hiddenSince !== null) {
            hiddenTotal += now - hiddenSince;
            hiddenSince = null;
        }
        var waiting = wakers;
        wakers = [];
        waiting.forEach(function (wake) { wake(); });
    }
    document.addEventListener('visibilitychange', onVisibility);

    // The browser's auto-repeat is not a new press: its key-downs never reach SDL.
    window.addEventListener('keydown', function (e) {
        if (e.repeat) {
            e.stopImmediatePropagation();
            e.preventDefault();
        }
    }, true);

    function exactClock() {
        var now = hiddenSince !== null ? hiddenSince : performance.now();
        if (origin === null) {
            origin = now;
        }
        return now - origin - hiddenTotal;
    }

    // A timer started from a message task is not clamped, as a timer started
    // from a timer is after a few rounds.
    var channel = new MessageChannel();
    var onMessage = null;
    channel.port1.onmessage = function () {
        var run = onMessage;
        onMessage = null;
        run();
    };

    function waitUntil(target) {
        return new Promise(function (resolve) {
            function check() {
                if (hiddenSince !== null) {
                    wakers.push(check);
                    return;
                }
                var left = target - exactClock();
                if (left <= 0) {
                    resolve();
                    return;
                }
                onMessage = function () { setTimeout(check, left); };
                channel.port2.postMessage(0);
            }
            check();
        });
    }

    // The game draws into SDL's canvas, off the page; the page's canvas
    // gets a frame only when it differs from the one shown (web.cpp knows).
    function present() {
        var from = Module.canvas;
        var to = document.getElementById('canvas');
        if (!to || to === from) {
            return;
        }
        if (to.width !== from.width || to.height !== from.height) {
            to.width = from.width;
            to.height = from.height;
        }
        to.getContext('2d').drawImage(from, 0, 0);
    }

    var STICK_SCALE = 32767;
    var touch = Module.pelkTouch = Module.pelkTouch || { held: 0, pressed: 0 };

    return {
        clock: function () {
            if (SDL.startTime === null) {
                return Date.now() % 4294967296;
            }
            return Math.floor(exactClock());
        },
        waitUntil: waitUntil,
        readGamepad: function (stick) {
            var pads = navigator.getGamepads ? navigator.getGamepads() : [];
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
        frameShown: function (changed) {
            if (changed) {
                present();
            }
            Module.pelkFrames = ++frames;
            if (Module.pelkOnFrame) {
                Module.pelkOnFrame(frames);
            }
        },
        toggleFullscreen: function () {
            if (document.fullscreenElement) {
                document.exitFullscreen();
            } else {
                var stage = document.getElementById('stage') || Module.canvas;
                stage.requestFullscreen().catch(function () {});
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
