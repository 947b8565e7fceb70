// Costs on the opening commands' paths: scope and pattern checks per call, and how long the
// caller waits for a detached start.
#include <benchmark/benchmark.h>

#include "access/glob.h"
#include "opening/opener_scope.h"
#include "opening/shell_scope.h"
#include "opening/system_opener.h"

namespace {

using namespace lumex;

void BM_GlobUrlMatch(benchmark::State& state) {
  // Compiled once outside the loop, so only matching is timed.
  const access::Glob glob = access::Glob::compile("https://*").value();
  const std::string url = "https://example.com/some/longer/path?query=value&other=1#fragment";
  for (auto _ : state) benchmark::DoNotOptimize(glob.matches(url, access::kUrlGlob));
}
BENCHMARK(BM_GlobUrlMatch);

// After docs/ the path goes on with sub/ before the file name, so it misses as long as * does not
// cross a slash. The many folders give ** many places to end before that is known.
void BM_GlobPathRecursiveMiss(benchmark::State& state) {
  const access::Glob glob = access::Glob::compile("/home/**/docs/*.txt").value();
  const std::string path = "/home/user/a/b/c/d/e/f/g/h/docs/sub/file.txt";
  for (auto _ : state) benchmark::DoNotOptimize(glob.matches(path, access::kPathGlob));
}
BENCHMARK(BM_GlobPathRecursiveMiss);

void BM_CheckUrlDefaultScope(benchmark::State& state) {
  access::ScopeList<opening::OpenerEntry> global;
  // The URL checked below fits only the last of these four patterns, so a search in list order
  // passes three misses first.
  for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"}) {
    global.allow.push_back(opening::OpenerEntry::from_json(Json{{"url", pattern}}).value());
  }
  // The first list is empty, so whatever allows the URL comes from the second. `global` is moved
  // from here and must not be used afterwards.
  const opening::OpenerScope scope(
      std::make_shared<const access::ScopeList<opening::OpenerEntry>>(),
      std::make_shared<const access::ScopeList<opening::OpenerEntry>>(std::move(global)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(opening::check_url(scope, "https://example.com/a", std::nullopt));
  }
}
BENCHMARK(BM_CheckUrlDefaultScope);

void BM_ShellOpenPattern(benchmark::State& state) {
  // The setting is plain `true` and not a pattern of its own; the matcher is built once, before
  // timing.
  const auto pattern = opening::ShellOpenPattern::from_settings(Json{{"open", true}}).value();
  for (auto _ : state) benchmark::DoNotOptimize(pattern.matches("https://example.com/a/b?c"));
}
BENCHMARK(BM_ShellOpenPattern);

// Until the tool has been executed; nobody waits for it to finish.
void BM_SpawnDetached(benchmark::State& state) {
  // Each pass starts a real process, so children of earlier passes may still be running.
  for (auto _ : state) benchmark::DoNotOptimize(opening::spawn_detached({"/bin/true"}).ok());
}
BENCHMARK(BM_SpawnDetached)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
