// One libFuzzer program per target; BUSGAME_FUZZ_ENTRY names the entry point.
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzing::BUSGAME_FUZZ_ENTRY(data, size);
}
