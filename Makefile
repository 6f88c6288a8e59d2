# pelk: `make run` sets up, builds the game alone and starts it; `make test`
# sets up, builds everything and runs every test, also under AddressSanitizer
# and UBSan; `make check` builds and runs the quick headless tier only.
# The other targets build only the program they run.
BUILD := build
ASAN_BUILD := build-asan
WEB_BUILD := build-web
JOBS := $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_WEB_DIR=$(CURDIR)/$(WEB_BUILD)

.PHONY: all setup configure build game build-asan run test check bench assets contact-sheet levels-dump levels-doc clean screenshots

all: build

setup:
	@sh tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

# Everything: the game, its tools, tests and benchmarks.
build: configure
	@cmake --build $(BUILD) -j$(JOBS) >&2

# The game alone, quietly: only the compiler's warnings and errors show.
game: configure
	@echo "building pelk" >&2
	@cmake --build $(BUILD) -j$(JOBS) --target pelk >/dev/null

build-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPELK_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS) >&2

run: game
	@./$(BUILD)/pelk

# The port's tests (label port) run after its zip is built, in port-check.
test: build build-asan web
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -LE port
	cd $(ASAN_BUILD) && ctest --output-on-failure -j$(JOBS) -LE port
	@$(MAKE) --no-print-directory package-check
	@$(MAKE) --no-print-directory cross-test-subset CROSS_ARCH=armhf
	@$(MAKE) --no-print-directory port-check

# The quick tier while working: the normal build and its unit tests
# (headless, no X server, browser or network once set up). One tier alone:
# cd build && ctest -L x11 (or web, package; cross and asan in their builds).
check: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -L unit

# Regenerates the pictures in assets/ (byte for byte the committed ones).
assets: configure
	@cmake --build $(BUILD) -j$(JOBS) --target gen_assets >/dev/null
	./$(BUILD)/tools/gen_assets assets

# All 17 pictures side by side, for review.
contact-sheet: configure
	@cmake --build $(BUILD) -j$(JOBS) --target gen_assets >/dev/null
	./$(BUILD)/tools/gen_assets --contact-sheet contact-sheet.png assets
	@echo "wrote contact-sheet.png"

# Every screen drawn headless by the real code, as PNG files in screenshots/.
screenshots: configure
	@cmake --build $(BUILD) -j$(JOBS) --target pelk_screenshots >/dev/null
	./$(BUILD)/tools/pelk_screenshots screenshots >/dev/null
	@echo "wrote screenshots/"

# The level guide docs/levels.md: every level's picture, hint and measures.
levels-doc: configure
	@cmake --build $(BUILD) -j$(JOBS) --target pelk_screenshots pelk_levels >/dev/null
	./$(BUILD)/tools/pelk_screenshots --levels docs/levels >/dev/null
	./$(BUILD)/tools/pelk_levels guide src/levels.inc > docs/levels.md
	@echo "wrote docs/levels.md"

# The manual page's KEYS and GAMEPAD sections, from the README's controls table.
.PHONY: man
man:
	python3 tools/doc_sync.py man

# Every level as text (layout, start, teleporters, stored solution), for review.
levels-dump: configure
	@cmake --build $(BUILD) -j$(JOBS) --target pelk_levels >/dev/null
	@./$(BUILD)/tools/pelk_levels dump

# Installs the game, its menu entry, icons and manual page under PREFIX;
# DESTDIR=dir stages them below dir. `uninstall` removes what the last
# install wrote, and the folders it made that are left empty (give it the
# same DESTDIR).
PREFIX ?= /usr/local
INSTALL_ENV = $(if $(DESTDIR),DESTDIR=$(abspath $(DESTDIR)))
.PHONY: install uninstall

install: configure
	@cmake --build $(BUILD) -j$(JOBS) --target pelk pelk_icons >/dev/null
	$(INSTALL_ENV) cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	$(INSTALL_ENV) cmake -DMANIFEST=$(BUILD)/install_manifest.txt -DRECORD=$(BUILD)/install_dirs.txt -P dist/uninstall.cmake

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD) build-cross $(PORT_DIR) $(PACKAGES_DIR)

# Reliability and performance. Each of these writes what it printed into
# docs/performance.md, in the block named after it.
DOC_BLOCK := python3 tools/doc_sync.py block docs/performance.md
SOAK_FRAMES ?= 10000000
SOAK_SEED ?= 1
FUZZ_SECONDS ?= 60
FUZZ_BUILD := build-fuzz

.PHONY: soak fuzz bench-callgrind bench-cadence leakcheck golden-hash

# The long random-input run: frames, frames per second, and any broken invariant.
soak: configure
	@cmake --build $(BUILD) -j$(JOBS) --target pelk_random_run >/dev/null
	$(DOC_BLOCK) soak -- ./$(BUILD)/tools/pelk_random_run $(SOAK_FRAMES) $(SOAK_SEED) --save soak-failure.bin

