#include "splitcopy.h"

#include "copybands.h"
#include "streamcopy.h"

namespace {

/* Bytes of a block of a contiguous copy: whole cache lines, and small
 * enough that the set's chunks balance (an 8 MiB frame is 512 blocks). */
constexpr int64_t BLOCK = 16 << 10;

struct splitjob {
	uint8_t *dst;
	int64_t dststep;
	const uint8_t *src;
	int64_t srcstep;
	size_t bytesperrow;
	size_t wholebytes;
};

/* Rows row0..row0+rows-1 of the copy (a copybandfn), sixteen rows a call;
 * a set abort stops it before the next sixteen. */
void copy_rows(const void *job, int32_t row0, int32_t rows, const std::atomic<int> *abort)
{
	const splitjob &j = *static_cast<const splitjob *>(job);
	constexpr int32_t STEP = 16;
	for (int32_t r = row0; r < row0 + rows; r += STEP) {
		if (abort && abort->load(std::memory_order_relaxed))
			return;
		const int32_t n = r + STEP < row0 + rows ? STEP : row0 + rows - r;
		streamcopy_rows_part(j.dst + r * j.dststep, j.dststep, j.src + r * j.srcstep, j.srcstep, j.bytesperrow,
				     n, j.wholebytes);
	}
}

/* Blocks block0..block0+blocks-1 of BLOCK bytes of a contiguous copy (the
 * last one cut short), sixteen blocks a call, as copy_rows. */
void copy_blocks(const void *job, int32_t block0, int32_t blocks, const std::atomic<int> *abort)
{
	const splitjob &j = *static_cast<const splitjob *>(job);
	constexpr int32_t STEP = 16;
	for (int32_t b = block0; b < block0 + blocks; b += STEP) {
		if (abort && abort->load(std::memory_order_relaxed))
			return;
		const int64_t at = (int64_t)b * BLOCK;
		int64_t end = (int64_t)(b + STEP < block0 + blocks ? b + STEP : block0 + blocks) * BLOCK;
		if (end > (int64_t)j.wholebytes)
			end = (int64_t)j.wholebytes;
		streamcopy_rows_part(j.dst + at, (int64_t)(end - at), j.src + at, (int64_t)(end - at), (size_t)(end - at), 1,
				     j.wholebytes);
	}
}

} // namespace

bool splitcopy_worth(int64_t bytes)
{
	return bytes >= copybands::SPLIT_BYTES;
}

int splitcopy_rows(copybands *bands, void *dst, int64_t dststep, const void *src, int64_t srcstep,
		   size_t bytesperrow, int64_t rows)
{
	if (rows <= 0 || bytesperrow == 0)
		return 1;
	const size_t whole = bytesperrow * (size_t)rows;
	const bool contiguous = rows == 1 || (srcstep == (int64_t)bytesperrow && dststep == (int64_t)bytesperrow);
	const int64_t units = contiguous ? ((int64_t)whole + BLOCK - 1) / BLOCK : rows;
	if (!bands || !bands->worth_splitting((int64_t)whole) || units < 2 || units > INT32_MAX) {
		streamcopy_rows(dst, dststep, src, srcstep, bytesperrow, rows);
		return 1;
	}
	const splitjob job = { static_cast<uint8_t *>(dst), dststep, static_cast<const uint8_t *>(src), srcstep,
			       bytesperrow, whole };
	return bands->run(contiguous ? copy_blocks : copy_rows, &job, (int32_t)units);
}
