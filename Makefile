# The two commands of the README: `make run` and `make test`. Both install what is missing first.
.PHONY: all setup build build-asan release bundle run test format format-check install bench fuzz clean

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

# The build for users (build/release/mavlet-launcher): no test automation in it, and only the
# service's keys, given once to `cmake --preset release` (its configure says how).
release: setup $(UI_BUILD)
	@cmake --preset release >/dev/null
	@cmake --build --preset release

# The release bundle of that build in build/release/bundle/: the tarball the updater installs, its
# signature made with RELEASE_KEY (a minisign secret key) and the manifest naming it under
# RELEASE_URL (where it will be served); RELEASE_NOTES names a file of release notes.
RELEASE_CACHE := build/release/CMakeCache.txt
bundle:
	@test -n "$(RELEASE_KEY)" -a -n "$(RELEASE_URL)" || \
	  { echo "usage: make bundle RELEASE_KEY=release.key RELEASE_URL=https://... [RELEASE_NOTES=FILE]" >&2; exit 2; }
	@$(MAKE) --no-print-directory release
	@scripts/release-bundle.sh --launcher build/release/mavlet-launcher --out build/release/bundle \
	  --version "$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(RELEASE_CACHE))" \
	  --public-key "$$(sed -n 's/^MAVLET_UPDATE_PUBKEY:STRING=//p' $(RELEASE_CACHE))" \
	  --secret-key "$(RELEASE_KEY)" --url "$(RELEASE_URL)" $(if $(RELEASE_NOTES),--notes "$(RELEASE_NOTES)")

run: build
	@scripts/run.sh

# Builds only what the tests use (the sanitizer build, build/asan) and runs each test once there.
test:
	@scripts/test.sh

format:
	@scripts/format.sh fix

format-check: setup
	@scripts/format.sh check

# Per user, under ~/.local: the launcher in bin/, where it can replace itself when it updates,
# its desktop entry and icons under share/.
install: release
	@cmake --install build/release

bench: build
	@scripts/bench.sh

# Not part of `make test`: every fuzz target for FUZZ_SECONDS (default 60) under libFuzzer.
fuzz: setup
	@scripts/fuzz.sh

clean:
	rm -rf build
