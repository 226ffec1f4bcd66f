/*
 * Copies blocks, rows and repeated patterns either with memcpy or with non-temporal stores,
 * depending on whether the byte count reaches a threshold. The copying entries make that choice
 * once per call from the total size, pick the loop the processor supports, run it over one block
 * or row by row, and fence after the last streamed byte. The threshold is one process-wide atomic
 * setting; while that is negative, a figure worked out once from sysconf, sysfs or /proc/cpuinfo
 * takes its place. The parsers turn the kernel's texts into numbers for that figure, and the size
 * parser also reads the configuration text.
 */
#include "streamcopy.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>

#include "widekernel.h"

#ifdef WIDEKERNEL_X86
#include <immintrin.h>
#endif

namespace {

// Negative means no setting is in force. The value stands alone and guards no other data, so
// readers load it relaxed.
std::atomic<int64_t> g_setting{ STREAMCOPY_FROM_MACHINE };

/* Reads a small text file of the kernel into buf; false when absent. */
bool read_text(const char *path, char *buf, size_t size)
{
	FILE *f = fopen(path, "r");
	if (!f)
		return false;
	// One byte is held back for the terminator, so longer files are cut at size - 1 bytes. An
	// empty file counts as absent.
	const size_t n = fread(buf, 1, size - 1, f);
	fclose(f);
	buf[n] = 0;
	return n > 0;
}

// Zero means unknown in each field. sharers describes the same cache as llc, because the scan sets
// both together.
struct cacheinfo {
	int64_t llc = 0;	 // bytes of the last-level cache
	int64_t sharers = 0;	 // processors sharing it
	int64_t l2 = 0;		 // bytes of the second-level cache
};

/* The caches the kernel lists for processor 0: the highest level that
 * holds data, with the processors that share it, and the second level. */
cacheinfo sysfs_caches()
{
	cacheinfo c;
	int best = 0;
	for (int i = 0; i < 16; i++) {
		char path[96], text[256];
		snprintf(path, sizeof(path), "/sys/devices/system/cpu/cpu0/cache/index%d/level", i);
		// The first index without a readable level ends the scan.
		if (!read_text(path, text, sizeof(text)))
			break;
		const int level = atoi(text);
		snprintf(path, sizeof(path), "/sys/devices/system/cpu/cpu0/cache/index%d/type", i);
		if (read_text(path, text, sizeof(text)) && strncmp(text, "Instruction", 11) == 0)
			continue;
		snprintf(path, sizeof(path), "/sys/devices/system/cpu/cpu0/cache/index%d/size", i);
		const int64_t size = read_text(path, text, sizeof(text)) ? streamcopy_parse_size(text) : 0;
		if (level == 2 && size > 0)
			c.l2 = size;
		// A level without a size never displaces a lower one that has it, and of equal levels the
		// first listed wins.
		if (level > best && size > 0) {
			best = level;
			c.llc = size;
			snprintf(path, sizeof(path), "/sys/devices/system/cpu/cpu0/cache/index%d/shared_cpu_list", i);
			c.sharers = read_text(path, text, sizeof(text)) ? streamcopy_parse_cpulist(text) : 0;
		}
	}
	return c;
}

int64_t compute_machine_threshold()
{
	const cacheinfo fs = sysfs_caches();
	// sysconf gives 0 or -1 where it does not know the size, hence the test for a positive value
	// before sysfs and then cpuinfo are used.
	int64_t llc = sysconf(_SC_LEVEL3_CACHE_SIZE);
	int64_t sharers = 0;
	if (llc > 0) {
		/* The kernel's list tells who shares the cache when it describes
		 * the same one. */
		if (fs.llc == llc)
			sharers = fs.sharers;
	} else if (fs.llc > 0) {
		llc = fs.llc;
		sharers = fs.sharers;
	} else {
		char text[4096];
		llc = read_text("/proc/cpuinfo", text, sizeof(text)) ? streamcopy_parse_cpuinfo(text) : 0;
	}
	/* Without a list every processor the system runs may share it (a
	 * virtual machine often reports the whole package's cache). */
	if (sharers <= 0)
		sharers = sysconf(_SC_NPROCESSORS_ONLN);
	int64_t l2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
	if (l2 <= 0)
		l2 = fs.l2;
	return streamcopy_threshold_from(llc, sharers, l2);
}

/* The copy loops. Each aligns its destination with ordinary stores, streams
 * whole vectors and ends with ordinary stores; none fences (the public
 * entries fence once at their end). */
void stream_plain(uint8_t *d, const uint8_t *s, size_t n)
{
	memcpy(d, s, n);
}

#ifdef WIDEKERNEL_X86
/* SSE2 belongs to the x86-64 baseline. */
void stream_base(uint8_t *d, const uint8_t *s, size_t n)
{
	// Bytes up to the next 16-byte boundary, since _mm_stream_si128 faults on an unaligned
	// destination. An address ending in 5 gives 11, an aligned one gives 0.
	size_t head = (16 - ((uintptr_t)d & 15)) & 15;
	if (head > n)
		head = n;
	memcpy(d, s, head);
	d += head, s += head, n -= head;
	for (; n >= 64; n -= 64, d += 64, s += 64) {
		// Only the destination was aligned, so the source needs unaligned loads.
		const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
		const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16));
		const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 32));
		const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 48));
		_mm_stream_si128(reinterpret_cast<__m128i *>(d), a);
		_mm_stream_si128(reinterpret_cast<__m128i *>(d + 16), b);
		_mm_stream_si128(reinterpret_cast<__m128i *>(d + 32), c);
		_mm_stream_si128(reinterpret_cast<__m128i *>(d + 48), e);
	}
	for (; n >= 16; n -= 16, d += 16, s += 16)
		_mm_stream_si128(reinterpret_cast<__m128i *>(d),
				 _mm_loadu_si128(reinterpret_cast<const __m128i *>(s)));
	memcpy(d, s, n);
}

