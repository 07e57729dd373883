# Front door: `make run` starts the card, `make test` runs every test headless;
# `make windows`, `make package-windows` and `make test-windows` cross-build
# the Windows program and test it under Wine (scripts/windows.sh).
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test windows package-windows test-windows clean

all: build

deps:
	@scripts/install-deps.sh build

build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The card looks for default.dat in its working directory.
run: build
	cd data && ../$(BUILD_DIR)/lexaro

test: deps
	@scripts/install-deps.sh test
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	xvfb-run -a -s "-screen 0 1280x1024x24" \
		ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

windows:
	@JOBS=$(JOBS) scripts/windows.sh build

package-windows:
	@JOBS=$(JOBS) scripts/windows.sh package

test-windows:
	@JOBS=$(JOBS) scripts/windows.sh test

clean:
	rm -rf $(BUILD_DIR) build-windows
