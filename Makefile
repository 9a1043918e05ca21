# A thin front over CMake: `make` builds, `make run` starts the program,
# `make test` runs every test, `make package` makes the .deb. Each installs
# the Debian packages it lacks first. `make help` lists the targets.
BUILD ?= build
CMAKE_FLAGS ?=
# The program alone needs only the "build" and "run" packages, so the build
# directory starts without tests; the first command that runs them turns
# them on there.
TESTS ?= OFF

# Quiet by default: each step says in a line what it did, and warnings, errors
# and failed tests come through whole. VERBOSE=1 shows every command and all
# that CMake, the compiler, apt and ctest print (CMake's makefiles and the
# scripts read the same variable).
ifndef VERBOSE
MAKEFLAGS += --silent
endif
MAKEFLAGS += --no-print-directory
# CMake's configure says only its warnings and errors.
CMAKE_QUIET = $(if $(VERBOSE),,--log-level=WARNING >/dev/null)
CMAKE_BUILD = scripts/cmake-build
CTEST = scripts/run-tests --parallel $$(nproc)

.PHONY: all build test-build run test test-asan soak memcheck package bench windows test-windows windows-bench web test-web clean uninstall release

all: build

.PHONY: help
help:
	echo "make              build the program into $(BUILD)/ (also: make build)"
	echo "make run          build, then start the program"
	echo "make test-build   build the program and its tests"
	echo "make test         build, then run every test"
	echo "make test-asan    every test again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
	echo "make package      the .deb in $(BUILD)/"
	echo "make release      from a clean tree: the .deb, the Windows zip and MSI and the source, with SHA256SUMS, in release/VERSION/"
	echo "make uninstall    remove what cmake --install $(BUILD) wrote, by its manifest"
	echo "make windows      the Windows edition: build-windows/tarvik-*-win64.zip and .msi"
	echo "make test-windows the Windows edition's tests under Wine"
	echo "make web          the browser edition: build-web/web/ and build-web/tarvik-*-web.zip"
	echo "make test-web     the browser edition's tests in headless Chromium"
	echo "make bench        start-up, click and drill figures (build-bench/); BENCH_WINDOWS=1 adds the Windows edition's (build-windows-bench/)"
	echo "make soak         the random-input run at length"
	echo "make memcheck     valgrind memcheck of a start, clicks and exit"
	echo "make clean        remove the Linux build trees; keep the Windows ones and the cached cross Qt"
	echo "make help         this list"
	echo "VERBOSE=1         after any of them: every command and all their output"

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DBUILD_TESTING=$(TESTS) $(CMAKE_FLAGS) $(CMAKE_QUIET)
	echo "tarvik: configured $(BUILD)/ (tests $(TESTS))"

build:
	scripts/install-packages build run
	$(MAKE) $(BUILD)/CMakeCache.txt
	$(CMAKE_BUILD) $(BUILD)

# The build with its tests; reconfigures only a build directory made without.
test-build:
	scripts/install-packages build run test
	$(MAKE) TESTS=ON $(BUILD)/CMakeCache.txt
	grep -qx 'BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt || \
		{ cmake -S . -B $(BUILD) -DBUILD_TESTING=ON $(CMAKE_QUIET) && echo "tarvik: turned the tests on in $(BUILD)/"; }
	$(CMAKE_BUILD) $(BUILD)

run: build
	$(BUILD)/tarvik

# The browser edition's tests (label web) are make test-web's.
test: test-build
	$(CTEST) --test-dir $(BUILD) --label-exclude web

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	scripts/install-packages build run test
	test -f build-asan/CMakeCache.txt || { cmake --preset asan $(CMAKE_QUIET) && echo "tarvik: configured build-asan/"; }
	$(CMAKE_BUILD) build-asan
	$(CTEST) --preset asan

# The random-input run at length: 100 seeds of 10,000 events each, on the
# desk-sized offscreen screen of the window tests, where the window is whole.
soak: test-build
	TARVIK_RANDOM_SEEDS=100 TARVIK_RANDOM_EVENTS=10000 QTEST_FUNCTION_TIMEOUT=3600000 QT_QPA_PLATFORMTHEME= \
		QT_QPA_PLATFORM=offscreen:configfile=$(BUILD)/tests/ui/screen-desk.json $(BUILD)/tests/ui/random_input_tests

# valgrind memcheck of the real program: start, clicks, exit.
memcheck: build
	scripts/install-packages test memcheck
	scripts/memcheck $(BUILD)/tarvik

