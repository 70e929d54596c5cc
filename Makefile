# Set-up, build, run and test in one step each on a fresh Debian machine.
# The CMake project underneath can be used directly; see README.md.

BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build and the tests need: Qt 6 for the window program,
# Xvfb and Xlib for the test that runs it on a real X server, with xdotool to
# press keys and xclip to read the clipboard, Qt's Wayland plugin for the test
# where no compositor answers, and the tools the packaging test uses, Debian's
# package checker among them; gettext tells the tests the system's messages in
# the locale they run in; avra assembles the small program whose listing
# the --labels-only test reads; python3 reads the JSON memory report back;
# simavr's library runs the stack test's programs on a simulated part;
# chromium opens the HTML memory report headless, as a user's browser
# would, and tidy checks the page's markup.
PACKAGES := cmake g++ make libgtest-dev qt6-base-dev qt6-wayland xvfb \
            libx11-dev xdotool xclip dpkg-dev file desktop-file-utils \
            man-db groff-base lintian gettext-base avra python3 \
            simavr libsimavr-dev chromium tidy

# The Windows cross builds: MinGW-w64 for both architectures, GoogleTest's
# sources to build for Windows, Wine to run the tests (its 32-bit half,
# wine32 of the i386 architecture, is added in windows-deps), and the MinGW
# objdump the import check uses; the window program's icon is drawn with
# rsvg-convert and icotool, and its test runs on Xvfb with an Xlib helper,
# xdotool to move the pointer and press keys, xclip to read the clipboard
# and xwininfo to find the tooltip. NSIS makes
# the installer; the packaging test reads the zip with unzip. The shared test
# scripts ask gettext for the system's messages, and python3 reads the JSON
# memory report back.
WINDOWS_PACKAGES := cmake make g++-mingw-w64-x86-64 g++-mingw-w64-i686 \
                    binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 \
                    googletest wine wine64 librsvg2-bin icoutils \
                    xvfb g++ libx11-dev xdotool xclip x11-utils nsis unzip \
                    gettext-base python3
WIN64_DIR ?= build-win64
WIN32_DIR ?= build-win32

# The ARM Linux cross builds, each in build-ARCH/ with cmake/linux-ARCH.cmake:
# Debian's cross compilers, the target's Qt, Xlib (for the X test helper)
# and Qt's Wayland plugin from Debian's packages of that architecture
# (multiarch), qemu-user to run the tests, GoogleTest's sources to build for
# the target, and on this machine the same test tools as the native suite,
# avra and python3 among them.
ARM_ARCHES ?= arm64 armhf
ARM_PACKAGES := cmake make g++-aarch64-linux-gnu g++-arm-linux-gnueabihf \
                qemu-user googletest xvfb xdotool xclip \
                dpkg-dev file desktop-file-utils man-db groff-base lintian \
                gettext-base avra python3 \
                $(foreach arch,$(ARM_ARCHES), \
                  qt6-base-dev:$(arch) qt6-wayland:$(arch) libx11-dev:$(arch))

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Given to every CMake configuration, e.g. CMAKE_FLAGS=-DBUILD_TESTING=OFF.
CMAKE_FLAGS ?=

# What tools/generate_avr_parts.sh reads to write the parts table: the
# device headers of avr-libc, through the C preprocessor.
AVR_PARTS_PACKAGES := avr-libc cpp

# The release: its version is set once, in CMakeLists.txt.
VERSION := $(shell sed -n 's/^project(quorvane VERSION \([^ )]*\).*/\1/p' \
             CMakeLists.txt)
DEB_ARCH := $(shell dpkg --print-architecture 2>/dev/null || echo amd64)
# Where each packaging target leaves its artifact; make dist takes them from
# there.
DEB_PACKAGE = $(BUILD_DIR)/quorvane_$(VERSION)_$(DEB_ARCH).deb
ARM_DEB_PACKAGES = $(foreach arch,$(ARM_ARCHES), \
                     build-$(arch)/quorvane_$(VERSION)_$(arch).deb)
WINDOWS_INSTALLER = $(WIN64_DIR)/quorvane-$(VERSION)-setup.exe
WINDOWS_ZIPS = $(WIN64_DIR)/quorvane-$(VERSION)-win64.zip \
               $(WIN32_DIR)/quorvane-$(VERSION)-win32.zip
SOURCE_TARBALL = quorvane-$(VERSION).tar.gz
DIST_DIR ?= dist
# Every time an artifact records (file times in the packages, the package
# dates) is the last commit's, so that a build at another time gives the same
# bytes. In a source tarball, which has no history, every file carries that
# time.
ifndef SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH := $(shell if [ -e .git ]; then git log -1 --format=%ct; \
                       else stat -c %Y CMakeLists.txt; fi)
endif
export SOURCE_DATE_EPOCH