// The attribute allows AVX2 instructions in this function alone, so it may run only after
// widekernel_avx2() has answered true, as choose_loop sees to.
__attribute__((target("avx2"))) void stream_avx2(uint8_t *d, const uint8_t *s, size_t n)
{
	size_t head = (32 - ((uintptr_t)d & 31)) & 31;
	if (head > n)
		head = n;
	memcpy(d, s, head);
	d += head, s += head, n -= head;
	// With an aligned destination and n = 300, this loop takes 256 bytes, the next 32 and the
	// closing memcpy 12.
	for (; n >= 128; n -= 128, d += 128, s += 128) {
		const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s));
		const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 32));
		const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 64));
		const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 96));
		_mm256_stream_si256(reinterpret_cast<__m256i *>(d), a);
		_mm256_stream_si256(reinterpret_cast<__m256i *>(d + 32), b);
		_mm256_stream_si256(reinterpret_cast<__m256i *>(d + 64), c);
		_mm256_stream_si256(reinterpret_cast<__m256i *>(d + 96), e);
	}
	for (; n >= 32; n -= 32, d += 32, s += 32)
		_mm256_stream_si256(reinterpret_cast<__m256i *>(d),
				    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s)));
	memcpy(d, s, n);
}

void fence()
{
	// Streaming stores are weakly ordered; without this, another thread could see a lock or flag
	// written afterwards before it sees the copied bytes.
	_mm_sfence();
}
#else
void fence()
{
	std::atomic_thread_fence(std::memory_order_release);
}
#endif

typedef void (*streamloop)(uint8_t *, const uint8_t *, size_t);

streamloop choose_loop()
{
#ifdef WIDEKERNEL_X86
	if (widekernel_avx2())
		return stream_avx2;
	return stream_base;
#else
	return stream_plain;
#endif
}

