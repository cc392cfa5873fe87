# make                       build the recorder and its tools; installs what building needs
# make run [TUNE=file.zel]   build and start the recorder; installs what building needs
# make test                  build and run every test; installs the test tools too, a
#                            browser (Chromium, Firefox ESR), emscripten and weston among them
# make bench                 build and run the benchmarks and probes; installs as make test
# make deb                   build the Debian package with Debian's flags, in build-deb/;
#                            installs what building the package needs
# make web                   build the browser page into build-web/site/; installs emscripten
# make help                  these lines
# PRESET=debug or PRESET=sanitize uses that build (build-debug/, build-sanitize/)
# instead of the optimised one in build/.
PRESET ?= release
BUILD := $(if $(filter release,$(PRESET)),build,build-$(PRESET))

# The recorder needs only what building and running need; the tests and their tools
# come with make test and make bench.
TESTING = ON
PACKAGES = all
all run: TESTING = OFF
all run: PACKAGES = run
deb: PACKAGES = deb

.DEFAULT_GOAL := all
.PHONY: all help deps configure build run test bench deb web clean

all: build

help:
	@sed -n 's/^# \{0,1\}//p; /^PRESET ?=/q' $(firstword $(MAKEFILE_LIST))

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
