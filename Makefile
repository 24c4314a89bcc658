# Lorvo Trivia: the two everyday commands are `make play` and `make test`.
BUILD     ?= build
EXAMPLE   ?= local
PLAY_DIR  ?= $(BUILD)/play-$(EXAMPLE)
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
# Tests run four to a core (at most 32 at once): most of the built door's
# tests wait on a line or a clock rather than compute.
TEST_JOBS ?= $(shell n=$$(( $(JOBS) * 4 )); [ $$n -gt 32 ] && n=32; echo $$n)
CMAKE_FLAGS ?=

# The libraries the programs and their tests are built against: in this
# machine's form here, and in each cross architecture's below.
LIBRARIES := libncurses-dev libtelnet-dev libsodium-dev libhowardhinnant-date-dev \
             libxxhash-dev libxml2-dev libgtest-dev libgmock-dev

# Debian packages the build, the tests and the tools need.
PACKAGES := build-essential cmake pkg-config $(LIBRARIES) \
            nlohmann-json3-dev binkd chromium googletest libbenchmark-dev \
            clang libclang-rt-14-dev socat tmux faketime telnet python3 \
            scdoc mandoc man-db lintian ansilove rapidjson-dev time

# make deb ARCH=...: from the command line only (a shell may export ARCH for
# other builds); empty for this machine's own architecture.
ifneq ($(origin ARCH),command line)
ARCH      :=
endif
DEB_DIR   := $(BUILD)-deb$(if $(ARCH),-$(ARCH))
DEB_TESTS ?= OFF

# The packages for the small machines boards run on (make deb ARCH=arm64 or
# ARCH=armhf), which make deps-cross installs, for ARCH alone or for both:
# Debian's cross toolchains, the libraries in the machines' own forms
# (multiarch), and qemu-user to run the built programs and their tests (with
# the C++ runtime and the fast clock's library of their architecture). Only a
# cross build needs them, so make deps leaves them out.
CROSS_ARCHES   := arm64 armhf
CROSS_FOR      := $(filter $(CROSS_ARCHES),$(or $(ARCH),$(CROSS_ARCHES)))
CROSS_PACKAGES := qemu-user $(foreach a,$(CROSS_FOR),crossbuild-essential-$(a) pkgconf:$(a) \
                  $(addsuffix :$(a),$(LIBRARIES)) libstdc++6:$(a) libfaketime:$(a))
# What make deb needs: the cross packages too for a cross build.
DEB_DEPS  := $(if $(filter $(CROSS_ARCHES),$(ARCH)),deps-cross,deps)

PREFIX    ?= /usr/local
DESTDIR   ?=
SCREENS   ?= docs/screens

.PHONY: all deps deps-cross build play play-clean test test-sanitize bench clean install uninstall deb check-deb screenshots

all: build

# Shell words defining install_missing OPTIONS PACKAGE...: apt-get installs
# those of the packages dpkg lacks, and runs only if one is lacking (a name
# without an architecture means this machine's own, or one for all).
INSTALL_MISSING = set -e; if [ "$$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
  own=$$(dpkg --print-architecture); \
  have() { case "$$1" in *:*) q=$$1 ;; *) q="$$1:$$own $$1:all" ;; esac; \
    dpkg-query -W -f='$${db:Status-Abbrev}\n' $$q 2>/dev/null | grep -q '^ii'; }; \
  install_missing() { opts=$$1; shift; lacking=""; for p in "$$@"; do have "$$p" || lacking="$$lacking $$p"; done; \
    if [ -n "$$lacking" ]; then echo "Installing:$$lacking"; $$SUDO apt-get update -q; \
      $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$opts $$lacking; fi; };

deps:
	@$(INSTALL_MISSING) install_missing "" $(PACKAGES)

# Adds the foreign architectures dpkg lacks; the cross packages come without
# their recommends, so that no binfmt handler is registered: the tests name
# their emulator.
deps-cross: deps
	@$(INSTALL_MISSING) for a in $(CROSS_FOR); do \
	  dpkg --print-foreign-architectures | grep -qx "$$a" || $$SUDO dpkg --add-architecture "$$a"; done; \
	install_missing --no-install-recommends $(CROSS_PACKAGES)

# Configured for PREFIX, so that the sysop's tool looks for the shipped packs
# where make install puts them.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX="$(PREFIX)" $(CMAKE_FLAGS) >/dev/null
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

# The Debian package lorvo_<version>-1_<arch>.deb, in $(DEB_DIR)/: for this
# machine, or with ARCH=arm64 or ARCH=armhf a cross build for the small machines
# boards run on (in $(BUILD)-deb-ARCH/). DEB_TESTS=ON builds the tests in the
# package's own build tree.
deb: $(DEB_DEPS)
	LORVO_TESTS=$(DEB_TESTS) packaging/build-deb.sh $(DEB_DIR) $(ARCH)

# The package as CI checks it: lintian without errors, the manual pages
# without warnings, and a fresh install from it used as a sysop would. A
# cross build's tests (all of them, on the programs the package holds) run
# first, under qemu-user, and so does the fresh install's visit. They run two
# to a core, as emulated they compute about as much as they wait, and one that
# fails runs once more: emulated, a test on the real clock can lose its seconds
# to fifty doors of another test starting beside it.
check-deb: DEB_TESTS = $(if $(ARCH),ON,OFF)
check-deb: deb
	$(if $(ARCH),cd $(DEB_DIR)/build && ctest --output-on-failure --repeat until-pass:2 -j $$(( $(JOBS) * 2 )))
	lintian --fail-on error $(DEB_DIR)/lorvo_*.deb
	for page in $(DEB_DIR)/build/man/*.[17]; do \
	  test -z "$$(man --warnings -E UTF-8 -l "$$page" 2>&1 >/dev/null)" || exit 1; \
	  mandoc -T lint -W error "$$page" || exit 1; done
	python3 packaging/test-deb.py $(DEB_DIR)/lorvo_*.deb

# PNG pictures of a scripted visit, as a caller's DOS terminal shows it, and
# of a league's standings page as headless Chromium shows it on a phone.
screenshots: build
	python3 docs/screens/shoot.py $(BUILD) $(SCREENS)
	python3 docs/screens/league.py $(BUILD) $(SCREENS)

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-sanitize $(BUILD)-deb $(BUILD)-deb-* build-fuzz
