# Plenwick: `make run` starts the program, `make test` runs every test suite.
# Both install what is missing first (scripts/install-deps).
BUILD ?= build
SANITIZE ?=
# WERROR=1 turns compiler warnings into errors, as CI builds.
WERROR ?=
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

ifeq ($(SANITIZE),1)
BUILD := $(BUILD)-sanitize
CMAKE_FLAGS += -DPLENWICK_SANITIZE=ON
BUILD_TYPE := Debug
endif
ifeq ($(WERROR),1)
CMAKE_FLAGS += -DPLENWICK_WERROR=ON
else
CMAKE_FLAGS += -DPLENWICK_WERROR=OFF
endif
# ThreadSanitizer over the suites that run work on worker threads (TSAN_SUITES picks them);
# optimised, since it slows everything down many times over. Not part of the ordinary tests.
TSAN_SUITES ?= tests_pipeline
ifeq ($(SANITIZE),thread)
BUILD := $(BUILD)-tsan
CMAKE_FLAGS += -DPLENWICK_SANITIZE_THREAD=ON
endif
# Each suite's reports go to $(BUILD)/tsan-<suite>.<pid> rather than to the tests' error
# output, which some tests capture and check. Tests that start a process skip under the
# sanitizer (it does not allow one once threads run), so the rest of a suite runs to its end.
TSAN_OPTIONS_ALL = suppressions=$(CURDIR)/tests/tsan-suppressions.txt halt_on_error=0 \
    second_deadlock_stack=1 $(TSAN_OPTIONS)

.PHONY: deps configure build test run bench fuzz format clean assets tutorial-pictures backdrop

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

ifeq ($(SANITIZE),thread)
test: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(TSAN_SUITES)
	@for suite in $(TSAN_SUITES); do \
	    echo "== $$suite under ThreadSanitizer"; \
	    report=$(CURDIR)/$(BUILD)/tsan-$$suite; rm -f $$report.*; \
	    TSAN_OPTIONS="log_path=$$report $(TSAN_OPTIONS_ALL)" TZ=Europe/Berlin LANG=en_US.UTF-8 \
	        QT_QPA_PLATFORM=offscreen $(BUILD)/tests/$$suite $(GTEST_ARGS); status=$$?; \
	    reports=$$(cat $$report.* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer'); \
	    echo "== $$suite: $$reports sanitizer reports$$( [ $$reports = 0 ] || \
	        echo " in" $$report.*)"; \
	    [ $$status = 0 ] || exit 1; \
	done
else
test: build
	@cd $(BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)
endif

# Only the program and the libraries it links, not the tests.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target plenwick
	@if [ ! -x $(BUILD)/plenwick ]; then \
	    echo "The Plenwick program is not built yet: only the engine libraries exist."; exit 1; fi
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    echo "No display found: running under xvfb-run."; xvfb-run -a $(BUILD)/plenwick; \
	else $(BUILD)/plenwick; fi

bench: deps
	@bash scripts/install-bench-deps $(BUILD)-bench
	@cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLENWICK_BENCH=ON >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS)
	@bash bench/run $(BUILD)-bench

# Debug keeps Qt's own checks; -O1 keeps the fuzzers fast enough.
fuzz: deps
	@bash scripts/install-deps clang libclang-rt-dev
	@cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	    -DPLENWICK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzzers
	@bash fuzz/run $(BUILD)-fuzz

# The generated sample assets, remade on demand and committed; never part of the tests.
assets: configure
	@cmake --build $(BUILD) -j $(JOBS) --target plenwick-dev
	@bash tools/assets/make-tracks-xlsx $(BUILD)

# The tutorial's pictures, taken from the program itself under the offscreen platform.
tutorial-pictures: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tutorial-pictures
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen TZ=Europe/Berlin LANG=en_US.UTF-8 \
	    PLENWICK_PICTURES_DIR=$(CURDIR)/assets ./tools/tutorial-pictures/tutorial-pictures

# The shared-pipeline page's backdrop, painted anew (the same picture every time).
backdrop: configure
	@cmake --build $(BUILD) -j $(JOBS) --target backdrop
	@QT_QPA_PLATFORM=offscreen $(BUILD)/tools/backdrop/backdrop assets/bg3d1.jpg

format: deps
	@bash scripts/format

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-tsan $(BUILD)-bench $(BUILD)-fuzz