bool streams(size_t bytes)
{
	// The comparison is inclusive: threshold 0 streams every size, while STREAMCOPY_NEVER is
	// beyond any real one.
	return (int64_t)bytes >= streamcopy_threshold();
}

// Advances the caller's pointer past the digits it takes; without a digit it returns 0 and leaves
// the pointer alone. The bound is tested before each digit, so the multiplication by ten stays
// within 64 bits.
int64_t parse_number(const char *&p)
{
	int64_t v = 0;
	while (*p >= '0' && *p <= '9' && v < ((int64_t)1 << 50))
		v = v * 10 + (*p++ - '0');
	return v;
}

} // namespace

int64_t streamcopy_threshold()
{
	const int64_t s = g_setting.load(std::memory_order_relaxed);
	return s >= 0 ? s : streamcopy_machine_threshold();
}

void streamcopy_set_threshold(int64_t bytes)
{
	g_setting.store(bytes < 0 ? STREAMCOPY_FROM_MACHINE : bytes);
}

void streamcopy_set_threshold_text(const char *text)
{
	// A minus sign is tested before digits because here a negative count means never, whereas
	// streamcopy_set_threshold takes a negative number as the machine's threshold. Unrecognised
	// text also selects the machine's threshold.
	while (text && (*text == ' ' || *text == '\t'))
		text++;
	if (!text || !*text)
		streamcopy_set_threshold(STREAMCOPY_FROM_MACHINE);
	else if (*text == '-' || strncasecmp(text, "never", 5) == 0)
		streamcopy_set_threshold(STREAMCOPY_NEVER);
	else if (*text >= '0' && *text <= '9')
		streamcopy_set_threshold(streamcopy_parse_size(text));
	else
		streamcopy_set_threshold(STREAMCOPY_FROM_MACHINE);
}

int64_t streamcopy_machine_threshold()
{
	// A function-local static is initialised once even when threads race here, so the system files
	// are read on the first call only.
	static const int64_t threshold = compute_machine_threshold();
	return threshold;
}

int64_t streamcopy_threshold_from(int64_t llcbytes, int64_t sharers, int64_t l2bytes)
{
	const int64_t floor = l2bytes > 0 ? l2bytes : (int64_t)256 << 10;
	/* Nothing known: a common share of a desktop processor's cache. */
	if (llcbytes <= 0)
		return floor > ((int64_t)4 << 20) ? floor : (int64_t)4 << 20;
	// 32 MiB shared by 2 gives 16 MiB each and a threshold of 1 MiB. Shared by 8, the sixteenth is
	// 256 KiB, and a 512 KiB second-level cache raises it to 512 KiB.
	const int64_t share = llcbytes / (sharers > 0 ? sharers : 1);
	return share / 16 > floor ? share / 16 : floor;
}

int64_t streamcopy_parse_size(const char *text)
{
	const char *p = text;
	while (*p == ' ' || *p == '\t')
		p++;
	int64_t v = parse_number(p);
	while (*p == ' ')
		p++;
	// Only the first letter of the unit counts, so "1024 KB" gives 1048576; anything else leaves
	// plain bytes.
	switch (*p) {
	case 'K':
	case 'k':
		return v << 10;
	case 'M':
	case 'm':
		return v << 20;
	case 'G':
	case 'g':
		return v << 30;
	default:
		return v;
	}
}

int64_t streamcopy_parse_cpulist(const char *text)
{
	int64_t count = 0;
	const char *p = text;
	// "0-3,8-11" counts 4 + 4 = 8. A reversed range adds nothing, and the first character that is
	// not a comma after an entry ends the list.
	while (*p >= '0' && *p <= '9') {
		const int64_t a = parse_number(p);
		int64_t b = a;
		if (*p == '-') {
			p++;
			b = parse_number(p);
		}
		if (b >= a)
			count += b - a + 1;
		if (*p != ',')
			break;
		p++;
	}
	return count;
}

