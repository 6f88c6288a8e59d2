// The page around the game (pelk.html): the picture's size, the touch pad,
// the line of controls, loading and its failures, the end of the game,
// fullscreen, embedding in another site's page, the manifest and the
// service worker. It runs first in pelk.js; machine.js, the web machine's
// side, comes after it.
//
// pelk.js is also the page's service worker (so that the page stays three
// files): in a worker's scope there is no document, and this file makes the
// worker that keeps the three files for offline play instead.
var pelkPage = (typeof document === 'undefined') ? (function () {
    var BUILD = '@PELK_BUILD@';  // the build's hash, written in after the link
    var FILES = ['pelk.html', 'pelk.js', 'pelk.wasm'];
    var scope = self.registration.scope;
    // One cache per folder and build: pages in other folders of the host keep theirs.
    var prefix = 'pelk ' + scope + ' ';
    var cacheName = prefix + BUILD;
    Module.instantiateWasm = function () { return {}; };  // the worker runs no game

    self.addEventListener('install', function (event) {
        event.waitUntil(caches.open(cacheName).then(function (cache) {
            return cache.addAll(FILES.map(function (f) { return new Request(scope + f, { cache: 'reload' }); }));
        }).then(function () { return self.skipWaiting(); }));
    });
    self.addEventListener('activate', function (event) {
        event.waitUntil(caches.keys().then(function (names) {
            return Promise.all(names.filter(function (n) {
                return n.indexOf(prefix) === 0 && n !== cacheName;
            }).map(function (n) { return caches.delete(n); }));
        }).then(function () { return self.clients.claim(); }));
    });
    self.addEventListener('fetch', function (event) {
        var url = new URL(event.request.url);
        var path = url.origin + url.pathname;
        if (event.request.method !== 'GET' || path.indexOf(scope) !== 0 ||
            FILES.indexOf(path.slice(scope.length)) < 0) {
            return;
        }
        // The build this worker keeps, whole; the network only for what it lacks.
        event.respondWith(caches.open(cacheName).then(function (cache) {
            return cache.match(path);
        }).then(function (hit) { return hit || fetch(event.request); }));
    });
    return null;
})() : (function () {
    var W = 320, H = 240;
    var stage = document.getElementById('stage');
    var screenArea = document.getElementById('screen');
    var picture = document.getElementById('canvas');
    var dpad = document.getElementById('dpad');
    var overlay = document.getElementById('overlay');
    var message = document.getElementById('message');
    var progress = document.getElementById('progress');
    var retry = document.getElementById('retry');
    var help = document.getElementById('help');
    var fullscreenButton = document.getElementById('fullscreen');
    var padToggle = document.getElementById('pad-toggle');
    var script = document.currentScript ? document.currentScript.src : location.href;
    var stuck = document.getElementById('stuck');
    if (stuck) {
        stuck.remove();
    }

    var embedded = window.self !== window.top;
    var focused = !embedded || document.hasFocus();
    var inCache = false;    // between pagehide and pageshow (the back-forward cache)
    var running = false;    // the game has started
    var failed = false;
    var ended = false;
    var policyRefused = false;

    // --- the overlay: loading, failures, the end, "click to play" ----------
    function showOverlay(text, options) {
        options = options || {};
        overlay.hidden = false;
        overlay.classList.toggle('embedded', !!options.embedded);
        message.textContent = text;
        progress.hidden = !options.progress;
        retry.hidden = !options.button;
        if (options.button) {
            retry.textContent = options.button;
        }
    }

    function updateOverlay() {
        if (failed || ended) {
            return;
        }
        if (!running) {
            return;  // the loading view stays
        }
        if (embedded && !focused) {
            showOverlay('Click to play', { embedded: true });
        } else {
            overlay.hidden = true;
        }
    }

    function fail(text) {
        if (failed || ended) {
            return;
        }
        failed = true;
        showOverlay(text, { button: 'Retry' });
    }
    retry.addEventListener('click', function () { location.reload(); });
    overlay.addEventListener('click', function (e) {
        if (e.target !== retry && embedded && running) {
            window.focus();
        }
    });

    document.addEventListener('securitypolicyviolation', function () { policyRefused = true; });

    // --- loading pelk.wasm, with its progress and what can go wrong ---------
    var POLICY = "The host's Content-Security-Policy does not allow WebAssembly: its script-src must include " +
        "'wasm-unsafe-eval'. The host's settings must allow it; nothing in the page can.";

    function loadingAt(loaded, total) {
        if (total > 0 && loaded <= total) {
            progress.max = total;
            progress.value = loaded;
            message.textContent = 'Loading\u2026 ' + Math.floor(100 * loaded / total) + ' %';
        } else {
            progress.removeAttribute('value');
            message.textContent = 'Loading\u2026 ' + Math.floor(loaded / 1024) + ' KB';
        }
    }

    function fetchWasm(url) {
        return fetch(url, { credentials: 'same-origin' }).then(function (response) {
            if (!response.ok) {
                throw { say: 'pelk.wasm could not be loaded: the host answered ' + response.status + ' ' +
                    response.statusText + '. Put pelk.wasm in the same folder as pelk.html and pelk.js, then retry.' };
            }
            var total = Number(response.headers.get('Content-Length')) || 0;
            if (!response.body || !response.body.getReader) {
                return response.arrayBuffer();
            }
            var reader = response.body.getReader();
            var parts = [];
            var loaded = 0;
            function next() {
                return reader.read().then(function (part) {
                    if (part.done) {
                        var bytes = new Uint8Array(loaded);
                        var at = 0;
                        parts.forEach(function (p) { bytes.set(p, at); at += p.length; });
                        return bytes.buffer;
                    }
                    parts.push(part.value);
                    loaded += part.value.length;
                    loadingAt(loaded, total);
                    return next();
                });
            }
            return next();
        }, function () {
            throw { say: 'pelk.wasm could not be fetched: the connection failed. Check the network, then retry.' };
        });
    }

    function failedToStart(error) {
        if (error && error.say) {
            fail(error.say);
            return;
        }
        var text = String(error && error.message || error);
        if (policyRefused || /Content Security Policy|unsafe-eval/i.test(text)) {
            fail(POLICY);
        } else if (error instanceof WebAssembly.CompileError) {
            fail('pelk.wasm is damaged or incomplete (' + text + '). Copy it again from the build, then retry.');
        } else if (error instanceof WebAssembly.LinkError) {
            fail('pelk.wasm and pelk.js come from different builds. Copy the three files of one build, then retry.');
        } else {
            fail('The game could not start: ' + text);
        }
    }

    if (location.protocol === 'file:') {
        fail('This page was opened as a file, and browsers load the game only from a web server. ' +
            'Serve the folder over HTTP or HTTPS (for example: python3 -m http.server) and open pelk.html from there.');
    } else if (typeof WebAssembly !== 'object') {
        fail('This browser cannot run WebAssembly, which the game needs. Try a current browser.');
    }
    Module.instantiateWasm = function (imports, receive) {
        if (!failed) {
            showOverlay('Loading\u2026', { progress: true });
            fetchWasm(new URL('pelk.wasm', script).href).then(function (bytes) {
                return WebAssembly.instantiate(bytes, imports);
            }).then(function (result) {
                receive(result.instance, result.module);
            }, failedToStart);
        }
        return {};
    };
    Module.onAbort = function (what) {
        fail('The game stopped with an error (' + what + '). Retry to start it again.');
    };
    Module.onRuntimeInitialized = function () {
        running = true;
        updateOverlay();
        registerWorker();
    };

    // --- the end ------------------------------------------------------------
    Module.pelkEnded = function () {
        if (ended || failed) {
            return;
        }
        ended = true;
        showOverlay('The game has ended.', { button: 'Play again' });
    };

    // --- paused: hidden, embedded without focus, or in the back-forward cache
    function pauseChanged() {
        if (Module.pelkPauseChanged) {
            Module.pelkPauseChanged();
        }
        updateOverlay();
    }
    Module.pelkPaused = function () { return (embedded && !focused) || inCache; };
    window.addEventListener('focus', function () { focused = true; pauseChanged(); });
    window.addEventListener('blur', function () { focused = !embedded; pauseChanged(); });
    window.addEventListener('pagehide', function () { inCache = true; pauseChanged(); });
    window.addEventListener('pageshow', function () { inCache = false; pauseChanged(); });
    if (embedded) {
        window.focus();
    }
    // A page with an unload handler is kept out of the back-forward cache; the
    // browser's SDL adds one only to send a quit that no page would see.
    var addListener = window.addEventListener;
    window.addEventListener = function (type) {
        if (type !== 'unload') {
            addListener.apply(this, arguments);
        }
    };

    // Once focused, the game's keys never scroll the page, nor the page around it.
    var SCROLL_KEYS = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ', 'PageUp', 'PageDown', 'Home', 'End'];
    addListener.call(window, 'keydown', function (e) {
        if (SCROLL_KEYS.indexOf(e.key) >= 0 || (e.key === 'Enter' && e.target !== retry)) {
            e.preventDefault();
        }
        useInput('keys');
    });

    // The player is here: a key, the mouse or a finger on the page.
    ['keydown', 'pointerdown', 'pointermove', 'touchstart'].forEach(function (type) {
        addListener.call(window, type, function () {
            if (Module.pelkWakeGamepads) {
                Module.pelkWakeGamepads();
            }
        }, { once: true, capture: true, passive: true });
    });

    // --- the controls of the input in use -----------------------------------
    var HELP = {
        keys: 'Arrows: move \u00b7 Return or Space: confirm, pause \u00b7 Escape in the title menu: leave \u00b7 ' +
            'a click on the picture turns a page',
        touch: 'Pad: move (slide for a diagonal) \u00b7 OK or START: confirm, pause \u00b7 ' +
            'a tap on the picture turns a page',
        gamepad: 'D-pad or stick: move \u00b7 A, B or Start: confirm, pause \u00b7 Back in the title menu: leave',
    };
    var inputInUse = null;
    function useInput(kind) {
        if (kind !== inputInUse) {
            inputInUse = kind;
            help.textContent = HELP[kind];
        }
    }
    Module.pelkInputUsed = useInput;

    // --- the picture's size: whole multiples in device pixels ---------------
    function fit() {
        var dpr = window.devicePixelRatio || 1;
        var w = screenArea.clientWidth, h = screenArea.clientHeight;
        var scale = Math.floor(Math.min(w * dpr / W, h * dpr / H));
        var cw = scale >= 1 ? W * scale / dpr : Math.min(w, h * W / H);
        var ch = scale >= 1 ? H * scale / dpr : Math.min(h, w * H / W);
        document.documentElement.style.setProperty('--pelk-width', cw + 'px');
        document.documentElement.style.setProperty('--pelk-height', ch + 'px');
    }

    // --- the touch pad: on phones, and once a touch is seen; it can be hidden
    // Pad bits as the console numbers its controls.
    var UP = 0, LEFT = 2, DOWN = 4, RIGHT = 6;
    // Around the pad from right, anticlockwise: each direction has 60 degrees,
    // each diagonal the 30 between two of them.
    var SECTORS = [[30, RIGHT], [60, 7], [120, UP], [150, 1], [210, LEFT], [240, 3], [300, DOWN], [330, 5], [360, RIGHT]];
    var DEAD_ZONE = 0.18;  // of the pad's radius: the middle holds nothing
    var ARROWS = [[UP, 'up'], [LEFT, 'left'], [DOWN, 'down'], [RIGHT, 'right']];
    var touch = { held: 0, pressed: 0 };
    var touches = {};  // touch id -> pad bit it holds, or -1

    function showPad() {
        if (!document.body.classList.contains('touch')) {
            document.body.classList.add('touch');
            fit();
        }
    }
    padToggle.addEventListener('click', function () {
        var hide = !document.body.classList.contains('padless');
        document.body.classList.toggle('padless', hide);
        padToggle.textContent = hide ? 'Show pad' : 'Hide pad';
        fit();
    });

    function directionAt(t) {
        var r = dpad.getBoundingClientRect();
        var dx = t.clientX - (r.left + r.width / 2);
        var dy = (r.top + r.height / 2) - t.clientY;
        if (Math.hypot(dx, dy) < DEAD_ZONE * r.width / 2) {
            return -1;
        }
        var angle = (Math.atan2(dy, dx) * 180 / Math.PI + 360) % 360;
        for (var i = 0; i < SECTORS.length; ++i) {
            if (angle < SECTORS[i][0]) {
                return SECTORS[i][1];
            }
        }
        return RIGHT;
    }

    function controlAt(el) {
        if (el && el.dataset && el.dataset.bit !== undefined) {
            return Number(el.dataset.bit);
        }
        return null;
    }

    function show() {
        ARROWS.forEach(function (a) {
            var bits = touch.held & 0xff;
            // A diagonal lights both of its neighbours.
            var on = bits & ((1 << a[0]) | (1 << ((a[0] + 1) % 8)) | (1 << ((a[0] + 7) % 8)));
            document.getElementById(a[1]).classList.toggle('on', on !== 0);
        });
        document.querySelectorAll('.button').forEach(function (b) {
            b.classList.toggle('on', (touch.held & (1 << Number(b.dataset.bit))) !== 0);
        });
    }

    function onTouch(e) {
        showPad();
        useInput('touch');
        // The page's own buttons and the overlay take taps as clicks.
        if (e.target && e.target.closest && e.target.closest('button, #overlay')) {
            return;
        }
        var lifted = e.type === 'touchend' || e.type === 'touchcancel';
        for (var i = 0; i < e.changedTouches.length; ++i) {
            var t = e.changedTouches[i];
            var was = touches.hasOwnProperty(t.identifier) ? touches[t.identifier] : null;
            if (lifted) {
                delete touches[t.identifier];
                continue;
            }
            var now;
            if (e.type === 'touchstart') {
                var el = document.elementFromPoint(t.clientX, t.clientY);
                now = controlAt(el);
                if (now === null && dpad.contains(el)) {
                    now = directionAt(t);
                } else if (now === null) {
                    if (el === picture) {
                        Module.pelkPictureClicked();
                    }
                    continue;
                }
            } else if (was === null) {
                continue;
            } else if (was >= 0 && was < 8 || was === -1) {
                now = directionAt(t);  // a finger on the pad slides between directions
            } else {
                now = was;             // a finger on a button keeps it
            }
            // A newly held control is a press, as a new direction is on the console's pad.
            if (now >= 0 && now !== was) {
                touch.pressed |= 1 << now;
            }
            touches[t.identifier] = now;
        }
        e.preventDefault();
        var held = 0;
        for (var id in touches) {
            if (touches[id] >= 0) {
                held |= 1 << touches[id];
            }
        }
        touch.held = held;
        show();
    }
    ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
        document.addEventListener(type, onTouch, { passive: false });
    });
    picture.addEventListener('click', function () { Module.pelkPictureClicked(); });

    // A phone: its main pointer is a finger. A laptop with a touch screen gets
    // the pad at its first touch.
    var phone = window.matchMedia && matchMedia('(pointer: coarse)').matches;
    if (phone) {
        showPad();
    }
    useInput(phone ? 'touch' : 'keys');

    // --- fullscreen -----------------------------------------------------------
    function note(text) {
        help.textContent = text;
        inputInUse = null;
    }
    function toggleFullscreen() {
        if (document.fullscreenElement) {
            document.exitFullscreen().catch(function () {});
        } else if (!document.fullscreenEnabled) {
            note(embedded ? 'The page around the game does not allow fullscreen (its iframe needs allow="fullscreen").'
                : 'This browser does not allow fullscreen here.');
        } else {
            stage.requestFullscreen().catch(function (e) { note('Fullscreen was refused: ' + e.message); });
        }
    }
    Module.pelkToggleFullscreen = toggleFullscreen;
    fullscreenButton.addEventListener('click', toggleFullscreen);
    document.addEventListener('fullscreenchange', function () {
        fullscreenButton.textContent = document.fullscreenElement ? 'Leave fullscreen' : 'Fullscreen';
        fit();
    });
    // The page's buttons take no focus, so that Return and Space stay the game's.
    [fullscreenButton, padToggle].forEach(function (b) {
        b.addEventListener('mousedown', function (e) { e.preventDefault(); });
    });
    window.addEventListener('resize', fit);
    // The area's size in device pixels changes with the layout, and alone
    // when the window moves to another screen or is zoomed.
    if (window.ResizeObserver) {
        try {
            new ResizeObserver(fit).observe(screenArea, { box: 'device-pixel-content-box' });
        } catch (e) {
            new ResizeObserver(fit).observe(screenArea);
        }
    }
    fit();

    // --- installing: the manifest, the service worker -------------------------
    // The manifest is data in the page, with its addresses whole: a host may
    // serve the three files from any folder.
    var icons = (document.querySelector('meta[name="pelk-icons"]') || { content: '' }).content.split(' ');
    var page = location.href.split('#')[0].split('?')[0];
    var manifest = {
        name: 'pelk',
        short_name: 'pelk',
        description: (document.querySelector('meta[name="description"]') || { content: '' }).content,
        id: page,
        start_url: page,
        scope: new URL('.', page).href,
        display: 'standalone',
        background_color: '#000000',
        theme_color: '#000000',
        icons: [
            { src: icons[0], sizes: '192x192', type: 'image/png', purpose: 'any' },
            { src: icons[1], sizes: '512x512', type: 'image/png', purpose: 'any' },
        ],
    };
    var link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'data:application/manifest+json,' + encodeURIComponent(JSON.stringify(manifest));
    document.head.appendChild(link);

    function registerWorker() {
        if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) {
            return;
        }
        navigator.serviceWorker.register(script, { scope: './' }).catch(function (e) {
            console.warn('pelk: no offline play: ' + e);
        });
    }

    window.Module = Module;
    Module.canvas = document.createElement('canvas');  // SDL's screen; shown in #canvas
    Module.pelkTouch = touch;
    Module.print = function (text) { console.log(text); };
    Module.printErr = function (text) { console.warn(text); };
    return { fit: fit };
})();
