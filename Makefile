# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The kit's commands; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Where `make install` puts the programs and pages; DESTDIR, when set, is put in front of it.
PREFIX ?= /usr/local

# make sanitize: the whole suite under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, in a build directory of its own, with this compiler.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_CXX ?= clang++-16
# make tsan: the tests that run threads beside the program's own (the write-back of a new file,
# the ZIP archive deflated on threads, the list's two passes shared with a thread, the runs and
# fault sweeps that use them) under ThreadSanitizer, in a build directory of its own.
TSAN_BUILD ?= build-tsan
TSAN_TESTS ?= ParallelDeflate|WriteBack|ListForms[.]|FaultTable|FaultSweep|PlacedList|SecondHalf|TwoPasses
# make fuzz: every fuzz target for FUZZ_SECONDS, built with clang in a directory of its own.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CXX ?= clang++-16

# The builds below are make processes of their own: their "Entering directory" lines say
# nothing here.
MAKEFLAGS += --no-print-directory

# make soak: the suite SOAK_COUNT times over under a load of its own (tools/soak.sh), in the
# build tree and then under the sanitizers in theirs.
SOAK_COUNT ?= 20
# WERROR=ON: every compiler warning is an error, as CI builds.
WERROR ?= OFF

.PHONY: all deps test-deps configure test-configure configured build programs test soak \
  sanitize tsan fuzz tidy demo bench install uninstall package clean

# `make`: the two programs and their manual pages, which need only cmake, make and g++.
all: programs

deps:
	@sh tools/check_deps.sh build

# The tests' npm packages go in the build tree, at the versions testing/web/ pins.
test-deps:
	@sh tools/check_deps.sh build package test
	@sh tools/web_tools.sh $(BUILD)

# Release, every compiler warning an error with WERROR=ON. A tree first configured by `make`,
# `make install` or `make package` builds no tests (BUILD_TESTING=OFF), and needs none of
# their packages, until `make test` asks for them; the other targets keep what the tree has.
CMAKE_OPTIONS = -DCMAKE_BUILD_TYPE=Release -DKIT_WERROR=$(WERROR)

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_OPTIONS) \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF) >/dev/null

test-configure: test-deps
	@cmake -S . -B $(BUILD) $(CMAKE_OPTIONS) -DBUILD_TESTING=ON >/dev/null

# A tree that is configured is used as it is: `sudo make install` after `make` configures
# nothing again, and what it writes in the tree is the tree owner's (packaging/make_install.sh).
configured:
	@[ -f $(BUILD)/CMakeCache.txt ] || $(MAKE) configure

# Everything, the tests included.
build: test-configure
	@cmake --build $(BUILD) -j $(JOBS)

# The two programs alone (their pages are made when the tree is configured).
programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target filelist setphone

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The suite less the tests of the kit as it is shipped (CTest label packaging: installs, the
# package, the pages, the licence and format lints, a build of its own), for the loop of
# editing and testing: a few seconds where `make test` takes half a minute.
.PHONY: check
check: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --label-exclude packaging

# Every test SOAK_COUNT times, with more tests at once than there are processors and every
# processor kept busy besides: a test that can fail by chance shows it here. Then the same
# under the sanitizers, whose slower programs a busy machine slows further still.
soak: build
	$(sanitize_tree)
	@sh tools/soak.sh $(BUILD) $(SOAK_COUNT) $$(( $(JOBS) * 2 ))
	@$(call sanitized,sh tools/soak.sh $(SANITIZE_BUILD) $(SOAK_COUNT) $$(( $(JOBS) * 2 )))

demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target filelist make_board
	@rm -rf $(BUILD)/demo-board
	@$(BUILD)/bin/make_board $(BUILD)/demo-board --files 12 --areas 3
	@cd $(BUILD)/demo-board && ../bin/filelist; status=$$?; \
	  echo; echo "filelist ended with exit code $$status."; \
	  list=$$(ls | grep -ix 'zevezod.dat'); \
	  echo "The list was written to $(BUILD)/demo-board/$$list ($$(wc -c < $$list) bytes). It begins:"; \
	  echo; head -n 20 $$list | tr -d '\r' | (iconv -f CP437 -t UTF-8 2>/dev/null || cat)

# Every report of a sanitizer ends the process that made it, and is written to a file of
# SANITIZE_REPORTS whichever process it came from (a forked child, a program run by a test):
# the run fails when there is any, and shows them. Leaks are looked for at every normal end.
# The tests' fixed clock (testing/fixed_clock.cpp) is preloaded into the programs they run at
# a fixed moment: the runtime is told not to refuse a library ahead of its own (gcc's runtime
# is a shared library).
SANITIZE_REPORTS = $(abspath $(SANITIZE_BUILD))/sanitizer-reports
SANITIZE_ASAN = detect_leaks=1:strict_string_checks=1:verify_asan_link_order=0
SANITIZE_ENV = \
  ASAN_OPTIONS=$(SANITIZE_ASAN):log_path=$(SANITIZE_REPORTS)/asan \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=$(SANITIZE_REPORTS)/ubsan

# The recipe lines that configure and build the sanitizer tree (make sanitize, make soak).
define sanitize_tree
	@case "$(SANITIZE_CXX)" in *clang*) sh tools/check_deps.sh clang ;; esac
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKIT_SANITIZE=ON -DKIT_WERROR=$(WERROR) \
	  -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@sh tools/web_tools.sh $(SANITIZE_BUILD)
