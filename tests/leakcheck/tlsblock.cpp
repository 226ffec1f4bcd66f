// A loaded library's thread-local data, as the kit's libraries have: the C
// library gives each thread its own heap block for it on the thread's first
// use (the library is opened with dlopen, so its data is not in the
// thread's static block).
#include <cstdlib>

namespace {

// Alone in the library's thread-local block, so the block starts with it.
thread_local char block[40] = { 1 };
thread_local void *kept = nullptr;

} // namespace

extern "C" __attribute__((visibility("default"))) char *leakcheck_tls_block()
{
	return block;
}

// Keeps a heap block of n bytes that only this thread's copy of the
// library's data points to.
extern "C" __attribute__((visibility("default"))) void leakcheck_tls_keep(std::size_t n)
{
	kept = std::malloc(n);
}
