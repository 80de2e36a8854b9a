# The two commands: `make run` and `make test`. Both set the machine up first.
# The program runs from a plain build; the tests run from a build of their
# own with AddressSanitizer and UndefinedBehaviorSanitizer.
BUILD ?= build
TEST_BUILD ?= $(BUILD)-test
JOBS ?= $(shell nproc)
# A test waits on the server, on its own timers and on Qt's event loop most of
# the time (two tests per core kept two cores 60% busy): three test processes
# per core keep the cores busy. Sixteen at most: more would only queue on the
# server's connections and the machine's memory.
TEST_JOBS ?= $(shell j=$$(( $(JOBS) * 3 )); echo $$(( j > 16 ? 16 : j )))

.PHONY: all setup build build-test run test test-sqlite bench bench-10x clean

all: build

setup:
	@tools/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

$(TEST_BUILD)/build.ninja:
	cmake -S . -B $(TEST_BUILD) -G Ninja -DQUARROW_SANITIZE=ON

# Qt's moc step misses sources added since its last run; clearing its stamps
# makes it look at every file again (cheap: unchanged files are not re-run).
build: setup $(BUILD)/build.ninja
	@find $(BUILD) -path '*_autogen/timestamp' -delete
	cmake --build $(BUILD) -j $(JOBS)

build-test: setup $(TEST_BUILD)/build.ninja
	@find $(TEST_BUILD) -path '*_autogen/timestamp' -delete
	cmake --build $(TEST_BUILD) -j $(JOBS)

# The program alone: the tests are built by `make test`.
run: setup $(BUILD)/build.ninja
	@find $(BUILD) -path '*_autogen/timestamp' -delete
	cmake --build $(BUILD) -j $(JOBS) --target quarrow
	$(BUILD)/quarrow

# Every test class on SQLite and on PostgreSQL (those that need no database
# once); the script starts a throwaway cluster on 127.0.0.1 and stops it
# whatever the result.
test: build-test
	tools/with-postgres ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(TEST_JOBS)

test-sqlite: build-test
	ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(TEST_JOBS) -L sqlite

# Every benchmark on SQLite, then on a throwaway PostgreSQL cluster, then the
# start-up to the login window against a bare Qt dialog (under Xvfb). Each
# prints "<name> ratio (<backend>): N"; the target fails when one is over its
# limit, after all of them have run. The benchmarks' cluster sorts as a real
# server does, in a UTF-8 locale (ICU's: the machine needs no locale of its
# own), and flushes its commits as a server's defaults do.
# `make bench SCALE=10` (or `make bench-10x`) runs the whole set on ten times
# the older rows; the databases of years go to QUARROW_BENCH_DIR (else the
# temporary folder), the cluster to TMPDIR (else /var/tmp).
BENCH_BIN = $(CURDIR)/$(BUILD)-bench/bench/quarrow_bench
BENCH_PG_LOCALE ?= icu:zh-CN
SCALE ?= $(or $(QUARROW_BENCH_SCALE),1)
bench: setup
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARROW_BENCH=ON
	@find $(BUILD)-bench -path '*_autogen/timestamp' -delete
	cmake --build $(BUILD)-bench -j $(JOBS) --target quarrow_bench quarrow quarrow_bare_dialog
	@status=0; \
	export QUARROW_BENCH_SCALE=$(SCALE); \
	QUARROW_BENCH_BACKEND=sqlite $(BENCH_BIN) || status=1; \
	QUARROW_PG_LOCALE=$(BENCH_PG_LOCALE) QUARROW_PG_DURABLE=1 tools/with-postgres env QUARROW_BENCH_BACKEND=pg $(BENCH_BIN) || status=1; \
	bench/startup_ratio $(CURDIR)/$(BUILD)-bench || status=1; \
	exit $$status

bench-10x:
	$(MAKE) bench SCALE=10

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BUILD)-bench