endef
# $(call sanitized,COMMAND): the shell text that runs COMMAND with the sanitizers' options and
# fails when it fails or when any process made a report, showing the first of them.
sanitized = rm -rf $(SANITIZE_REPORTS) && mkdir -p $(SANITIZE_REPORTS); \
  (export $(SANITIZE_ENV) && $(1)); status=$$?; \
  reports=$$(ls $(SANITIZE_REPORTS)); \
  if [ -n "$$reports" ]; then \
    echo "$$(echo "$$reports" | wc -l) sanitizer reports in $(SANITIZE_REPORTS); the first:"; \
    for report in $$(echo "$$reports" | head -n 3); do cat $(SANITIZE_REPORTS)/$$report; done; \
    status=1; \
  fi; \
  exit $$status

sanitize: test-deps
	$(sanitize_tree)
	@$(call sanitized,cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS))

# clang-tidy's bugprone checks (.clang-tidy, which names those left out and why) over every
# source of the kit, the tests' too, with the compile commands of the build tree; any finding
# fails the run. The tree needs to be configured only, not built.
tidy: test-configure
	@sh tools/check_deps.sh tidy
	@run-clang-tidy-16 -p $(BUILD) -quiet -j $(JOBS) '^$(abspath .)/' >$(BUILD)/tidy.log 2>&1; \
	  status=$$?; grep -E '(warning|error):' $(BUILD)/tidy.log | sort -u; \
	  [ $$status = 0 ] && echo "clang-tidy: no findings" || { echo "clang-tidy: see $(BUILD)/tidy.log"; exit 1; }

# Every report ends the process that made it and is written to a file of TSAN_REPORTS, as the
# other sanitizers' are: the run fails when there is any, and shows the first.
TSAN_REPORTS = $(abspath $(TSAN_BUILD))/sanitizer-reports
tsan: test-deps
	@case "$(SANITIZE_CXX)" in *clang*) sh tools/check_deps.sh clang ;; esac
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKIT_TSAN=ON -DKIT_WERROR=$(WERROR) \
	  -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX) >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS)
	@rm -rf $(TSAN_REPORTS) && mkdir -p $(TSAN_REPORTS); \
	  (export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:log_path=$(TSAN_REPORTS)/tsan && \
	   cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'); status=$$?; \
	  reports=$$(ls $(TSAN_REPORTS)); \
	  if [ -n "$$reports" ]; then \
	    echo "$$(echo "$$reports" | wc -l) sanitizer reports in $(TSAN_REPORTS); the first:"; \
	    cat $(TSAN_REPORTS)/$$(echo "$$reports" | head -n 1); \
	    status=1; \
	  fi; \
	  exit $$status

# Each fuzz target for FUZZ_SECONDS on a copy of its seeds; a crash fails the run and leaves
# its input in $(FUZZ_BUILD)/crashes/TARGET/. See fuzz/README.md.
fuzz: deps
	@sh tools/check_deps.sh clang
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIT_FUZZ=ON -DBUILD_TESTING=OFF \
	  -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Boards of 10,000, 200,000 and 5,000,000 records in three layouts, each listed by filelist and
# by the two floors of the work it cannot do without (26 passes, and one), then the list's
# other forms beside their floor; see bench/README.md. Builds only what it runs, and draws the
# medians into bench/list_bench.svg with gnuplot.
bench: configure
	@sh tools/check_deps.sh bench
	@cmake --build $(BUILD) -j $(JOBS) --target list_bench filelist make_board
	@$(BUILD)/bin/list_bench $(BUILD)/bin $(BUILD)/bench-boards --plot-data $(BUILD)/bench-plot.dat
	@gnuplot -e "data='$(BUILD)/bench-plot.dat'; out='bench/list_bench.svg'" bench/plot.gp

# filelist and setphone to $(DESTDIR)$(PREFIX)/bin, their manual pages to
# $(DESTDIR)$(PREFIX)/share/man/man1; only those two are built, when they are not yet. As
# root, it leaves nothing of root's in a build tree that is the user's.
install: configured
	@DESTDIR="$(DESTDIR)" sh packaging/make_install.sh install "$(BUILD)" "$(PREFIX)" "$(JOBS)"

# What `make install` put in $(DESTDIR)$(PREFIX) from this tree, and the directories it made
# there that are now empty.
uninstall:
	@DESTDIR="$(DESTDIR)" sh packaging/make_install.sh uninstall "$(BUILD)" "$(PREFIX)"

# The Debian package, installing under /usr, written to $(BUILD). Its Maintainer field is
# KIT_PACKAGE_MAINTAINER="Name <address>", else the one the tree is configured with, else
# DEBFULLNAME and DEBEMAIL as Debian's own tools take them (packaging/package_maintainer.sh);
# without one it stops, with the reason, before anything is built. (Variables given on make's
# command line are in the environment of its commands, as those of its own environment are.)
package: configured
	@sh packaging/package_maintainer.sh \
	  "$$(sed -n 's/^KIT_PACKAGE_MAINTAINER:STRING=//p' $(BUILD)/CMakeCache.txt)" >/dev/null
	@sh tools/check_deps.sh build package
	@cmake --build $(BUILD) -j $(JOBS) --target filelist setphone
	@cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD) -G DEB
	@rm -rf $(BUILD)/_CPack_Packages

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
