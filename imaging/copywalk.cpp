#include "copywalk.h"

#include <string.h>

#include "copybands.h"
#include "streamcopy.h"

bool copywalk::fits(int64_t srcbytes) const
{
	if (pixels <= 0 || rows <= 0)
		return true;
	if (samplebytes <= 0)
		return false;
	const int64_t a = start;
	const int64_t dp = (int64_t)(pixels - 1) * pixstep;
	const int64_t dr = (int64_t)(rows - 1) * rowstep;
	int64_t lo = a, hi = a;
	const int64_t corners[3] = { a + dp, a + dr, a + dp + dr };
	for (int64_t c : corners) {
		lo = c < lo ? c : lo;
		hi = c > hi ? c : hi;
	}
	if (lo < 0 || hi + samplebytes > srcbytes)
		return false;
	return (int64_t)pixels * samplebytes <= (dstrowbytes < 0 ? -(int64_t)dstrowbytes : (int64_t)dstrowbytes) ||
	       rows == 1;
}

int64_t copywalk::dstextent() const
{
	if (pixels <= 0 || rows <= 0)
		return dstoffset;
	return dstoffset + (int64_t)(rows - 1) * dstrowbytes + (int64_t)pixels * samplebytes;
}

int64_t copywalk::outputbytes() const
{
	if (pixels <= 0 || rows <= 0 || samplebytes <= 0)
		return 0;
	return (int64_t)pixels * samplebytes * rows;
}

namespace {

template <typename T>
void walk_typed(uint8_t *d, const uint8_t *s, int32_t pixels, int32_t rows, int32_t pixstep,
		int32_t rowstep, int32_t dstrowbytes)
{
	/* Rotations read down the source columns: walk in small tiles so that
	 * the rows read and the rows written stay in the cache (8 source rows
	 * a power of two apart still fit the cache's ways). */
	constexpr int32_t TILE_R = 8, TILE_P = 32;
	if (rows >= TILE_R && pixels >= TILE_P && (pixstep > 64 || pixstep < -64)) {
		for (int32_t r0 = 0; r0 < rows; r0 += TILE_R) {
			const int32_t r1 = r0 + TILE_R < rows ? r0 + TILE_R : rows;
			for (int32_t i0 = 0; i0 < pixels; i0 += TILE_P) {
				const int32_t i1 = i0 + TILE_P < pixels ? i0 + TILE_P : pixels;
				for (int32_t i = i0; i < i1; i++) {
					const uint8_t *p = s + (intptr_t)i * pixstep + (intptr_t)r0 * rowstep;
					uint8_t *o = d + (intptr_t)r0 * dstrowbytes + (intptr_t)i * sizeof(T);
					for (int32_t r = r0; r < r1; r++) {
						T v;
						memcpy(&v, p, sizeof(T));
						memcpy(o, &v, sizeof(T));
						p += rowstep;
						o += dstrowbytes;
					}
				}
			}
		}
		return;
	}
	for (int32_t r = 0; r < rows; r++) {
		/* Output rows need not be aligned to the sample size. */
		uint8_t *o = d;
		const uint8_t *p = s;
		for (int32_t i = 0; i < pixels; i++) {
			T v;
			memcpy(&v, p, sizeof(T));
			memcpy(o, &v, sizeof(T));
			o += sizeof(T);
			p += pixstep;
		}
		s += rowstep;
		d += dstrowbytes;
	}
}

} // namespace

