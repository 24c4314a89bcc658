# Lorvo Trivia: the two everyday commands are `make play` and `make test`.
BUILD     ?= build
EXAMPLE   ?= local
PLAY_DIR  ?= $(BUILD)/play-$(EXAMPLE)
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
# Tests run four to a core (at most 32 at once): most of the built door's
# tests wait on a line or a clock rather than compute.
TEST_JOBS ?= $(shell n=$$(( $(JOBS) * 4 )); [ $$n -gt 32 ] && n=32; echo $$n)
CMAKE_FLAGS ?=

# Debian packages the build, the tests and the tools need.
PACKAGES := build-essential cmake pkg-config libncurses-dev libtelnet-dev \
            libsodium-dev libhowardhinnant-date-dev nlohmann-json3-dev binkd chromium \
            googletest libgtest-dev libgmock-dev libbenchmark-dev \
            clang libclang-rt-14-dev socat tmux faketime telnet python3 \
            scdoc mandoc man-db lintian ansilove \
            rapidjson-dev libxxhash-dev libxml2-dev time

PREFIX    ?= /usr/local
DESTDIR   ?=
SCREENS   ?= docs/screens

.PHONY: all deps build play play-clean test test-sanitize bench clean install uninstall deb check-deb screenshots

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${db:Status-Abbrev}\n' $$p 2>/dev/null | grep -q '^ii' || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# A local visit on a bundled sample BBS (EXAMPLE=local by default; see examples/).
# The scratch folder keeps the player files and the bulletin between plays; the
# sample's own files and the shipped questions are copied afresh each time.
# An example's optional ARGS file holds more command-line words (a type key).
play: build
	mkdir -p $(PLAY_DIR)
	cp examples/$(EXAMPLE)/* $(PLAY_DIR)/
	cp data/LORVO.DAT $(PLAY_DIR)/
	cd $(PLAY_DIR) && LORVO_LOCAL=tty $(CURDIR)/$(BUILD)/lorvo DOORCONF.CFG \
	  $$(cat $(CURDIR)/examples/$(EXAMPLE)/ARGS 2>/dev/null)

play-clean:
	rm -rf $(PLAY_DIR)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# Every test again with AddressSanitizer and UndefinedBehaviorSanitizer: the
# end-to-end tests then run the sanitized lorvo.
test-sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -DLORVO_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && ctest --output-on-failure -j $(TEST_JOBS)

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DLORVO_BENCH=ON >/dev/null
	cmake --build $(BUILD)-bench -j $(JOBS)
	bench/run.sh $(BUILD)-bench

# make install [PREFIX=/usr/local] [DESTDIR=]: the programs in bin/, the
# questions and the sample configuration in share/lorvo/, the manual pages,
# the README and the architecture notes; make uninstall removes what the
# last install put there, as its manifest lists it.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "Nothing installed from $(BUILD)."; exit 1; }
	while read -r f || [ -n "$$f" ]; do case "$$f" in "$(DESTDIR)"/*) ;; *) f="$(DESTDIR)$$f" ;; esac; rm -f "$$f"; done \
	  < $(BUILD)/install_manifest.txt
	-rmdir "$(DESTDIR)$(PREFIX)/share/lorvo" "$(DESTDIR)$(PREFIX)/share/doc/lorvo" 2>/dev/null
	rm -f $(BUILD)/install_manifest.txt

# The Debian package lorvo_<version>-1_<arch>.deb, in $(BUILD)-deb/.
deb: deps
	packaging/build-deb.sh $(BUILD)-deb

# The package as CI checks it: lintian without errors, the manual pages
# without warnings, and a fresh install from it used as a sysop would.
check-deb: deb
	lintian --fail-on error $(BUILD)-deb/lorvo_*.deb
	for page in $(BUILD)-deb/build/man/*.[17]; do \
	  test -z "$$(man --warnings -E UTF-8 -l "$$page" 2>&1 >/dev/null)" || exit 1; \
	  mandoc -T lint -W error "$$page" || exit 1; done
	python3 packaging/test-deb.py $(BUILD)-deb/lorvo_*.deb

# PNG pictures of a scripted visit, as a caller's DOS terminal shows it, and
# of a league's standings page as headless Chromium shows it on a phone.
screenshots: build
	python3 docs/screens/shoot.py $(BUILD) $(SCREENS)
	python3 docs/screens/league.py $(BUILD) $(SCREENS)

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-sanitize $(BUILD)-deb build-fuzz
