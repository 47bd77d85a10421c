// bench/StylingHookBench.cpp: what an interception costs while styling is off. A call of the stand-in's
// GetSysColor through 1 and through 7 chained hooks, each of which only tests its switch and forwards
// through its call-through pointer, against the same call through a function pointer.
//
// BM_BareJumps<N> is the least any chain of N such hooks on this export can cost: the same procedures,
// each reaching the next through one plain near jump in a block of its own (placed within reach of
// them, as the engine places its records), entered the way a call of the export enters a chain: the
// caller calls a block beside the export, which jumps to the first procedure, and the last jumps into
// the export. BM_BareJumpsFromCaller<N> calls the first procedure straight and is only printed.
//
// Why the floor is entered beside the export: the program is mapped at 0x55..., the libraries at
// 0x7f..., and on this processor class a jump or call whose target lies in another 2^40-byte region
// than the branch itself costs about 0.8 ns more than one that stays inside (how far it goes within a
// region makes no difference). The direct call crosses once (its return is predicted from the call);
// every hooked call crosses three times (in, out to the procedure, back into the export), which no
// hook can save. For one hook that alone brings the floor to 1.9-2x the direct call, and from run to
// run the ratio moves by a cycle or so with where the pieces land, so one hook is held to its floor as
// seven are, and its ratio to the direct call is printed.
//
// Bounds, checked at the end of the run: 1 hook at most 1.25x BM_BareJumps<1>, 7 hooks at most 1.25x
// BM_BareJumps<7>. Exits non-zero when one is missed. Noise is held down by interleaving the
// repetitions of all benchmarks and comparing their medians. The process is not pinned to a processor:
// pinned runs scattered no less, and on a loaded machine pinning keeps it beside whatever runs there.
// bench-libs: styling_hooking rtl win
#include "bench/BenchSupport.h"

#include "styling/hooking/CodeHooks.h"
#include "win/windows.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using ColorFn = DWORD (*)(int);

bool volatile StylingActive = false;
ColorFn Next[7];

template <int N>
DWORD Intercept(int Index) {
    if (StylingActive) return 0xFF00FF;
    return Next[N](Index);
}

void* const Procs[7] = {reinterpret_cast<void*>(&Intercept<0>), reinterpret_cast<void*>(&Intercept<1>),
                        reinterpret_cast<void*>(&Intercept<2>), reinterpret_cast<void*>(&Intercept<3>),
                        reinterpret_cast<void*>(&Intercept<4>), reinterpret_cast<void*>(&Intercept<5>),
                        reinterpret_cast<void*>(&Intercept<6>)};

ColorFn volatile Direct = &GetSysColor;

void Call(benchmark::State& State, ColorFn F) {
    int index = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(F(index));
        index = (index + 1) & 15;
    }
}

void BM_DirectIndirectCall(benchmark::State& State) { Call(State, Direct); }

template <int Hooks>
void BM_Hooked(benchmark::State& State) {
    for (int i = 0; i < Hooks; ++i)
        Next[i] = reinterpret_cast<ColorFn>(
            styling::HookModuleFunction(QStringLiteral("user32.dll"), "GetSysColor", Procs[i]));
    Call(State, Direct);
    for (int i = Hooks - 1; i >= 0; --i) styling::UnhookFunction(reinterpret_cast<void*>(Next[i]));
}

// A jump to To at At: near where it reaches, else through the 8 bytes behind it.
void JumpAt(uint8_t* At, const void* To) {
    const int64_t d = static_cast<const uint8_t*>(To) - (At + 5);
    if (d == int32_t(d)) {
        const int32_t near = int32_t(d);
        At[0] = 0xE9;
        std::memcpy(At + 1, &near, 4);
    } else {
        const uint8_t slotJump[6] = {0xFF, 0x25, 0, 0, 0, 0};
        std::memcpy(At, slotJump, 6);
        std::memcpy(At + 6, &To, 8);
    }
}

