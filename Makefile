# A thin front over CMake: `make` builds, `make run` starts the program,
# `make test` runs every test, `make package` makes the .deb. Each installs
# the Debian packages it lacks first.
BUILD ?= build
CMAKE_FLAGS ?=
# The program alone needs only the "build" and "run" packages, so the build
# directory starts without tests; the first command that runs them turns
# them on there.
TESTS ?= OFF

.PHONY: all build test-build run test test-asan soak memcheck package bench windows test-windows windows-bench clean uninstall release

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DBUILD_TESTING=$(TESTS) $(CMAKE_FLAGS)

build:
	@scripts/install-packages build run
	@$(MAKE) --no-print-directory $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --parallel

# The build with its tests; reconfigures only a build directory made without.
test-build:
	@scripts/install-packages build run test
	@$(MAKE) --no-print-directory TESTS=ON $(BUILD)/CMakeCache.txt
	@grep -qx 'BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DBUILD_TESTING=ON
	cmake --build $(BUILD) --parallel

run: build
	$(BUILD)/tarvik

test: test-build
	ctest --test-dir $(BUILD) --output-on-failure --parallel $$(nproc)

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@scripts/install-packages build run test
	@test -f build-asan/CMakeCache.txt || cmake --preset asan
	cmake --build build-asan --parallel
	ctest --preset asan --parallel $$(nproc)

# The random-input run at length: 100 seeds of 10,000 events each, on the
# desk-sized offscreen screen of the window tests, where the window is whole.
soak: test-build
	TARVIK_RANDOM_SEEDS=100 TARVIK_RANDOM_EVENTS=10000 QTEST_FUNCTION_TIMEOUT=3600000 QT_QPA_PLATFORMTHEME= \
		QT_QPA_PLATFORM=offscreen:configfile=$(BUILD)/tests/ui/screen-desk.json $(BUILD)/tests/ui/random_input_tests

# valgrind memcheck of the real program: start, clicks, exit.
memcheck: build
	@scripts/install-packages test memcheck
	scripts/memcheck $(BUILD)/tarvik

# A .deb in build/, for `sudo apt install ./build/tarvik_*.deb`.
package: build
	@scripts/install-packages package
	cd $(BUILD) && cpack

# Removes what `cmake --install $(BUILD)` wrote, by the manifest it left there.
uninstall:
	scripts/uninstall $(BUILD)/install_manifest.txt

# Every file a school installs, from the committed tree, with their SHA256SUMS,
# in release/VERSION/ (scripts/release).
release:
	scripts/release

# Start-up, click and drill figures, printed; built apart with optimisation.
bench:
	@scripts/install-packages build run test bench
	@$(MAKE) --no-print-directory BUILD=build-bench CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release -DTARVIK_BENCHMARKS=ON" build-bench/CMakeCache.txt
	cmake --build build-bench --parallel
	@$(MAKE) --no-print-directory windows-bench
	bench/run build-bench build-windows-bench

# The cross Qt and the host Qt whose tools it was built with, for the windows
# preset: scripts/build-windows-qt builds them once and prints the host's
# prefix, then the cross Qt's.
WINDOWS_QT = qt=$$(scripts/build-windows-qt) && export TARVIK_WINDOWS_QT_HOST="$$(echo "$$qt" | sed -n 1p)" TARVIK_WINDOWS_QT="$$(echo "$$qt" | sed -n 2p)"

# The start-up probe for Windows, built as the Windows edition is.
windows-bench:
	@scripts/install-packages build windows windows-test
	@$(WINDOWS_QT) && { test -f build-windows-bench/CMakeCache.txt || cmake --preset windows -B build-windows-bench -DTARVIK_BENCHMARKS=ON -DBUILD_TESTING=OFF; }
	cmake --build build-windows-bench --target startup_probe

# The Windows edition, cross-built against a Qt for MinGW that is built once
# and cached (scripts/build-windows-qt): build-windows/tarvik-*-win64.zip and .msi.
windows:
	@scripts/install-packages build windows
	@$(WINDOWS_QT) && { test -f build-windows/CMakeCache.txt || cmake --preset windows; }
	cmake --build build-windows --target windows-packages

# The drill's and the window's suites, the real window, the zip and the MSI
# under Wine, in a Wine prefix made afresh for each run.
test-windows: windows
	@scripts/install-packages windows-test
	cmake --build build-windows --parallel
	rm -rf build-windows/wine-prefix build-windows/wine-prefix.home
	ctest --test-dir build-windows --output-on-failure --parallel $$(nproc)

clean:
	rm -rf $(BUILD) build-asan build-bench build-windows build-windows-bench