# Fuzzing for FUZZ_SECONDS in its own clang build; findings land in tests/regressions/.
fuzz:
	@sh tools/setup.sh fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELK_FUZZ=ON -DPELK_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target pelk_fuzz >&2
	sh tools/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: configure
	@cmake --build $(BUILD) -j$(JOBS) --target pelk_bench >/dev/null
	$(DOC_BLOCK) bench -- ./$(BUILD)/bench/pelk_bench

# Frames per second and CPU per screen of the real game in Xvfb, on the
# classic SDL 1.2 and on the compatibility layer, at 4x and 2x.
bench-cadence: configure
	@cmake --build $(BUILD) -j$(JOBS) --target pelk_cadence >/dev/null
	$(DOC_BLOCK) bench-cadence -- python3 tools/cadence_bench.py --game $(BUILD)/bench/pelk_cadence \
		--compat $$(sh tools/sdl_compat.sh $(BUILD)/sdl12-compat)

# Instructions per frame under callgrind, next to the bare SDL calls of the same frame.
bench-callgrind: configure
	@cmake --build $(BUILD) -j$(JOBS) --target pelk_bench_driver >/dev/null
	$(DOC_BLOCK) bench-callgrind -- sh bench/callgrind.sh $(BUILD)

# valgrind's leak check over a scripted whole run (program restarts included).
leakcheck: configure
	@cmake --build $(BUILD) -j$(JOBS) --target pelk_random_run >/dev/null
	sh tools/leakcheck.sh $(BUILD)

# Prints and stores the hash of the recorded level-1 run after an intended change.
golden-hash: configure
	@cmake --build $(BUILD) -j$(JOBS) --target pelk_tests >/dev/null
	cd $(BUILD) && PELK_WRITE_GOLDEN=1 SDL_VIDEODRIVER=dummy ./tests/pelk_tests \
		--gtest_filter=Determinism.RecordedLevelOneKeepsItsHash | grep 'level 1 run'

# ARM handhelds and Debian packages. A cross build for CROSS_ARCH (armhf,
# arm64, armel; s390x as a big-endian trial) against Debian's libraries
# unpacked into a sysroot, its programs run under qemu-user.
CROSS_ARCH ?= armhf
CROSS_DIR = build-cross/$(CROSS_ARCH)
CROSS_SYSROOT = $(CURDIR)/$(CROSS_DIR)/sysroot
CROSS_BUILD = $(CROSS_DIR)/build
HOST_ARCH = $(shell dpkg --print-architecture)
PACKAGES_DIR := packages
# make test's share of the emulated tests: the engine, the levels, whole runs.
CROSS_SUBSET := '^(Arrows|Countdown|Crumbling|EndTests|Input|Moves|StandingTimer|Teleporters|MapData|levels_check|Attempt|AttemptEnding|GameOverChoice|WholeRun|Campaign|Determinism)([.]|$$)'

.PHONY: cross-setup cross-configure cross-build cross-test cross-test-subset package package-check

cross-setup:
	@sh tools/setup.sh cross $(CROSS_ARCH)
	@sh tools/cross_sysroot.sh $(CROSS_ARCH) $(CROSS_SYSROOT)

cross-configure: cross-setup
	@cmake -S . -B $(CROSS_BUILD) $(CMAKE_FLAGS) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/cross.cmake \
		-DPELK_CROSS_ARCH=$(CROSS_ARCH) -DPELK_SYSROOT=$(CROSS_SYSROOT) >/dev/null

cross-build: cross-configure
	@cmake --build $(CROSS_BUILD) -j$(JOBS) >&2

# The whole suite under emulation, then the architecture's package: lintian,
# install, run and purge.
cross-test: cross-build
	cd $(CROSS_BUILD) && ctest --output-on-failure -j$(JOBS)
	sh tools/package.sh $(CROSS_ARCH) $(CROSS_BUILD) $(PACKAGES_DIR) $(CROSS_SYSROOT)
	sh tests/package_test.sh $(CROSS_ARCH) $(PACKAGES_DIR)/pelk_*_$(CROSS_ARCH).deb $(CROSS_SYSROOT).apt $(CROSS_SYSROOT)

cross-test-subset: cross-configure
	@cmake --build $(CROSS_BUILD) -j$(JOBS) --target pelk_tests pelk_levels >&2
	cd $(CROSS_BUILD) && ctest --output-on-failure -j$(JOBS) -R $(CROSS_SUBSET)

# The host's package, checked as make test does.
package-check: build
	@sh tools/setup.sh package
	sh tools/package.sh $(HOST_ARCH) $(BUILD) $(PACKAGES_DIR)
	sh tests/package_test.sh $(HOST_ARCH) $(PACKAGES_DIR)/pelk_*_$(HOST_ARCH).deb $(BUILD)/apt

