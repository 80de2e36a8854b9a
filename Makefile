# The two commands: `make run` and `make test`. Both set the machine up first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup build run test test-sqlite bench clean

all: build

setup:
	@tools/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

# Qt's moc step misses sources added since its last run; clearing its stamps
# makes it look at every file again (cheap: unchanged files are not re-run).
build: setup $(BUILD)/build.ninja
	@find $(BUILD) -path '*_autogen/timestamp' -delete
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/quarrow

# Every test on SQLite and on PostgreSQL; the script starts a throwaway
# cluster on 127.0.0.1 and stops it whatever the result.
test: build
	tools/with-postgres ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sqlite: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L sqlite

bench: setup
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARROW_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD)-bench
