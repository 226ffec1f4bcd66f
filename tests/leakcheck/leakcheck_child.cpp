// The program leakcheck_test runs, one case per run (the argument); its leak
// check at exit is what the test looks at.
//   tls   a live thread's copy of a loaded library's thread-local data
//         starts 16 bytes past a page boundary at exit (exit status 0;
//         3 when no thread got such a copy)
//   kept  heap blocks that only the library's thread-local data of the main
//         thread and of a live thread point to (exit status 0)
//   leak  a heap block nothing points to (the leak check's report)
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char *(*tls_block)();
void (*tls_keep)(std::size_t);

// The thread's own blocks of the library data's size, kept to the end.
const int PADS = 512;
void *pads[64][PADS];

pthread_mutex_t parked = PTHREAD_MUTEX_INITIALIZER;

// Clears the stack below the caller, where pointers of the calls before
// would otherwise still be found.
__attribute__((noinline)) void scrub()
{
	volatile char area[16384];
	std::memset(const_cast<char *>(area), 0, sizeof area);
}

// Takes blocks of the data's size from this thread's heap cache until the
// next one would start 16 bytes past a page boundary, then has the C library
// take the thread's copy of the data: the next block. It tells whether the
// copy landed there; a thread whose copy did stays parked to the end.
struct attempt {
	void **pads;
	std::atomic<int> state{ 0 }; // 1: the copy landed there, 2: it did not
	sem_t told;
};

void *place(void *arg)
{
	attempt *a = static_cast<attempt *>(arg);
	const std::size_t size = 48; // tlsblock.cpp's data: 40 bytes and a pointer
	std::uintptr_t prev = 0;
	for (int i = 0; i < PADS; i++) {
		a->pads[i] = std::malloc(size);
		const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(a->pads[i]);
		if (prev != 0 && p > prev && (p + (p - prev)) % 4096 == 16)
			break;
		prev = p;
	}
	const std::uintptr_t block = reinterpret_cast<std::uintptr_t>(tls_block());
	if (block % 4096 != 16) {
		a->state = 2;
		sem_post(&a->told);
		return nullptr;
	}
	std::fprintf(stderr, "thread-local copy at %#lx\n", static_cast<unsigned long>(block));
	a->state = 1;
	sem_post(&a->told);
	pthread_mutex_lock(&parked);
	return nullptr;
}

int tls_case()
{
	pthread_mutex_lock(&parked);
	static attempt attempts[64];
	for (int t = 0; t < 64; t++) {
		attempts[t].pads = pads[t];
		sem_init(&attempts[t].told, 0, 0);
		pthread_t thread;
		if (pthread_create(&thread, nullptr, place, &attempts[t]) != 0)
			return 2;
		while (sem_wait(&attempts[t].told) != 0) {
		}
		if (attempts[t].state == 1)
			return 0; // the thread stays parked through the leak check
		pthread_join(thread, nullptr);
	}
	std::fprintf(stderr, "no thread got its copy 16 bytes past a page boundary\n");
	return 3;
}

void *keep_and_park(void *arg)
{
	tls_block();
	tls_keep(91);
	scrub();
	pthread_barrier_wait(static_cast<pthread_barrier_t *>(arg));
	pthread_mutex_lock(&parked);
	return nullptr;
}

__attribute__((noinline)) void keep_in_main()
{
	tls_block();
	tls_keep(93);
}

int kept_case()
{
	keep_in_main();
	pthread_mutex_lock(&parked);
	pthread_barrier_t started;
	pthread_barrier_init(&started, nullptr, 2);
	pthread_t thread;
	if (pthread_create(&thread, nullptr, keep_and_park, &started) != 0)
		return 2;
	pthread_barrier_wait(&started);
	scrub();
	return 0;
}

__attribute__((noinline)) void lose()
{
	void *volatile lost = std::malloc(77);
	std::memset(lost, 0x5a, 77);
	lost = nullptr;
}

int leak_case()
{
	lose();
	scrub();
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 2)
		return 2;
	void *library = dlopen(LEAKCHECK_TLS_LIBRARY, RTLD_NOW);
	if (library == nullptr) {
		std::fprintf(stderr, "%s\n", dlerror());
		return 2;
	}
	tls_block = reinterpret_cast<char *(*)()>(dlsym(library, "leakcheck_tls_block"));
	tls_keep = reinterpret_cast<void (*)(std::size_t)>(dlsym(library, "leakcheck_tls_keep"));
	if (tls_block == nullptr || tls_keep == nullptr)
		return 2;
	if (std::strcmp(argv[1], "tls") == 0)
		return tls_case();
	if (std::strcmp(argv[1], "kept") == 0)
		return kept_case();
	if (std::strcmp(argv[1], "leak") == 0)
		return leak_case();
	return 2;
}