# cpack packs the same bytes for everyone: file modes as under umask 022
# whatever the user's umask, and zip entries, whose DOS times are local
# times, in UTC.
CPACK = umask 022 && TZ=UTC cpack

# What the release targets need beyond the builds: git for the source
# tarball, diffoscope to say where two builds differ, debootstrap for the
# fresh Debian roots of the install test, and qemu-user-static with
# binfmt-support, which register qemu with the kernel so that the arm64
# root's programs run as if they were this machine's.
RELEASE_PACKAGES := git diffoscope-minimal debootstrap qemu-user-static \
                    binfmt-support
# The Debian releases the package is installed into by make test-install.
INSTALL_SUITES ?= bookworm trixie

.PHONY: all deps windows-deps wine32-deps release-deps arm-deps amd64-host \
        arm-architectures build run test test-sanitize package windows \
        test-windows package-windows arm test-arm package-arm dist \
        test-reproducible test-install avr-parts-deps avr-parts clean

all: build

deps: PACKAGE_LIST = $(PACKAGES)
windows-deps: PACKAGE_LIST = $(WINDOWS_PACKAGES)
release-deps: PACKAGE_LIST = $(RELEASE_PACKAGES)
arm-deps: PACKAGE_LIST = $(ARM_PACKAGES)
avr-parts-deps: PACKAGE_LIST = $(AVR_PARTS_PACKAGES)
windows-deps arm-deps: amd64-host
arm-deps: arm-architectures
deps windows-deps release-deps arm-deps avr-parts-deps:
	@missing=$$(for p in $(PACKAGE_LIST); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

# Wine runs Windows programs on x86 machines only, and Debian's cross
# compilers for ARM are made for amd64 machines; on an ARM machine, make
# test and make package build and test its own architecture.
amd64-host:
	@case "$$(dpkg --print-architecture)" in \
	  amd64) ;; \
	  *) echo "The Windows and ARM cross builds need an amd64 host; this is $$(dpkg --print-architecture)" >&2; \
	     exit 1 ;; \
	esac

# The target's libraries come from Debian's packages of its architecture,
# installed beside this machine's own.
arm-architectures:
	@for arch in $(ARM_ARCHES); do \
	  dpkg --print-foreign-architectures | grep -qx $$arch || \
	    { echo "Adding the $$arch architecture"; \
	      $(SUDO) dpkg --add-architecture $$arch || exit 1; }; \
	done

# The 32-bit Windows programs run under Wine's 32-bit half, which Debian
# ships for the i386 architecture: on an amd64 machine that architecture is
# added first. Elsewhere there is none to add, and the 32-bit suite is
# skipped if nothing can run it.
wine32-deps: windows-deps
	@if [ "$$(dpkg --print-architecture)" = amd64 ] && \
	  ! dpkg-query -W -f='$${Status}\n' wine32:i386 2>/dev/null | grep -q 'ok installed'; then \
	  echo "Installing: wine32:i386"; \
	  { dpkg --print-foreign-architectures | grep -qx i386 || \
	    $(SUDO) dpkg --add-architecture i386; } && \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends wine32:i386; \
	fi

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# A window where there is a display, console output where there is none.
run: build
	$(BUILD_DIR)/quorvane examples/blink.asm
	@cat examples/blink.map

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

