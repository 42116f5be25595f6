# The two commands of the README. Both install what is missing of their own set of packages first (tools/install-deps:
# `make run` what building and running the program needs, `make test` what the tests need too, `make bench` what the
# benchmarks need) and configure the build folder only when it has not been configured yet (afterwards the build
# itself notices changed CMake files).
BUILD ?= build
JOBS ?= $(shell nproc)
# What `make run` needs: the program, the BASIC runner beside it, and the ready-made user data set.
RUN_TARGETS = tarnwick tarnwick-basic userdata

.PHONY: deps deps-run deps-test deps-bench configure display program run test bench clean

# Every set.
deps:
	tools/install-deps run test bench

deps-run:
	tools/install-deps run

deps-test:
	tools/install-deps test

deps-bench:
	tools/install-deps bench

CONFIGURE = test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja

configure:
	@$(CONFIGURE)

# The program is a desktop window: say so before anything is built, not after a long build ends in Qt's abort.
display:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "make run: Tarnwick is a desktop program and needs a desktop session (no DISPLAY or WAYLAND_DISPLAY is set)."; \
	  echo "          Start it from a terminal inside your desktop, or with ssh -X."; \
	  echo "          The tests need no display: make test (they run on Qt's offscreen platform)."; \
	  exit 1; \
	fi

program: deps-run
	@$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)

# The first run makes the database beside the program; its administrator password is held in a shell variable of
# this one recipe and shown framed as the last lines before the window opens. It is written to no file. When the
# program will use the shared user data folder instead (it exists), nothing is made: tools/run-folder checks that
# the folder holds the settings and the database, and says how to make what is missing.
run: display program
	@folder=$$(tools/run-folder $(BUILD)) || exit 1; \
	cd $(BUILD) && \
	if [ "$$folder" != "$$(pwd -P)" ]; then \
	  echo "make run: the program uses the user data folder $$folder"; \
	else \
	  note=$$($(CURDIR)/tools/make-database --if-missing --sample --admin-from-login --hashpw ./hashpw \
	          --checkout-log ./CheckedOut.mdb ./gages.mdb) || exit 1; \
	  if [ -n "$$note" ]; then \
	    line='=============================================================================='; \
	    printf '\n%s\n  %s\n  Note it now: it is shown only this once and stored nowhere.\n%s\n\n' "$$line" "$$note" "$$line"; \
	  fi; \
	fi; \
	exec ./tarnwick

test: deps-test
	@$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)
	tools/test-leftovers record $(BUILD)
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	tools/test-leftovers check $(BUILD)

# The benchmarks are run by hand and not built by the two commands above. The build folder is configured again, so
# that tools the bench set has just installed (lua5.4) are found.
bench: deps-bench
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks

clean:
	rm -rf $(BUILD)
