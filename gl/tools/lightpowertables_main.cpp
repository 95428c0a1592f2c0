// lightpower_tables: prints the tables of gl/vertex/lightpower.h (from its
// "// clang-format off" line to its "// clang-format on" line) as computed
// by lightpowertables.cpp.
#include <cstdio>

#include "lightpowertables.h"

int main()
{
    const std::string text = lightpowertables::write(lightpowertables::compute());
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
