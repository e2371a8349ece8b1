# The two commands of the README: `make demo` and `make test`. Both install what is missing.
BUILD ?= build
BUILD_ASAN ?= build-asan
BUILD_RELEASE ?= build-release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# Our own builds treat warnings as errors; a plain cmake build (a packager's) does not.
OWN_FLAGS := -DKESTGAGV_WERROR=ON

PACKAGES := cmake make g++ libgtest-dev libgmock-dev nlohmann-json3-dev libcli11-dev locales libpq-dev \
  libcpp-httplib-dev pkg-config zlib1g-dev libzstd-dev
# The browser tests: Debian's chromium and a font that draws the Chinese texts; rsvg-convert
# makes picture files' PNG and PDF, pdftotext reads them back. Node.js and npm come with the machine (Debian's nodejs and npm packages conflict with them).
BROWSER_PACKAGES := chromium fonts-wqy-microhei librsvg2-bin poppler-utils
# The engines the tests start: a PostgreSQL server and a ClickHouse cluster.
ENGINE_PACKAGES := postgresql clickhouse-server
E2E := web/e2e
# DuckDB, the independent engine the statistics are checked against and the benchmark's peer.
DUCKDB := tests/duckdb
# Vega-Lite, Vega and vega-embed: vl2svg, the browser's bundles, the checks of the charts' JSON.
VEGA := render/vega
# Only the fuzz targets need clang and its runtime.
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev
# A decimal-comma locale for the number-formatting tests.
TEST_LOCALE := de_DE.UTF-8

# Installs the Debian packages of the list that are missing (as root through apt-get), or stops
# with the exact apt-get line to run.
define install-missing
@missing=""; for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
done; \
if [ -n "$$missing" ]; then \
  if [ "$$(id -u)" = 0 ]; then \
    echo "installing:$$missing"; \
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
  else \
    echo "missing packages; run:"; echo "  sudo apt-get install -y$$missing"; exit 1; \
  fi; \
fi
endef

.PHONY: all deps browser-deps configure build demo serve screenshots test test-asan release clean

all: build

deps:
	$(call install-missing,$(PACKAGES))
	@if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$$'; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "generating locale $(TEST_LOCALE)"; localedef -i de_DE -f UTF-8 $(TEST_LOCALE); \
	  else \
	    echo "locale $(TEST_LOCALE) missing; run:"; echo "  sudo localedef -i de_DE -f UTF-8 $(TEST_LOCALE)"; exit 1; \
	  fi; \
	fi

# playwright-core and @duckdb/node-api as their lockfiles pin them; chromium and the font from
# Debian.
browser-deps: deps
	$(call install-missing,$(BROWSER_PACKAGES))
	$(call install-missing,$(ENGINE_PACKAGES))
	@command -v node >/dev/null && command -v npm >/dev/null || { echo "Node.js 20 and npm are needed for the browser tests"; exit 1; }
	@if [ ! -d $(E2E)/node_modules/playwright-core ] || [ ! -d $(E2E)/node_modules/axe-core ]; then cd $(E2E) && npm ci --no-audit --no-fund; fi
	@if [ ! -d $(DUCKDB)/node_modules/@duckdb/node-api ]; then cd $(DUCKDB) && npm ci --no-audit --no-fund; fi
	@if [ ! -d $(VEGA)/node_modules/vega-lite ] || [ ! -d $(VEGA)/node_modules/us-atlas ] || [ ! -d $(VEGA)/node_modules/i18n-iso-countries ] || [ ! -d $(VEGA)/node_modules/vega-datasets ]; then cd $(VEGA) && npm ci --no-audit --no-fund; fi

configure: browser-deps
	cmake -S . -B $(BUILD) $(OWN_FLAGS) -DKESTGAGV_BROWSER_TESTS=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	./$(BUILD)/cli/kestgagv demo
	./render/demo_charts.sh ./$(BUILD)/cli/kestgagv $(BUILD)/demo-charts

# The dialogs in a browser, over the bundled sample: open the address it prints.
serve: build
	./$(BUILD)/cli/kestgagv serve

screenshots: build
	cd $(E2E) && KESTGAGV=$(CURDIR)/$(BUILD)/cli/kestgagv node screenshots.mjs $(CURDIR)/docs/screenshots

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DKESTGAGV_SANITIZE=ON $(OWN_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The packager's build type, with warnings as errors so that no warning of it comes back.
release: deps
	cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release $(OWN_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_RELEASE)

# Benchmarks (ratios to a baseline measured in the same run) and fuzzing.
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := definition category_order settings dataset_json dataset_csv script dialogs summary geography

.PHONY: bench fuzz

bench: build
	./$(BUILD)/bench/kestgagv_bench
	cd $(E2E) && KESTGAGV=$(CURDIR)/$(BUILD)/cli/kestgagv node chart-bench.mjs
	cd $(DUCKDB) && KESTGAGV=$(CURDIR)/$(BUILD)/cli/kestgagv node engine-bench.mjs
	cd $(DUCKDB) && KESTGAGV=$(CURDIR)/$(BUILD)/cli/kestgagv node serve-bench.mjs

fuzz:
	$(MAKE) deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	cmake -S . -B $(BUILD_FUZZ) -DCMAKE_CXX_COMPILER=clang++-14 -DKESTGAGV_FUZZ=ON -DKESTGAGV_TESTS=OFF $(OWN_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@set -e; for t in $(FUZZ_TARGETS); do \
	  work=$$(mktemp -d); \
	  echo "fuzz_$$t: $(FUZZ_SECONDS) s"; \
	  mkdir -p $$work/corpus $$work/findings; \
	  ./$(BUILD_FUZZ)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$$work/findings/ $$work/corpus fuzz/corpus/$$t > $$work/log 2>&1 || true; \
	  grep -E 'stat::number_of_executed_units|ERROR|SUMMARY' $$work/log || true; \
	  if [ -n "$$(ls -A $$work/findings)" ]; then echo "finding: $$(ls $$work/findings) in $$work/findings (log: $$work/log)"; exit 1; fi; \
	  rm -rf $$work; \
	done

.PHONY: format
format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
