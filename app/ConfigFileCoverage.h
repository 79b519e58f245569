#pragma once
// CONFIG_NO_FUZZ_COVERAGE marks a function of the configuration code that a fuzzing build
// leaves out of its coverage instrumentation (address and undefined-behaviour checks stay):
// the hash table of the lookup and the writer's filling of its text, whose comparisons are on
// hash words, the program's own names and buffer room, tell the fuzzer nothing about its input
// and were most of its time. Empty for other compilers.
#if defined(__clang__) && __clang_major__ >= 13
#define CONFIG_NO_FUZZ_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define CONFIG_NO_FUZZ_COVERAGE
#endif
