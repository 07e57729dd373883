# Front door: `make run` starts the card, `make test` runs every test headless,
# `make package` builds the Debian package into the build folder;
# `make windows`, `make package-windows` and `make test-windows` cross-build
# the Windows program and test it under Wine (scripts/windows.sh);
# `make fuzz` fuzzes the code that reads the dictionary and configuration files;
# `make format` lays the C++ sources out as .clang-format says, and
# `make format-check` fails on a file it would change.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# WERROR=ON turns compiler warnings into errors (CI builds that way).
WERROR ?= OFF
# The display every headless run uses.
export XVFB_RUN := xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"

CONFIGURE = cmake -S . -DLEXARO_WERROR=$(WERROR)

.PHONY: all deps build run test test-sanitize fuzz format format-check package bench windows package-windows test-windows clean

all: build

deps:
	@scripts/install-deps.sh build

build: deps
	@$(CONFIGURE) -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The card looks for default.dat in its working directory.
run: build
	cd data && $(abspath $(BUILD_DIR))/lexaro

test: deps
	@scripts/install-deps.sh test
	@$(CONFIGURE) -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	$(XVFB_RUN) ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The whole suite again, with the program and the tests built with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer.
SANITIZE_DIR := build-sanitize
test-sanitize: deps
	@scripts/install-deps.sh test
	@$(CONFIGURE) -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEXARO_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1 \
	$(XVFB_RUN) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# The fuzz targets (fuzz/), built with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own, each run for
# FUZZ_SECONDS; any finding fails. FUZZ_TARGETS picks targets (TARGET:SECONDS
# gives one its own time), FUZZ_FLAGS adds libFuzzer options (-runs=N, say).
FUZZ_DIR := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
FUZZ_FLAGS ?=
fuzz: deps
	@scripts/install-deps.sh fuzz
	@$(CONFIGURE) -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DBUILD_TESTING=OFF -DLEXARO_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_FLAGS="$(FUZZ_FLAGS)" \
	$(XVFB_RUN) fuzz/run.sh $(FUZZ_DIR) $(FUZZ_TARGETS)

# Every C++ source of the repository's own; one clang-format version, as
# another lays some lines out differently.
CLANG_FORMAT := clang-format-14
FORMATTED = $(shell git ls-files '*.cpp' '*.h')
format:
	@scripts/install-deps.sh format
	$(CLANG_FORMAT) -i $(FORMATTED)

format-check:
	@scripts/install-deps.sh format
	$(CLANG_FORMAT) --dry-run -Werror $(FORMATTED)

package: build
	@scripts/install-deps.sh package
	@cmake --build $(BUILD_DIR) --target package

# Figures for docs/performance.md, in a build folder of their own: the dictionary
# store against wxTextFile, one rotation step, start-up against a bare
# frame, idle load.
BENCH_DIR := build-bench
bench: deps
	@scripts/install-deps.sh test bench
	@$(CONFIGURE) -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DLEXARO_BENCH=ON >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	$(XVFB_RUN) $(BENCH_DIR)/bench/lexaro_bench

windows:
	@JOBS=$(JOBS) WERROR=$(WERROR) scripts/windows.sh build

package-windows:
	@JOBS=$(JOBS) WERROR=$(WERROR) scripts/windows.sh package

test-windows:
	@JOBS=$(JOBS) WERROR=$(WERROR) scripts/windows.sh test

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(BENCH_DIR) $(FUZZ_DIR) build-windows
