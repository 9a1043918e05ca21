# A thin front over CMake: `make` builds, `make run` starts the program,
# `make test` runs every test, `make package` makes the .deb. Each installs
# the Debian packages it lacks first.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all build run test package clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build:
	@scripts/install-packages build run
	@$(MAKE) --no-print-directory $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --parallel

run: build
	$(BUILD)/tarvik

test:
	@scripts/install-packages build run test
	@$(MAKE) --no-print-directory $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --parallel
	ctest --test-dir $(BUILD) --output-on-failure --parallel $$(nproc)

# A .deb in build/, for `sudo apt install ./build/tarvik_*.deb`.
package: build
	@scripts/install-packages package
	cd $(BUILD) && cpack

clean:
	rm -rf $(BUILD)
