# make run [TUNE=file.zel]   build and start the recorder
# make test                  build and run every test
# make bench                 build and run the benchmarks and probes
PRESET ?= release
BUILD := build

.PHONY: deps configure build run test bench clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	./$(BUILD)/tonquill $(if $(TUNE),"$(TUNE)")

test: build
	ctest --preset $(PRESET)

bench: build
	@scripts/run-benchmarks.sh $(BUILD)

clean:
	rm -rf build build-debug build-sanitize
