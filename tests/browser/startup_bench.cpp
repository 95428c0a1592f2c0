// Start-up of the glimmora program on a one-cube world and on the lit
// world of 51 200 triangles (2 MB of text, its normals generated): CPU
// time of the process (user + system, exec included) until its first
// frame is handed to the X server, measured from outside. A probe
// preloaded into the process (tests/browser/firstframe/probe.cpp) reports
// the CPU time and the minor page faults at the first put of a
// viewer-sized image and ends the process there. The baseline, run
// alternately in the same run under the same probe: a bare Xlib client
// that maps a window of the viewer's size and puts one image into it.
// Reported (medians over the iterations): "cpu_ms" and "minflt" of
// glimmora, "bare_cpu_ms" and "bare_minflt" of the baseline, "vs_bare" =
// cpu_ms / bare_cpu_ms. The time column is glimmora's CPU time per start.
// And 1 000 cylinders of distinct heights against the same of one height.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "LitWorldText.h"
#include "NodeHeavyWorldText.h"
#include "TestFiles.h"

extern char **environ;

namespace {

// The probe and the bare client are built for benchmark builds without
// sanitizers only (a preloaded library cannot come before their runtime).
#if defined(GLIMMORA_FIRST_FRAME_PROBE) && defined(GLIMMORA_BARE_CLIENT) && defined(GLIMMORA_BINARY_DIR)

struct Sample {
  bool ok = false;
  double cpuSeconds = 0.0;
  long minorFaults = 0;
};

// Runs program (an argument vector, no shell) with the probe preloaded and
// HOME set, its output to /dev/null; the probe's report within 60 s.
Sample runToFirstFrame(const std::vector<std::string> &args, const std::string &home) {
  Sample sample;
  int fds[2];
  if (pipe(fds) != 0) return sample;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);

  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; e++) {
    if (strncmp(*e, "LD_PRELOAD=", 11) == 0 || strncmp(*e, "HOME=", 5) == 0 ||
        strncmp(*e, "GLIMMORA_FIRST_FRAME_FD=", 24) == 0)
      continue;
    env.emplace_back(*e);
  }
  env.push_back(std::string("LD_PRELOAD=") + GLIMMORA_FIRST_FRAME_PROBE);
  env.push_back("GLIMMORA_FIRST_FRAME_FD=" + std::to_string(fds[1]));
  env.push_back("HOME=" + home);
  std::vector<char *> envp, argv;
  for (std::string &s : env) envp.push_back(&s[0]);
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = args;
  for (std::string &s : argCopy) argv.push_back(&s[0]);
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return sample;
  }

  std::string report;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p = {fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[128];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;  // the process has ended
    report.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  long long user = 0, system = 0;
  long faults = 0;
  if (sscanf(report.c_str(), "%lld %lld %ld", &user, &system, &faults) == 3) {
    sample.ok = true;
    sample.cpuSeconds = double(user + system) * 1e-6;
    sample.minorFaults = faults;
  }
  return sample;
}

template <class T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? T() : v[v.size() / 2];
}

// Starts glimmora on a world of the given text, alternately with the bare
// client, for each iteration.
void toFirstFrame(benchmark::State &state, const std::string &text) {
  if (!glimmora_test::startBenchServer()) {
    state.SkipWithError("no X server");
    return;
  }
  glimmora_test::TempDir dir;
  const std::string world = dir.path() + "/world.wrl";
  const std::string home = dir.path() + "/home";
  glimmora_test::writeFile(world, text);
  mkdir(home.c_str(), 0700);
  const std::vector<std::string> glimmora = {std::string(GLIMMORA_BINARY_DIR) + "/bin/glimmora", world};
  const std::vector<std::string> bare = {GLIMMORA_BARE_CLIENT};

  // Once each untimed: the files in the page cache, the preferences written.
  if (!runToFirstFrame(glimmora, home).ok || !runToFirstFrame(bare, home).ok) {
    state.SkipWithError("no first frame");
    return;
  }
  std::vector<double> cpu, bareCpu;
  std::vector<long> faults, bareFaults;
  for (auto _ : state) {
    const Sample g = runToFirstFrame(glimmora, home);
    const Sample b = runToFirstFrame(bare, home);
    if (!g.ok || !b.ok) {
      state.SkipWithError("no first frame");
      break;
    }
    state.SetIterationTime(g.cpuSeconds);
    cpu.push_back(g.cpuSeconds);
    bareCpu.push_back(b.cpuSeconds);
    faults.push_back(g.minorFaults);
    bareFaults.push_back(b.minorFaults);
  }
  if (cpu.empty()) return;
  state.counters["cpu_ms"] = median(cpu) * 1e3;
  state.counters["bare_cpu_ms"] = median(bareCpu) * 1e3;
  state.counters["vs_bare"] = median(bareCpu) > 0.0 ? median(cpu) / median(bareCpu) : 0.0;
  state.counters["minflt"] = double(median(faults));
  state.counters["bare_minflt"] = double(median(bareFaults));
}

