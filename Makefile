# The two entry points of a fresh Debian machine: `make run` and `make test`.
# Both install what is missing first.

JOBS ?= $(shell nproc)
GENERATOR := -G Ninja
RELEASE_DIR := build/release
SANITIZE_DIR := build/sanitize
TSAN_DIR := build/tsan

.PHONY: all deps configure build run test test-stages test-release test-sanitize test-tsan bench clean

# Stages run one after the other, each with JOBS jobs of its own.
.NOTPARALLEL:

# Every stage of `make test` logs its time; the log is printed at the end.
STAGE_LOG := build/stage-times.txt
STAGE := ./scripts/timed-stage.sh $(STAGE_LOG)

all: build

deps:
	@./scripts/install-dependencies.sh

configure: deps
	cmake -S . -B $(RELEASE_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Everything but the benchmarks, which only `make bench` builds.
build: configure
	$(STAGE) "release build" cmake --build $(RELEASE_DIR) -j $(JOBS)

# The main job: builds the three programs it runs, writes the demo installed
# game and opens the window on it with settings of its own under the build
# folder; without a display it runs the debug worker on the demo instead, one
# state line per 10 ms tick until the car finishes.
DEMO_DIR := $(RELEASE_DIR)/demo
BIN_DIR := $(RELEASE_DIR)/bin

run: configure
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target quenwick-demo-game quenwick-simulation-debug-worker Quenwick
	$(BIN_DIR)/quenwick-demo-game $(DEMO_DIR)
	./scripts/run-window.sh $(RELEASE_DIR)

test:
	@rm -f $(STAGE_LOG); start=$$(date +%s); \
	$(MAKE) --no-print-directory test-stages; status=$$?; \
	./scripts/print-stage-times.sh $(STAGE_LOG) $$start; exit $$status

test-stages: test-release test-sanitize

# Also compiles the benchmarks, which nothing runs here, so that one that no
# longer builds fails the tests.
test-release: configure
	$(STAGE) "release build" cmake --build $(RELEASE_DIR) -j $(JOBS) --target all vantorel_benchmarks
	$(STAGE) "release tests" ctest --test-dir $(RELEASE_DIR) --output-on-failure -j $(JOBS)

# One clang build serves the sanitizers and the fuzzers, so the library is
# compiled once for both; each fuzzer runs a short fixed time. A sanitized
# process is slow to start, so each suite runs in four processes there.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DQUENWICK_SANITIZE=ON -DQUENWICK_BUILD_FUZZERS=ON \
	  -DQUENWICK_BUILD_BENCHMARKS=OFF -DQUENWICK_WITH_CUDA=OFF -DQUENWICK_TEST_SHARDS=4
	$(STAGE) "sanitizer build" cmake --build $(SANITIZE_DIR) -j $(JOBS) --target quenwick_tests quenwick_fuzzers
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(STAGE) "sanitizer tests and fuzzers" ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# Search workers share one prepared map: the tests that advance its clones
# on several threads at once, under ThreadSanitizer, which must report nothing.
TSAN_TESTS := *OnTwoThreadsAtOnce:*OnEightThreads*:*OwnsItsGameRandomState
# The search's own threads: its workers on their clones (up to eight here),
# its coordinator, and the improvement sampler beside a searching thread.
SEARCH_TSAN_TESTS := MultiThreadedCpuSearch.*:AsyncImprovementTimelineSampler*:*SampledImprovementsLater:-*MostWorkers
# The window's search path: the controller, its search thread and eight
# workers. Qt is not instrumented; what it alone reports is suppressed, each
# entry with its reason.
APP_TSAN_TEST := SearchControllerRunTest eightWorkersStartStopAndStartAgain
APP_TSAN_SUPPRESSIONS := $(CURDIR)/tests/app/tsan-qt-suppressions.txt

test-tsan: deps
	cmake -S . -B $(TSAN_DIR) $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUENWICK_THREAD_SANITIZE=ON -DQUENWICK_BUILD_BENCHMARKS=OFF -DQUENWICK_WITH_CUDA=OFF
	$(STAGE) "thread sanitizer build" cmake --build $(TSAN_DIR) -j $(JOBS) --target simulation_tests search_tests \
	  quenwick_app_tests
	TSAN_OPTIONS=halt_on_error=1 \
	  $(STAGE) "thread sanitizer tests" $(TSAN_DIR)/simulation_tests --gtest_filter='$(TSAN_TESTS)'
	TSAN_OPTIONS=halt_on_error=1 \
	  $(STAGE) "thread sanitizer search tests" $(TSAN_DIR)/search_tests --gtest_filter='$(SEARCH_TSAN_TESTS)'
	TSAN_OPTIONS="halt_on_error=1 suppressions=$(APP_TSAN_SUPPRESSIONS)" QT_QPA_PLATFORM=offscreen \
	  $(STAGE) "thread sanitizer window search" $(TSAN_DIR)/tests/app/quenwick_app_tests $(APP_TSAN_TEST)

bench: configure
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target vantorel_benchmarks
	$(RELEASE_DIR)/bench/vantorel_benchmarks

clean:
	rm -rf build