namespace {

/* Rows of a walk that copy anything. */
int32_t walkrows(const copywalk &w)
{
	return w.pixels > 0 && w.rows > 0 && w.samplebytes > 0 ? w.rows : 0;
}

/* A walk whose output rows are runs of source bytes: samples side by side,
 * or a single sample (a whole row) per output row. */
bool forward(const copywalk &w)
{
	return w.pixstep == w.samplebytes || w.pixels == 1;
}

/* Rows of walk w from its row at s (source) and d (output) on, n of them,
 * part of a copy whose output is wholebytes bytes. */
void walk_rows(const copywalk &w, uint8_t *d, const uint8_t *s, int32_t n, size_t wholebytes)
{
	if (forward(w)) {
		/* One block copy per row, streamed as the whole copy is. */
		streamcopy_rows_part(d, w.dstrowbytes, s, w.rowstep, (size_t)w.pixels * w.samplebytes, n, wholebytes);
		return;
	}
	switch (w.samplebytes) {
	case 1:
		walk_typed<uint8_t>(d, s, w.pixels, n, w.pixstep, w.rowstep, w.dstrowbytes);
		return;
	case 2:
		walk_typed<uint16_t>(d, s, w.pixels, n, w.pixstep, w.rowstep, w.dstrowbytes);
		return;
	case 4:
		walk_typed<uint32_t>(d, s, w.pixels, n, w.pixstep, w.rowstep, w.dstrowbytes);
		return;
	default:
		break;
	}
	for (int32_t r = 0; r < n; r++) {
		uint8_t *o = d;
		const uint8_t *p = s;
		for (int32_t i = 0; i < w.pixels; i++) {
			memcpy(o, p, w.samplebytes);
			o += w.samplebytes;
			p += w.pixstep;
		}
		s += w.rowstep;
		d += w.dstrowbytes;
	}
}

/* Walks a zipped set may have to be copied round by round. */
constexpr int32_t MAXZIP = 4;

/* A set's rows numbered through: the rows of its walks in turn, frame
 * after frame. */
struct walkjob {
	const copywalk_set *set;
	uint8_t *dst;
	const uint8_t *src;
	int64_t setrows;	/* rows of one frame's walks */
	size_t wholebytes;
	int64_t zipwalkrows;	/* rows of each walk taken in turn (zip) */
	int64_t ziprows;	/* zipwalkrows times the walks */
	size_t zipblock;	/* bytes of every zipped walk's row when all copy
				 * whole rows of one length, else 0 */
};

/* Rows u0..u0+n-1 of the job, each stretch within one walk of one frame
 * copied at once. A zipped set's first rows of each frame are its walks'
 * rows in turn (row i of walk k is row i * count + k), whole rounds copied
 * at once where every walk copies rows of one length; the rest follow walk
 * after walk. */
void run_rows(const walkjob &j, int64_t u0, int64_t n)
{
	const copywalk_set &set = *j.set;
	while (n > 0) {
		const int64_t f = u0 / j.setrows;
		int64_t r = u0 % j.setrows;
		const int64_t srcframe = f * set.srcframestep, dstframe = f * set.dstframestep;
		if (r < j.ziprows) {
			const int64_t i = r / set.count;
			const int64_t left = n < j.ziprows - r ? n : j.ziprows - r;
			const int64_t rounds = r % set.count == 0 ? left / set.count : 0;
			if (rounds > 0 && j.zipblock > 0 && set.count <= MAXZIP) {
				uint8_t *d[MAXZIP];
				const uint8_t *sp[MAXZIP];
				int64_t ds[MAXZIP], ss[MAXZIP];
				for (int32_t k = 0; k < set.count; k++) {
					const copywalk &w = set.walks[k];
					d[k] = j.dst + dstframe + w.dstoffset + i * w.dstrowbytes;
					sp[k] = j.src + srcframe + w.start + i * w.rowstep;
					ds[k] = w.dstrowbytes;
					ss[k] = w.rowstep;
				}
				streamcopy_rows_zip_part(set.count, d, ds, sp, ss, j.zipblock, rounds, j.wholebytes);
				u0 += rounds * set.count;
				n -= rounds * set.count;
				continue;
			}
			/* A round begun or ended by another band: one row. */
			const copywalk &w = set.walks[r % set.count];
			walk_rows(w, j.dst + dstframe + w.dstoffset + i * w.dstrowbytes,
				  j.src + srcframe + w.start + i * w.rowstep, 1, j.wholebytes);
			u0++;
			n--;
			continue;
		}
		/* Past the zipped rows every walk has its first zipwalkrows rows
		 * copied. */
		r -= j.ziprows;
		int32_t k = 0;
		while (r >= walkrows(set.walks[k]) - j.zipwalkrows)
			r -= walkrows(set.walks[k++]) - j.zipwalkrows;
		r += j.zipwalkrows;
		const copywalk &w = set.walks[k];
		const int64_t m = n < walkrows(w) - r ? n : walkrows(w) - r;
		uint8_t *d = j.dst + dstframe + w.dstoffset + r * w.dstrowbytes;
		const uint8_t *s = j.src + srcframe + w.start + r * w.rowstep;
		walk_rows(w, d, s, (int32_t)m, j.wholebytes);
		u0 += m;
		n -= m;
	}
}

/* The band function: sixteen rows a step, stopping between steps once the
 * set is aborted. */
void walk_band(const void *job, int32_t row0, int32_t rows, const std::atomic<int> *abort)
{
	const walkjob &j = *static_cast<const walkjob *>(job);
	constexpr int32_t STEP = 16;
	for (int32_t r = row0; r < row0 + rows; r += STEP) {
		if (abort && abort->load(std::memory_order_relaxed))
			return;
		run_rows(j, r, r + STEP < row0 + rows ? STEP : row0 + rows - r);
	}
}

} // namespace

