# The kit's commands; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Where `make install` puts the programs and pages; DESTDIR, when set, is put in front of it.
PREFIX ?= /usr/local

# The builds below are make processes of their own: their "Entering directory" lines say
# nothing here.
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build programs test demo bench install package clean

all: build

deps:
	@sh tools/check_deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The two programs alone, without the tests.
programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target filelist setphone

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target filelist make_board
	@rm -rf $(BUILD)/demo-board
	@$(BUILD)/bin/make_board $(BUILD)/demo-board --files 12 --areas 3
	@cd $(BUILD)/demo-board && ../bin/filelist; status=$$?; \
	  echo; echo "filelist ended with exit code $$status."; \
	  list=$$(ls | grep -ix 'zevezod.dat'); \
	  echo "The list was written to $(BUILD)/demo-board/$$list ($$(wc -c < $$list) bytes). It begins:"; \
	  echo; head -n 20 $$list | tr -d '\r' | (iconv -f CP437 -t UTF-8 2>/dev/null || cat)

# A board of 200,000 records and one of 10,000, each listed by filelist and by the raw work
# it cannot do without; see bench/README.md.
bench: build
	@$(BUILD)/bin/list_bench $(BUILD)/bin $(BUILD)/bench-boards

# filelist and setphone to $(DESTDIR)$(PREFIX)/bin, their manual pages to
# $(DESTDIR)$(PREFIX)/share/man/man1.
install: programs
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package of the kit, installing under /usr, written to $(BUILD).
package: programs
	@cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD) -G DEB
	@rm -rf $(BUILD)/_CPack_Packages

clean:
	@rm -rf $(BUILD)