int64_t streamcopy_parse_cpuinfo(const char *text)
{
	const char *p = strstr(text, "cache size");
	if (!p)
		return 0;
	p = strchr(p, ':');
	if (!p)
		return 0;
	p++;
	return streamcopy_parse_size(p);
}

void streamcopy(void *dst, const void *src, size_t bytes)
{
	if (!streams(bytes)) {
		memcpy(dst, src, bytes);
		return;
	}
	choose_loop()(static_cast<uint8_t *>(dst), static_cast<const uint8_t *>(src), bytes);
	fence();
}

void streamcopy_rows(void *dst, int64_t dststep, const void *src, int64_t srcstep, size_t bytesperrow,
		     int64_t rows)
{
	if (rows <= 0 || bytesperrow == 0)
		return;
	streamcopy_rows_part(dst, dststep, src, srcstep, bytesperrow, rows, bytesperrow * (size_t)rows);
}

void streamcopy_rows_part(void *dst, int64_t dststep, const void *src, int64_t srcstep, size_t bytesperrow,
			  int64_t rows, size_t wholebytes)
{
	if (rows <= 0 || bytesperrow == 0)
		return;
	uint8_t *d = static_cast<uint8_t *>(dst);
	const uint8_t *s = static_cast<const uint8_t *>(src);
	// Judged by the whole copy, not this part: with a 4 MiB threshold, a 1 MiB band of an 8 MiB
	// frame still streams.
	const bool stream = streams(wholebytes);
	/* One block when both sides are contiguous. */
	if (rows == 1 || (srcstep == (int64_t)bytesperrow && dststep == (int64_t)bytesperrow)) {
		// As one block, only the very start and end need ordinary stores, not both ends of each
		// row.
		const size_t bytes = bytesperrow * (size_t)rows;
		if (!stream) {
			memcpy(d, s, bytes);
			return;
		}
		choose_loop()(d, s, bytes);
		fence();
		return;
	}
	if (!stream) {
		for (int64_t r = 0; r < rows; r++, d += dststep, s += srcstep)
			memcpy(d, s, bytesperrow);
		return;
	}
	// Rows may start at any alignment, so the loop aligns afresh for each; one fence after the
	// last row covers them all.
	const streamloop loop = choose_loop();
	for (int64_t r = 0; r < rows; r++, d += dststep, s += srcstep)
		loop(d, s, bytesperrow);
	fence();
}

void streamcopy_rows_zip_part(int count, uint8_t *const *dst, const int64_t *dststep, const uint8_t *const *src,
			      const int64_t *srcstep, size_t bytesperrow, int64_t rows, size_t wholebytes)
{
	if (rows <= 0 || bytesperrow == 0 || count <= 0)
		return;
	// stream_plain also serves as the mark that nothing was streamed, which the fence test below
	// relies on.
	const streamloop loop = streams(wholebytes) ? choose_loop() : stream_plain;
	for (int64_t r = 0; r < rows; r++) {
		for (int k = 0; k < count; k++)
			loop(dst[k] + r * dststep[k], src[k] + r * srcstep[k], bytesperrow);
	}
	if (loop != stream_plain)
		fence();
}

void streamcopy_repeat(void *dst, size_t bytes, const void *block, size_t blockbytes)
{
	// A zero blockbytes would never advance the loop below.
	if (bytes == 0 || blockbytes == 0)
		return;
	uint8_t *d = static_cast<uint8_t *>(dst);
	const uint8_t *b = static_cast<const uint8_t *>(block);
	const streamloop loop = streams(bytes) ? choose_loop() : stream_plain;
	// For 10 bytes and a block of 4, the calls write 4, 4 and 2.
	for (size_t done = 0; done < bytes; done += blockbytes)
		loop(d + done, b, bytes - done < blockbytes ? bytes - done : blockbytes);
	if (loop != stream_plain)
		fence();
}