package: build
	cd $(BUILD_DIR) && $(CPACK) -G DEB

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DQUORVANE_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# quorvane.exe and quorvane-cli.exe for 64-bit and 32-bit Windows,
# cross-built with MinGW-w64. The 64-bit build makes the one installer, so it
# is told where the 32-bit programs are.
windows: windows-deps wine32-deps
	cmake -S . -B $(WIN32_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
	  $(CMAKE_FLAGS)
	cmake --build $(WIN32_DIR) -j $(JOBS)
	cmake -S . -B $(WIN64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DQUORVANE_WIN32_BUILD_DIR=$(CURDIR)/$(WIN32_DIR) $(CMAKE_FLAGS)
	cmake --build $(WIN64_DIR) -j $(JOBS)

# The suites of both builds under Wine, one after the other, each in a prefix
# of its own inside its build folder: a 64-bit one, and for the 32-bit build
# a 32-bit one, as on 32-bit Windows. Where the kernel cannot run 32-bit
# programs, the 32-bit suite is skipped but for its header, import and
# manifest checks, which need nothing run.
test-windows: windows
	@status=0; \
	bash tests/run_wine_suite.sh $(WIN64_DIR) win64 $(JOBS) || status=1; \
	if bash tests/runs_32bit_code.sh $(WIN32_DIR); then \
	  bash tests/run_wine_suite.sh $(WIN32_DIR) win32 $(JOBS) || status=1; \
	else \
	  echo "Skipping the 32-bit Windows suite but its header, import and manifest checks: this kernel cannot run 32-bit programs"; \
	  for program in quorvane-cli:console quorvane:windows; do \
	    cmake -DOBJDUMP=i686-w64-mingw32-objdump -DFORMAT=pei-i386 \
	      -DPROGRAMS=$(WIN32_DIR)/$${program%:*}.exe -DSUBSYSTEM=$${program#*:} \
	      -P tests/check_imports.cmake || status=1; \
	    cmake -DPROGRAMS=$(WIN32_DIR)/$${program%:*}.exe \
	      -P tests/check_manifest.cmake || status=1; \
	  done; \
	fi; \
	exit $$status

# The zip of each Windows build, quorvane-VERSION-win64.zip in build-win64/
# and quorvane-VERSION-win32.zip in build-win32/, and the one installer for
# both, quorvane-VERSION-setup.exe in build-win64/.
package-windows: windows
	cd $(WIN64_DIR) && $(CPACK) -G "ZIP;NSIS"
	cd $(WIN32_DIR) && $(CPACK) -G ZIP

# The programs for ARM Linux, cross-built: build-arm64/ and build-armhf/.
arm: arm-deps
	@for arch in $(ARM_ARCHES); do \
	  cmake -S . -B build-$$arch -DCMAKE_TOOLCHAIN_FILE=cmake/linux-$$arch.cmake \
	    $(CMAKE_FLAGS) && \
	  cmake --build build-$$arch -j $(JOBS) || exit 1; \
	done

# The whole suite of each ARM build under qemu-user, the window program's
# test on Xvfb included; both run, and either failing fails the target.
test-arm: arm
	@status=0; \
	for arch in $(ARM_ARCHES); do \
	  echo "== the $$arch suite under qemu-user"; \
	  ctest --test-dir build-$$arch --output-on-failure -j $(JOBS) || status=1; \
	done; \
	exit $$status

# quorvane_VERSION_ARCH.deb in each ARM build's folder.
package-arm: arm
	for arch in $(ARM_ARCHES); do \
	  (cd build-$$arch && $(CPACK) -G DEB) || exit 1; \
	done

# Every artifact of the release in dist/, and SHA256SUMS over them. The
# source tarball is the last commit, as git archive makes it.
dist: release-deps package package-windows package-arm
	rm -rf $(DIST_DIR)
	mkdir -p $(DIST_DIR)
	cp $(DEB_PACKAGE) $(ARM_DEB_PACKAGES) $(WINDOWS_INSTALLER) $(WINDOWS_ZIPS) \
	  $(DIST_DIR)/
	git archive --format=tar.gz --prefix=quorvane-$(VERSION)/ \
	  -o $(DIST_DIR)/$(SOURCE_TARBALL) HEAD
	cd $(DIST_DIR) && sha256sum $(notdir $(DEB_PACKAGE) $(ARM_DEB_PACKAGES) \
	  $(WINDOWS_INSTALLER) $(WINDOWS_ZIPS)) $(SOURCE_TARBALL) >SHA256SUMS
	@cat $(DIST_DIR)/SHA256SUMS

# make dist in two clean clones of the last commit, in folders of different
# names, one after the other, with another time zone, locale and umask; their
# SHA256SUMS must be the same, and diffoscope shows where an artifact differs.
test-reproducible: release-deps
	tests/reproducible_test.sh build-reproducible

# The .deb installed, run and purged in fresh Debian roots; then the arm64
# one the same way in arm64 roots, whose programs run under qemu-user-static
# through the kernel's binfmt_misc. Where that cannot be had (no binfmt_misc
# in a container, say), that part says so and is skipped.
test-install: release-deps package package-arm
	for suite in $(INSTALL_SUITES); do \
	  tests/install_test.sh $$suite $(DEB_PACKAGE) tests/data/mixed.lst \
	    tests/data/mixed.map || exit 1; \
	done
	@if reason=$$(tests/arm64_binfmt.sh build-arm64 2>&1); then \
	  for suite in $(INSTALL_SUITES); do \
	    tests/install_test.sh $$suite build-arm64/quorvane_$(VERSION)_arm64.deb \
	      tests/data/mixed.lst tests/data/mixed.map || exit 1; \
	  done; \
	else \
	  echo "Skipping the arm64 install test: $$reason"; \
	fi

# avr/avr_parts_table.inc made anew from the avr-libc installed;
# run by hand when Debian's avr-libc brings new parts, and the result
# committed: the build itself needs neither avr-libc nor the script.
avr-parts: avr-parts-deps
	sh tools/generate_avr_parts.sh avr/avr_parts_table.inc

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) build-fuzz $(WIN64_DIR) $(WIN32_DIR) \
	  $(foreach arch,$(ARM_ARCHES),build-$(arch)) build-reproducible $(DIST_DIR)