// Chains Hooks procedures through bare blocks of a hook record's size within reach of them, the last
// block jumping into the export; Next[i] is block i. Null when there is no executable memory.
uint8_t* BareChain(int Hooks) {
    constexpr size_t Block = 128;
    auto* code = static_cast<uint8_t*>(styling::AllocNearMemory(Procs[0], 0x1000, PAGE_EXECUTE_READWRITE));
    if (!code) return nullptr;
    std::memset(code, 0x90, 0x1000);
    for (int i = 0; i < Hooks; ++i) {
        uint8_t* at = code + Block * size_t(i) + 64;
        JumpAt(at, i + 1 < Hooks ? Procs[i + 1] : reinterpret_cast<void*>(Direct));
        Next[i] = reinterpret_cast<ColorFn>(at);
    }
    FlushInstructionCache(GetCurrentProcess(), code, 0x1000);
    return code;
}

template <int Hooks>
void BM_BareJumps(benchmark::State& State) {
    uint8_t* code = BareChain(Hooks);
    auto* in = static_cast<uint8_t*>(
        styling::AllocNearMemory(reinterpret_cast<void*>(Direct), 0x1000, PAGE_EXECUTE_READWRITE));
    if (!code || !in) {
        State.SkipWithError("no executable memory");
        return;
    }
    std::memset(in, 0x90, 0x1000);
    JumpAt(in, Procs[0]);
    FlushInstructionCache(GetCurrentProcess(), in, 0x1000);
    Call(State, reinterpret_cast<ColorFn>(in));
    VirtualFree(in, 0, MEM_RELEASE);
    VirtualFree(code, 0, MEM_RELEASE);
}

template <int Hooks>
void BM_BareJumpsFromCaller(benchmark::State& State) {
    uint8_t* code = BareChain(Hooks);
    if (!code) {
        State.SkipWithError("no executable memory");
        return;
    }
    Call(State, reinterpret_cast<ColorFn>(Procs[0]));
    VirtualFree(code, 0, MEM_RELEASE);
}

BENCHMARK(BM_DirectIndirectCall);
BENCHMARK(BM_Hooked<1>);
BENCHMARK(BM_Hooked<7>);
BENCHMARK(BM_BareJumps<7>);
BENCHMARK(BM_BareJumpsFromCaller<7>);
BENCHMARK(BM_BareJumps<1>);
BENCHMARK(BM_BareJumpsFromCaller<1>);

} // namespace

// Keeps each benchmark's processor time per call (the machine may be shared): the median of its
// repetitions when it has them.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs) {
            const std::string name = R.run_name.function_name;
            if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median") Medians[name] = R.GetAdjustedCPUTime();
            else if (R.run_type == Run::RT_Iteration && R.iterations > 0 && !Medians.count(name))
                Singles[name] = R.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(Runs);
    }
    double Of(const std::string& Name) const {
        if (auto it = Medians.find(Name); it != Medians.end()) return it->second;
        auto it = Singles.find(Name);
        return it == Singles.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> Medians, Singles;
};

int main(int argc, char** argv) {
    // Nine short repetitions of each, in random order across all of them, unless the command line says
    // otherwise: load from other processes then falls on every benchmark alike.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char minTime[] = "--benchmark_min_time=0.1";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (argc == 1) args.insert(args.end(), {repetitions, interleave, minTime, aggregates});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double direct = reporter.Of("BM_DirectIndirectCall"), one = reporter.Of("BM_Hooked<1>"),
                 seven = reporter.Of("BM_Hooked<7>"), bare = reporter.Of("BM_BareJumps<7>"),
                 fromCaller = reporter.Of("BM_BareJumpsFromCaller<7>"), bareOne = reporter.Of("BM_BareJumps<1>"),
                 bareOneFromCaller = reporter.Of("BM_BareJumpsFromCaller<1>");
    if (!direct || !one || !seven || !bare || !bareOne) return 0; // a filtered run checks nothing
    bool ok = bench_support::Check("1 hook / 1 bare jump", one / bareOne, "<=", 1.25);
    ok &= bench_support::Check("7 hooks / 7 bare jumps", seven / bare, "<=", 1.25);
    std::printf("1 hook / direct call: %.2fx; 1 bare jump / direct call: %.2fx\n", one / direct, bareOne / direct);
    std::printf("7 hooks / direct call: %.2fx\n", seven / direct);
    if (fromCaller) std::printf("7 hooks / 7 bare jumps entered from the caller: %.2fx\n", seven / fromCaller);
    if (bareOneFromCaller)
        std::printf("1 bare jump entered from the caller / direct call: %.2fx\n", bareOneFromCaller / direct);
    return ok ? 0 : 1;
}