int copywalk_run(copybands *bands, const copywalk_set &set, void *dst, const void *src)
{
	if (!set.walks || set.count <= 0 || set.frames <= 0)
		return 1;
	int64_t setrows = 0, setbytes = 0;
	bool allforward = true;
	for (int32_t k = 0; k < set.count; k++) {
		const copywalk &w = set.walks[k];
		if (walkrows(w) == 0)
			continue;
		setrows += walkrows(w);
		setbytes += w.outputbytes();
		allforward = allforward && forward(w);
	}
	if (setrows == 0)
		return 1;
	int64_t zipwalkrows = 0;
	if (set.zip) {
		zipwalkrows = walkrows(set.walks[0]);
		for (int32_t k = 1; k < set.count; k++)
			zipwalkrows = walkrows(set.walks[k]) < zipwalkrows ? walkrows(set.walks[k]) : zipwalkrows;
	}
	size_t zipblock = 0;
	if (zipwalkrows > 0 && set.count <= MAXZIP) {
		zipblock = (size_t)set.walks[0].pixels * set.walks[0].samplebytes;
		for (int32_t k = 0; k < set.count; k++) {
			const copywalk &w = set.walks[k];
			if (!forward(w) || (size_t)w.pixels * w.samplebytes != zipblock)
				zipblock = 0;
		}
	}
	const walkjob job = { &set, static_cast<uint8_t *>(dst), static_cast<const uint8_t *>(src), setrows,
			      (size_t)(setbytes * set.frames), zipwalkrows, zipwalkrows * set.count, zipblock };
	const int64_t rows = setrows * set.frames;
	if (!bands || !bands->worth_splitting((int64_t)job.wholebytes) || rows < 2 || rows > INT32_MAX) {
		run_rows(job, 0, rows);
		return 1;
	}
	/* Rotated walks read in tiles of eight rows: bands keep whole tiles. */
	return bands->run(walk_band, &job, (int32_t)rows, allforward ? 1 : 8);
}

void copywalk::copy(void *dst, const void *src) const
{
	copywalk_set set;
	set.walks = this;
	set.count = 1;
	copywalk_run(nullptr, set, dst, src);
}

copywalk copywalk_oriented(int code, int64_t rowbase, int64_t rowdelta, int32_t top,
			   int32_t width, int32_t height, int32_t xfirst, int32_t xlast, int32_t b)
{
	copywalk w;
	const int64_t first = rowbase + (int64_t)top * rowdelta;
	const int64_t last = rowbase + (int64_t)(top + height - 1) * rowdelta;
	const int32_t rd = (int32_t)rowdelta;
	w.samplebytes = b;
	if (code < 4) {
		w.pixels = width;
		w.rows = height;
	} else {
		w.pixels = height;
		w.rows = width;
	}
	switch (code & 7) {
	case 0:
		w.start = first + xfirst, w.pixstep = b, w.rowstep = rd;
		break;
	case 1:
		w.start = first + xlast, w.pixstep = -b, w.rowstep = rd;
		break;
	case 2:
		w.start = last + xfirst, w.pixstep = b, w.rowstep = -rd;
		break;
	case 3:
		w.start = last + xlast, w.pixstep = -b, w.rowstep = -rd;
		break;
	case 4:
		w.start = last + xfirst, w.pixstep = -rd, w.rowstep = b;
		break;
	case 5:
		w.start = last + xlast, w.pixstep = -rd, w.rowstep = -b;
		break;
	case 6:
		w.start = first + xlast, w.pixstep = rd, w.rowstep = -b;
		break;
	default:
		w.start = first + xfirst, w.pixstep = rd, w.rowstep = b;
		break;
	}
	return w;
}
