// Settings of the software GL driver for every test of this binary, made
// before main: without its shader-cache thread, nothing of the driver is
// still winding down when the leak checker stops the process's threads.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kNoShaderCacheThread = [] {
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    return true;
}();

}  // namespace
