# The two commands of the README: `make run` and `make test`. Both install what is missing first.
.PHONY: all setup build build-asan run test format format-check install bench clean

all: build

setup:
	@scripts/setup-deps.sh

build: setup
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev

build-asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan

run: build
	@scripts/run.sh

test: build build-asan
	@scripts/test.sh

format:
	@scripts/format.sh fix

format-check: setup
	@scripts/format.sh check

install: build
	@cmake --install build

bench: build
	@scripts/bench.sh

clean:
	rm -rf build
