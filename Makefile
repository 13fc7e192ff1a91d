# The two commands of the README: `make run` and `make test`. Both install what is missing first.
.PHONY: all setup build build-asan release run test format format-check install bench fuzz clean

all: build

setup:
	@scripts/setup-deps.sh

# The interface's build output, embedded by the launcher: rebuilt only when its sources change.
UI_SOURCES := $(shell git ls-files -- app packages package.json package-lock.json tsconfig.json 2>/dev/null | grep -v '^app/tests/')
UI_BUILD := $(if $(wildcard package.json),app/dist/index.html)

app/dist/index.html: $(UI_SOURCES) | setup
	@npm run --silent build

build: setup $(UI_BUILD)
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev

build-asan: setup $(UI_BUILD)
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan

# The build for users (build/release/mavlet-launcher): no test automation in it.
release: setup $(UI_BUILD)
	@cmake --preset release >/dev/null
	@cmake --build --preset release

run: build
	@scripts/run.sh

test: build build-asan
	@scripts/test.sh

format:
	@scripts/format.sh fix

format-check: setup
	@scripts/format.sh check

install: release
	@cmake --install build/release

bench: build
	@scripts/bench.sh

# Not part of `make test`: every fuzz target for FUZZ_SECONDS (default 60) under libFuzzer.
fuzz: setup
	@scripts/fuzz.sh

clean:
	rm -rf build
