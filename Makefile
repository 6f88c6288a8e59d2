# pelk: `make run` sets up, builds and starts the game; `make test` sets up,
# builds and runs every test, also under AddressSanitizer and UBSan.
BUILD := build
ASAN_BUILD := build-asan
JOBS := $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all setup build build-asan run test bench assets contact-sheet levels-dump clean screenshots

all: build

setup:
	@sh tools/setup.sh

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) >&2

build-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPELK_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS) >&2

run: build
	./$(BUILD)/pelk

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j$(JOBS)

# Regenerates the pictures in assets/ (byte for byte the committed ones).
assets: build
	./$(BUILD)/tools/gen_assets assets

# All 17 pictures side by side, for review.
contact-sheet: build
	./$(BUILD)/tools/gen_assets --contact-sheet contact-sheet.png assets
	@echo "wrote contact-sheet.png"

# Every screen drawn headless by the real code, as PNG files in screenshots/.
screenshots: build
	./$(BUILD)/tools/pelk_screenshots screenshots >/dev/null
	@echo "wrote screenshots/"

# Every level as text (layout, start, teleporters, stored solution), for review.
levels-dump: build
	@./$(BUILD)/tools/pelk_levels dump

# Installs the game, its menu entry, icons and manual page under PREFIX;
# DESTDIR=dir stages them below dir. `uninstall` removes what the last
# install wrote (give it the same DESTDIR).
PREFIX ?= /usr/local
INSTALL_ENV = $(if $(DESTDIR),DESTDIR=$(abspath $(DESTDIR)))
.PHONY: install uninstall

install: build
	$(INSTALL_ENV) cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	$(INSTALL_ENV) cmake -DMANIFEST=$(BUILD)/install_manifest.txt -P dist/uninstall.cmake

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