# A .deb in build/, for `sudo apt install ./build/tarvik_*.deb`.
package: build
	scripts/install-packages package
	cd $(BUILD) && if [ -n "$(VERBOSE)" ]; then cpack; else \
		out=$$(cpack 2>&1) || { printf '%s\n' "$$out"; echo "tarvik: cpack failed in $(BUILD)/ (above)"; exit 1; }; \
		printf '%s\n' "$$out" | sed -n 's|^CPack: - package: $(CURDIR)/\(.*\) generated\.$$|tarvik: packed \1|p'; fi

# Removes what `cmake --install $(BUILD)` wrote, by the manifest it left there.
uninstall:
	scripts/uninstall $(BUILD)/install_manifest.txt

# Every file a school installs, from the committed tree, with their SHA256SUMS,
# in release/VERSION/ (scripts/release).
release:
	scripts/release

# Start-up, click and drill figures, printed; built apart with optimisation.
# With BENCH_WINDOWS=1 the Windows edition's start-up under Wine too, for
# which it is cross-built first.
BENCH_WINDOWS ?=
bench:
	scripts/install-packages build run test bench
	$(MAKE) BUILD=build-bench CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release -DTARVIK_BENCHMARKS=ON" build-bench/CMakeCache.txt
	$(CMAKE_BUILD) build-bench
	$(if $(BENCH_WINDOWS),$(MAKE) windows-bench)
	bench/run build-bench $(if $(BENCH_WINDOWS),build-windows-bench)

# The cross Qt and the host Qt whose tools it was built with, for the windows
# preset: scripts/build-windows-qt builds them once and prints the host's
# prefix, then the cross Qt's.
WINDOWS_QT = qt=$$(scripts/build-windows-qt) && export TARVIK_WINDOWS_QT_HOST="$$(echo "$$qt" | sed -n 1p)" TARVIK_WINDOWS_QT="$$(echo "$$qt" | sed -n 2p)"

# The program and the start-up floor for Windows, built as the Windows edition is.
windows-bench:
	scripts/install-packages build windows windows-test
	$(WINDOWS_QT) && { test -f build-windows-bench/CMakeCache.txt || \
		{ cmake --preset windows -B build-windows-bench -DTARVIK_BENCHMARKS=ON -DBUILD_TESTING=OFF $(CMAKE_QUIET) && echo "tarvik: configured build-windows-bench/"; }; }
	$(CMAKE_BUILD) build-windows-bench --target tarvik startup_floor

# The Windows edition, cross-built against a Qt for MinGW that is built once
# and cached (scripts/build-windows-qt): build-windows/tarvik-*-win64.zip and .msi.
windows:
	scripts/install-packages build windows
	$(WINDOWS_QT) && { test -f build-windows/CMakeCache.txt || { cmake --preset windows $(CMAKE_QUIET) && echo "tarvik: configured build-windows/"; }; }
	$(CMAKE_BUILD) build-windows --target windows-packages

# The drill's and the window's suites, the real window, the zip and the MSI
# under Wine, in a Wine prefix made afresh for each run.
test-windows: windows
	scripts/install-packages build run windows-test
	$(MAKE) $(BUILD)/CMakeCache.txt
	$(CMAKE_BUILD) $(BUILD) --target layout
	$(CMAKE_BUILD) build-windows
	rm -rf build-windows/wine-prefix build-windows/wine-prefix.home
	$(CTEST) --test-dir build-windows

# The browser edition, built on Debian 13, whose emscripten and Qt have the
# browser's accessibility: here on Debian 13, elsewhere in a Debian 13 root
# (scripts/in-debian13, which then needs root). Qt for WebAssembly is built
# once and cached (scripts/build-web-qt).
web:
	scripts/in-debian13 web-build scripts/build-web

# The page in headless Chromium, played by the desktop build's layout and
# words, then its sizes and its time to the first frame as figures.
test-web: web test-build
	scripts/install-packages web-test
	$(CTEST) --test-dir $(BUILD) --label-regex '^web$$'
	/usr/bin/python3 tests/web/page-figures.py

# The Linux build trees go; the Windows and browser trees stay, as they take
# minutes to make again, and so do the cross Qts cached outside the tree.
clean:
	removed=; for dir in $(BUILD) build-asan build-bench; do \
		if [ -e $$dir ]; then rm -rf $$dir && removed="$$removed $$dir/"; fi; done; \
	echo "tarvik: removed$${removed:- nothing: no Linux build tree was there}"
	kept=; for dir in build-windows build-windows-bench build-web; do if [ -e $$dir ]; then kept="$$kept $$dir/"; fi; done; \
	[ -z "$$kept" ] || echo "tarvik: kept$$kept (minutes to make again; rm -rf to start afresh) and the cross Qts in $${XDG_CACHE_HOME:-$$HOME/.cache}/tarvik/"