# The three packages: the host's, and armhf and arm64 from cross builds (the
# game and its icons only).
package: build
	@sh tools/setup.sh package
	sh tools/package.sh $(HOST_ARCH) $(BUILD) $(PACKAGES_DIR)
	@for arch in armhf arm64; do \
		$(MAKE) --no-print-directory cross-configure CROSS_ARCH=$$arch && \
		cmake --build build-cross/$$arch/build -j$(JOBS) --target pelk pelk_icons >&2 && \
		sh tools/package.sh $$arch build-cross/$$arch/build $(PACKAGES_DIR) $(CURDIR)/build-cross/$$arch/sysroot || exit 1; \
	done
	@ls -l $(PACKAGES_DIR)/*.deb

# The web build (make web): the game as a static page in build-web/, built
# with Debian's emscripten; `make web-serve` serves it on this machine.
WEB_PORT ?= 8000
# Debian's emscripten finds its JavaScript modules (acorn) only through NODE_PATH.
WEB_ENV := NODE_PATH=/usr/share/nodejs
.PHONY: web web-serve

# The page's icons come from the desktop build's make_icon.
web: configure
	@sh tools/setup.sh web
	@cmake --build $(BUILD) -j$(JOBS) --target make_icon >/dev/null
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DPELK_TESTS=OFF \
		-DPELK_MAKE_ICON=$(CURDIR)/$(BUILD)/tools/make_icon >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j$(JOBS) --target pelk_web >&2

web-serve: web
	@echo "pelk: http://127.0.0.1:$(WEB_PORT)/pelk.html"
	cd $(WEB_BUILD) && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# The web page and the desktop game side by side: play frames per second,
# idle title menu CPU, first frame, compressed size.
.PHONY: bench-web
bench-web: build web
	$(DOC_BLOCK) bench-web -- nice -n 10 python3 bench/web_vs_desktop.py --game $(BUILD)/bench/pelk_cadence --web $(WEB_BUILD)

# The handheld port (README, "Handheld port"): packages/pelk.zip for the
# firmwares' ports folder, aarch64 and armhf, built against Debian
# bullseye's C library (glibc 2.31) so that glibc 2.30 and later run it.
PORT_DIR := build-port
PORT_ARCHS := arm64 armhf
PORT_ZIP := $(PACKAGES_DIR)/pelk.zip
.PHONY: port port-build port-roots port-check port-test

port-build:
	@sh tools/setup.sh port
	@for arch in $(PORT_ARCHS); do \
		sh tools/cross_sysroot.sh $$arch $(CURDIR)/$(PORT_DIR)/$$arch/root old-build && \
		cmake -S . -B $(PORT_DIR)/$$arch/build -DCMAKE_BUILD_TYPE=Release -DPELK_TESTS=OFF \
			-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/port.cmake -DPELK_CROSS_ARCH=$$arch \
			-DPELK_SYSROOT=$(CURDIR)/$(PORT_DIR)/$$arch/root >/dev/null && \
		cmake --build $(PORT_DIR)/$$arch/build -j$(JOBS) --target pelk >&2 || exit 1; \
	done

# The title menu as the screenshot, drawn by the real code headless.
port: port-build configure
	@cmake --build $(BUILD) -j$(JOBS) --target pelk_screenshots >/dev/null
	@./$(BUILD)/tools/pelk_screenshots $(PORT_DIR)/screens >/dev/null
	sh tools/port.sh $(PORT_ZIP) $(PORT_DIR)/screens/03-menu.png $(PORT_DIR)/zip \
		$(foreach arch,$(PORT_ARCHS),$(arch):$(PORT_DIR)/$(arch)/build:$(CURDIR)/$(PORT_DIR)/$(arch)/root)

# A firmware's root for each architecture: bullseye's C library, C++
# run-time and SDL2 (no SDL 1.2), entered by the start tests.
port-roots:
	@for arch in $(PORT_RUN_ARCHS); do \
		sh tools/cross_sysroot.sh $$arch $(CURDIR)/$(PORT_DIR)/$$arch/run old-run || exit 1; \
	done

# make test's share: the zip's layout, the C-library floor of every ELF file,
# and one start of the arm64 game from its script in a bullseye root.
port-check: port build
	@$(MAKE) --no-print-directory port-roots PORT_RUN_ARCHS=arm64
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -L port -E 'port_start_armhf|port_sway|port_loads_on_newer_glibc'

# Everything: the start under emulation for both architectures, the arm64
# game on a newer C library, and filling the screen under headless sway at
# three sizes.
port-test: port build
	@sh tools/setup.sh port-test
	@$(MAKE) --no-print-directory port-roots PORT_RUN_ARCHS="$(PORT_ARCHS)"
	@sh tools/cross_sysroot.sh arm64 $(CURDIR)/$(PORT_DIR)/arm64/run-wayland old-run-wayland
	@sh tools/cross_sysroot.sh arm64 $(CURDIR)/$(PORT_DIR)/arm64/run-new new-run
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) -L port