// Starts glimmora on a world of the given text, alternately with it on a
// baseline world, for each iteration: "cpu_ms" of the first,
// "baseline_cpu_ms" of the second and `ratioName` = cpu_ms /
// baseline_cpu_ms (medians).
void toFirstFrameAgainst(benchmark::State &state, const std::string &text, const std::string &baseline,
                         const char *ratioName) {
  if (!glimmora_test::startBenchServer()) {
    state.SkipWithError("no X server");
    return;
  }
  glimmora_test::TempDir dir;
  const std::string world = dir.path() + "/world.wrl", other = dir.path() + "/baseline.wrl";
  const std::string home = dir.path() + "/home";
  glimmora_test::writeFile(world, text);
  glimmora_test::writeFile(other, baseline);
  mkdir(home.c_str(), 0700);
  const std::string program = std::string(GLIMMORA_BINARY_DIR) + "/bin/glimmora";
  const std::vector<std::string> measured = {program, world}, base = {program, other};
  if (!runToFirstFrame(measured, home).ok || !runToFirstFrame(base, home).ok) {
    state.SkipWithError("no first frame");
    return;
  }
  std::vector<double> cpu, baseCpu;
  for (auto _ : state) {
    const Sample g = runToFirstFrame(measured, home);
    const Sample b = runToFirstFrame(base, home);
    if (!g.ok || !b.ok) {
      state.SkipWithError("no first frame");
      break;
    }
    state.SetIterationTime(g.cpuSeconds);
    cpu.push_back(g.cpuSeconds);
    baseCpu.push_back(b.cpuSeconds);
  }
  if (cpu.empty()) return;
  state.counters["cpu_ms"] = median(cpu) * 1e3;
  state.counters["baseline_cpu_ms"] = median(baseCpu) * 1e3;
  state.counters[ratioName] = median(baseCpu) > 0.0 ? median(cpu) / median(baseCpu) : 0.0;
}

void BM_GlimmoraOneCubeToFirstFrame(benchmark::State &state) {
  toFirstFrame(state, "#VRML V1.0 ascii\nSeparator { Cube {} }\n");
}
BENCHMARK(BM_GlimmoraOneCubeToFirstFrame)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

void BM_GlimmoraLitWorldToFirstFrame(benchmark::State &state) { toFirstFrame(state, glimmora_test::litWorldText()); }
BENCHMARK(BM_GlimmoraLitWorldToFirstFrame)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

// 1 000 cylinders of distinct heights (each its geometry's list, drawn once
// by the first frame) against the same cylinders of one height (one list
// drawn 1 000 times): "to_one_height" near 1 where a list drawn once costs
// no analysis that only later replays would pay back.
void BM_GlimmoraDistinctCylindersToFirstFrame(benchmark::State &state) {
  toFirstFrameAgainst(state, glimmora_test::cylindersWorldText(1000, true),
                      glimmora_test::cylindersWorldText(1000, false), "to_one_height");
}
BENCHMARK(BM_GlimmoraDistinctCylindersToFirstFrame)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

#else

void builtWithoutProbe(benchmark::State &state) {
  for (auto _ : state) state.SkipWithError("built without the first-frame probe (sanitizer build)");
}
void BM_GlimmoraOneCubeToFirstFrame(benchmark::State &state) { builtWithoutProbe(state); }
BENCHMARK(BM_GlimmoraOneCubeToFirstFrame);
void BM_GlimmoraLitWorldToFirstFrame(benchmark::State &state) { builtWithoutProbe(state); }
BENCHMARK(BM_GlimmoraLitWorldToFirstFrame);
void BM_GlimmoraDistinctCylindersToFirstFrame(benchmark::State &state) { builtWithoutProbe(state); }
BENCHMARK(BM_GlimmoraDistinctCylindersToFirstFrame);

#endif

}  // namespace
