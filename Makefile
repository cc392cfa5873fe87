# make run [TUNE=file.zel]   build and start the recorder
# make test                  build and run every test
# make bench                 build and run the benchmarks and probes
# make deb                   build the Debian package with Debian's flags, in build-deb/
# make web                   build the browser page into build-web/site/
# PRESET=debug or PRESET=sanitize uses that build (build-debug/, build-sanitize/)
# instead of the optimised one in build/.
PRESET ?= release
BUILD := $(if $(filter release,$(PRESET)),build,build-$(PRESET))

# The recorder needs only what building and running need; the tests and their tools
# come with make test and make bench.
TESTING = ON
PACKAGES = all
run: TESTING = OFF
run: PACKAGES = run

.PHONY: deps configure build run test bench deb web clean

deps:
	@scripts/install-deps.sh $(PACKAGES)

configure: deps
	@cmake --preset $(PRESET) -DBUILD_TESTING=$(TESTING) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

# The name reaches the program through the environment, untouched by make or the shell;
# a leading dash gets ./ in front, so no name is taken for an option.
run: export RUN_TUNE := $(value TUNE)
run: build
	@tune=$$RUN_TUNE; unset RUN_TUNE; \
	case "$$tune" in \
	  "") set -- ;; \
	  -*) set -- "./$$tune" ;; \
	  *) set -- "$$tune" ;; \
	esac; \
	exec ./$(BUILD)/tonquill "$$@"

test: build
	ctest --preset $(PRESET)

bench: build
	@scripts/run-benchmarks.sh $(BUILD)

deb: deps
	@scripts/build-deb.sh build-deb

web:
	@scripts/install-deps.sh web
	@scripts/build-web.sh

clean:
	rm -rf build build-debug build-sanitize build-fuzz build-ci build-deb build-web
