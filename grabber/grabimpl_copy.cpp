// The frame copy entry of the default grabber (grabber message 0x1A50), its
// direct and reload variants, and the normal copy that serves unrotated,
// uninterleaved streams of every pixel kind.
#include "grabimpl.h"

#include <memory>
#include <mutex>
#include <new>

#include "copybands.h"
#include "copyimage_readoutbidirection.h"
#include "copylut.h"
#include "framebuffer.h"
#include "grabimpl_copy.h"
#include "intelipp.h"
#include "packedunpack.h"
#include "rgbmatrix.h"
#include "splitcopy.h"

namespace grabcopy {

// A negative size counts as 0, so that rows_fit then refuses any copy that would read something.
int64_t source_bytes(const grabimpl &g)
{
	return g.m_framebytes > 0 ? g.m_framebytes : 0;
}

// The step may be negative, so the lower and the higher of the first and last row are both
// checked. Start 100, step 50, 3 rows of 40 bytes end at 200 + 40 = 240 and fit a limit of 240 but
// not 239. An empty copy reads nothing and passes.
bool rows_fit(int64_t start, int64_t step, int64_t rows, int64_t bytes, int64_t limit)
{
	if (rows <= 0 || bytes <= 0)
		return true;
	const int64_t a = start, b = start + (rows - 1) * step;
	const int64_t lo = a < b ? a : b, hi = a < b ? b : a;
	return lo >= 0 && hi + bytes <= limit;
}

// Hands out the two lookup tables for unpacking packed samples. The grabber's own pair is used
// only when both tables exist; otherwise a shared pair for the layout is built on first use. The
// callers do not own the tables.
void packed_tables(const grabimpl &g, uint32_t layout, const uint16_t *&first,
		   const uint16_t *&second)
{
	if (g.m_lut && g.m_lut2) {
		first = g.m_lut;
		second = g.m_lut2;
		return;
	}
	struct pair {
		uint16_t a[65536], b[65536];
	};
	// Built once per layout and freed with the library (a module is
	// unloaded and loaded again).
	static std::unique_ptr<pair> tables[3];
	// One flag per layout lets simultaneous first copies wait for a single build. If an allocation
	// throws, the flag stays unset and the next call tries again.
	static std::once_flag once[3];
	const int i = layout == 0x40000000 ? 0 : layout == 0x20000000 ? 1 : 2;
	std::call_once(once[i], [&] {
		// A pair takes 256 KiB, too much to put on the stack of a copying thread.
		std::unique_ptr<pair> p(new pair);
		std::unique_ptr<uint16_t[]> linear(new uint16_t[65536]);
		copylut_build_linear(linear.get(), 0, 65535, 0, 65535);
		copylut_build_packed(p->a, p->b, linear.get(), i == 0 ? 0x40000000 : i == 1 ? 0x20000000 : 0x10000000);
		// Stored only after both halves are filled; the linear table was needed just for the build
		// and goes away here.
		tables[i] = std::move(p);
	});
	first = tables[i]->a;
	second = tables[i]->b;
}

} // namespace grabcopy

using namespace grabcopy;

// Direction word of every bundle frame, from the frame's footer (bytes 24
// to 27), into the readout-bidirection copy's option table.
static void fill_readout_directions(grabimpl &g, const char *buffer, int frameindex, int footerbytes, int footeroffset,
				       void *footerdst)
{
	// The caller has checked that the option type is 1 and the pointer is not null, which this
	// cast depends on.
	COPYIMAGE_READOUTOPTION *o =
		static_cast<COPYIMAGE_READOUTOPTION *>(g.m_copyimage->get_copyimage_optionpointer());
	o->state = 1;
	const int n = o->count;
	const int64_t srcbytes = source_bytes(g);
	const int64_t framestep = (int64_t)g.m_bundlelines * g.m_bundlerowbytes + g.m_bundlegap;
	for (int i = 0; i < n; i++) {
		// Stays 0 when the footer is missing, too short or outside the frame, so a direction from
		// an earlier copy does not linger in the table.
		uint32_t word = 0;
		if (g.m_footerkind == 1) {
			if (g.m_footers && g.m_footercount > 0) {
				// The separate footers form a ring with n entries per bundle: with n 4, frame 3, i
				// 1 and 10 footers, 13 % 10 selects entry 3. A negative remainder is moved up by
				// the ring size.
				const int64_t k = ((int64_t)n * frameindex + i) % g.m_footercount;
				const uint8_t *f = static_cast<const uint8_t *>(g.m_footers[k < 0 ? k + g.m_footercount : k]);
				if (f && g.m_footerbytes >= 28)
					word = (uint32_t)f[24] << 24 | (uint32_t)f[25] << 16 | (uint32_t)f[26] << 8 | f[27];
			}
		} else {
			// Here the footers lie inside the capture buffer, at the same offset in every bundled
			// frame. The sum is done in 64 bits and checked against the frame size before reading.
			const int64_t at = i * framestep + footeroffset;
			if (footeroffset >= 0 && at >= 0 && at + 28 <= srcbytes) {
				const uint8_t *f = reinterpret_cast<const uint8_t *>(buffer) + at;
				word = (uint32_t)load16(f + 24) << 16 | load16(f + 26);
			}
			// The footers end up back to back in the destination, so it needs room for n times
			// footerbytes.
			if (footerdst && footerbytes > 0 && at >= 0 && at + footerbytes <= srcbytes)
				memcpy(static_cast<char *>(footerdst) + (int64_t)i * footerbytes, buffer + at, footerbytes);
		}
		o->directions[i] = (int32_t)word;
	}
}


// Copies one captured frame by the first path that applies: copy object, zigzag, InGaAs, bundle,
// merged buffer, interleave, rotation, then the normal copy. The stream type argument is ignored
// in favour of the grabber's own output type. Negative results are errors.
int grabimpl::copy_frame(void *dst, int dstrowbytes, int frameindex, int left, int top, int width,
			 int height, streamtype, int footerbytes, int footeroffset, void *footerdst)
{
	streamtype st;
	const int r = get_grabout_streamtype(st);
	// Without an allocated frame, or with none ready yet, there is nothing to copy; state flag 4
	// lifts the second condition.
	if (m_framecount <= 0 || (m_lastreadyframe < 0 && !(m_stateflags & 4)))
		return graberr::busy;
	if (!dst)
		return graberr::invalidparam;

	int index;
	int devicebuffers = 0;
	if (get_allocated_devicebuffercount(devicebuffers) < 0 || devicebuffers < 1) {
		// Frame numbers wrap around the ring: frame 10 of 8 buffers is index 2. The remainder
		// keeps the sign, so -1 stays negative and is refused below.
		index = frameindex % m_framecount;
		if (index < 0 || index >= m_framecount)
			return graberr::outofrange;
	} else {
		if (frameindex < 0)
			return graberr::outofrange;
		// With device buffers the number is passed on without wrapping.
		index = frameindex;
	}

	int srcrowbytes = 0;
	const char *buffer = static_cast<const char *>(
		lock_capture_buffer(is_need_realindex_to_lock_capture_buffer() ? frameindex : index, srcrowbytes));
	// Nothing was locked in this case, so the return skips the unlock. Past this point every path
	// has to reach unlock_capture_buffer at the end, which is why the branches set result instead
	// of returning.
	if (!buffer)
		return is_data_in_devicebuffer(index) ? graberr::delayedframe : graberr::unreach;

	const uint32_t v = (uint32_t)st.value;
	const bool bundleclass = (v & 0xD0000000u) == 0x50000000u;
	const int64_t srcbytes = source_bytes(*this);
	int result;
	if (m_copyimage) {
		// The directions must be in the option table before the object copies, since they differ
		// from frame to frame.
		if (m_copyimage->get_copyimage_optiontype() == 1 && m_copyimage->get_copyimage_optionpointer()) {
			fill_readout_directions(*this, buffer, frameindex, footerbytes, footeroffset, footerdst);
		}
		result = m_copyimage->copy_frame(dst, buffer, nullptr);
	} else if (m_zigzagenable) {
		result = do_copy_frame_zigzag(dst, dstrowbytes, buffer, srcrowbytes, width, height, left, top);
		if (result >= 0)
			result = 1;
	} else if (m_ingaascount > 0) {
		result = do_copy_frame_normal(st, dst, dstrowbytes, buffer, srcrowbytes, width, height, left, top);
		int trigger = 0;
		// The correction works on the rows the normal copy has just written, so it comes second
		// and only after a success. Trigger values 1 and 0x100010, or a failed trigger query,
		// leave the frame uncorrected.
		if (result >= 0 && m_ingaaskind == 1 && st.get_output_bitperpixel() == 14 &&
		    iidc_getfgtrigger(trigger) >= 0 && trigger != 1 && trigger != 0x100010)
			do_copy_ingaas_correction(dst, dstrowbytes, buffer, srcrowbytes, width, height, left, top);
		if (result >= 0)
			result = 1;
	} else if (bundleclass) {
		// Without a footer size only pixels are copied; with one, the footers go behind the pixels
		// or, if footerdst is given, to that separate memory.
		if (footerbytes < 1)
			result = do_copy_frame_bundled(st, dst, dstrowbytes, buffer, srcrowbytes, width, height, left, top, 0);
		else if (!footerdst)
			result = _copy_frame_framebundle_appendfooter(dst, dstrowbytes, buffer, srcrowbytes, width, height,
								      left, top, footerbytes, footeroffset);
		else
			result = _copy_frame_framebundle_separatefooter(st, dst, buffer, width, height, left, top,
									footerbytes, footeroffset, footerdst);
		if (result >= 0)
			result = 1;
	} else if (m_stateflags & 1) {
		result = 1;
	} else if (is_using_mergedbuffer()) {
		int mergedrowbytes = 0;
		const char *merged = static_cast<const char *>(lock_capture_mergedbuffer(index, mergedrowbytes));
		const int b = st.get_output_rowbytes(width);
		// Two buffers share each destination row, so one half may take at most half the row,
		// rounded up: 2048 of 4096 bytes. The second buffer is written from the middle of the row.
		if (!rows_fit(0, srcrowbytes, height, b, srcbytes) || b > dstrowbytes / 2 + dstrowbytes % 2) {
			result = outside;
		} else {
			iipp_copyframe(buffer, srcrowbytes, dst, dstrowbytes, b, height);
			if (merged)
				iipp_copyframe(merged, srcrowbytes, static_cast<char *>(dst) + dstrowbytes / 2,
					       dstrowbytes, b, height);
			result = r;
		}
	} else if ((v & 0xE0000000u) == 0x20000000u || (v & 0xE0000000u) == 0x80000000u) {
		result = do_copy_frame_interleave(st, dst, dstrowbytes, buffer, srcrowbytes, m_height, width, height,
						  left, top);
		// Plain success is replaced by the code from the stream type query, so that a positive
		// status from there reaches the caller; other values pass unchanged.
		if (result == 1 || result == 0)
			result = r;
	} else if (v & 0x07000000u) {
		result = do_copy_frame_rotate(st, dst, dstrowbytes, buffer, srcrowbytes, width, height, left, top);
		if (result >= 0)
			result = result == 1 ? 1 : r;
	} else {
		result = do_copy_frame_normal(st, dst, dstrowbytes, buffer, srcrowbytes, width, height, left, top);
		if (result >= 0)
			result = 1;
	}

	// Bundled streams are left out because their footers belong to the single bundled frames and
	// were handled above.
	if (result >= 0 && footerbytes > 0 && !bundleclass) {
		// The footer must lie in the capture buffer (behind the frame, in
		// the room the grabber keeps for it).
		const int64_t room = get_capturebuffer_bytes() > srcbytes ? get_capturebuffer_bytes() : srcbytes;
		if (footeroffset >= 0 && (int64_t)footeroffset + footerbytes <= room) {
			// Without footerdst the footer follows the last destination row, so the caller's
			// buffer needs footerbytes more than dstrowbytes * height. A footer outside the room
			// is skipped and the copy still succeeds.
			char *to = footerdst ? static_cast<char *>(footerdst)
					     : static_cast<char *>(dst) + (int64_t)dstrowbytes * height;
			memcpy(to, buffer + footeroffset, footerbytes);
		}
	}
	unlock_capture_buffer();
	// Keeps the caller's frame number, not the wrapped index, and does so even after a failed
	// copy.
	m_lastcopiedframe = frameindex;
	return result;
}

// Creates the set on first use without a lock. Null means out of memory.
copybands *grabimpl::get_copybands()
{
	copybands *b = m_copybands.load(std::memory_order_acquire);
	if (b)
		return b;
	copybands *made = new (std::nothrow) copybands();
	if (!made)
		return nullptr;
	// Two copies starting at once keep the first set.
	if (!m_copybands.compare_exchange_strong(b, made)) {
		// The failed exchange has loaded the winner's pointer into b, so the losing set can be
		// dropped and the winner returned.
		delete made;
		return b;
	}
	return made;
}

void grabimpl::delete_copybands()
{
	// The exchange takes the pointer out in one step, so two calls cannot delete the same set. No
	// copy may still be using it.
	delete m_copybands.exchange(nullptr);
}

// Starts the copy workers for the object only if the frame is large enough to split; otherwise it
// passes on whatever set exists, possibly null.
void grabimpl::share_copybands()
{
	if (m_copyimage)
		m_copyimage->set_copybands(splitcopy_worth(m_framebytes) ? get_copybands()
									: m_copybands.load(std::memory_order_acquire));
}

// Copies from memory the caller supplies, with no frame lookup and no lock. The rows are
// m_rawrowbytes apart and the bounds checks use m_framebytes, so src has to provide that many
// bytes.
int grabimpl::copy_frame_direct(void *dst, int dstrowbytes, void *src, int left, int top, int width, int height)
{
	streamtype st;
	const int r = get_grabout_streamtype(st);
	if (!src)
		return graberr::unreach;
	if (!dst)
		return graberr::invalidparam;
	const char *s = static_cast<const char *>(src);
	if ((uint32_t)st.value & 0x07000000u) {
		int k = do_copy_frame_rotate(st, dst, dstrowbytes, s, m_rawrowbytes, width, height, left, top);
		if (k < 0)
			return k;
		return k == 1 ? 1 : r;
	}
	int k = do_copy_frame_normal(st, dst, dstrowbytes, s, m_rawrowbytes, width, height, left, top);
	return k < 0 ? k : 1;
}

// Copies a frame out of the reload device buffer, always by the normal path. Once the lock
// succeeds, the unlock runs whether or not the copy did.
int grabimpl::copy_reloadframe_devicebuffer(void *dst, int dstrowbytes, int frameindex, int left, int top,
					    int width, int height, streamtype)
{
	void *src = nullptr;
	int rowbytes = 0;
	int r = lock_reload_devicebuffer(frameindex, src, rowbytes);
	if (r < 0)
		return r;
	streamtype st;
	get_grabout_streamtype(st);
	// This remains the answer when the lock gave no address or the caller gave no destination.
	int k = graberr::unreach;
	if (src && dst)
		k = do_copy_frame_normal(st, dst, dstrowbytes, static_cast<const char *>(src), rowbytes, width, height,
					 left, top);
	unlock_reload_devicebuffer();
	return k < 0 ? k : 1;
}

// Copies an area unrotated, choosing the method by the pixel kind bits 0xFC80. The branches here
// check the source rows against the frame size and the output row against dstrowbytes before
// writing, and answer outside if either does not fit.
int grabimpl::do_copy_frame_normal(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes,
				   int width, int height, int left, int top)
{
	if (width < 0 || height < 0 || left < 0 || top < 0)
		return outside;
	if (width == 0 || height == 0)
		return 1;
	const int64_t limit = source_bytes(*this);
	const uint32_t v = (uint32_t)st.value;
	const uint32_t kind = v & 0xFC80u;
	// Widened before multiplying, so tall frames do not overflow: top 2 with rows of 4096 bytes
	// and 20 bytes of left offset starts at 8212.
	const int64_t start = (int64_t)top * srcrowbytes + st.get_input_rowbytes(left);
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src);
	uint8_t *d = static_cast<uint8_t *>(dst);
	const int ob = st.get_output_rowbytes(width);

	// Copies the bytes unchanged, for the kinds whose input already has the output form.
	auto standard = [&]() -> int {
		if (!rows_fit(start, srcrowbytes, height, ob, limit) || ob > dstrowbytes)
			return outside;
		// A frame-sized copy is split over the copy workers (started with
		// the first one); smaller ones stay on this thread.
		if (ob <= 0)
			return 1;
		const int64_t bytes = (int64_t)ob * height;
		// New workers are started only for a copy worth splitting, but a smaller one still passes
		// along a set that exists.
		copybands *bands = splitcopy_worth(bytes) ? get_copybands() : m_copybands.load(std::memory_order_acquire);
		const int k = splitcopy_rows(bands, d, dstrowbytes, s + start, srcrowbytes, (size_t)ob, height);
		return k < 0 ? k : 1;
	};

	switch (kind) {
	case 0x0000:
		if (st.shrink)
			return _copy_frame_shrink_k43896(st, dst, dstrowbytes, src, srcrowbytes, width, height, left, top);
		if (m_samplemask) {
			if (!rows_fit(start, srcrowbytes, height, 2 * (int64_t)width, limit) || 2 * width > dstrowbytes)
				return outside;
			for (int r = 0; r < height; r++) {
				const uint8_t *p = s + start + (int64_t)r * srcrowbytes;
				uint16_t *o = reinterpret_cast<uint16_t *>(d + (int64_t)r * dstrowbytes);
				for (int i = 0; i < width; i++)
					o[i] = load16(p + 2 * i) & m_samplemask;
			}
			return 1;
		}
		if (m_embeddedlinefooter) {
			// The row's last 8 bytes are its footer, appended with the
			// bytes of every word swapped.
			const int64_t rowstart = (int64_t)top * srcrowbytes;
			// ob counts the 8 footer bytes, so the pixels take ob - 8. With rows of 2056 bytes and
			// left 0, 2048 pixel bytes are copied and the footer is found 2048 bytes after the
			// row's start.
			if (ob < 8 || ob > dstrowbytes || !rows_fit(rowstart, srcrowbytes, height, srcrowbytes, limit) ||
			    st.get_input_rowbytes(left) + ob - 8 > srcrowbytes)
				return outside;
			iipp_copyframe_with_footer_swap_endian(s + start, srcrowbytes, d, dstrowbytes, ob - 8, height,
							       srcrowbytes - 8 - st.get_input_rowbytes(left), 8);
			return 1;
		}
		return standard();
	case 0x0080: {
		// Swapped 16-bit samples from the buffer start, as many as the
		// destination frame holds and the buffer provides.
		int64_t bytes = (int64_t)height * dstrowbytes;
		if (bytes > limit)
			bytes = limit;
		// Whole words only: a limit of 7 bytes gives 3 words and leaves the last byte alone.
		const int64_t words = bytes / 2;
		if (words < 1)
			return 1;
		for (int64_t i = 0; i < words; i++) {
			d[2 * i] = s[2 * i + 1];
			d[2 * i + 1] = s[2 * i];
		}
		return 1;
	}
	case 0x1000: {
		const int64_t x = st.get_input_rowbytes(left);
		// The source holds two fields, one after the other, and the second starts m_height / 2
		// rows down. For height 5 of a 1024-row frame from top 0, three rows come from row 0 on
		// and two from row 512 on.
		const int even = (height + 1) / 2, odd = height / 2;
		const int64_t row0 = top / 2, row1 = (top + m_height) / 2;
		if (!rows_fit(row0 * srcrowbytes + x, srcrowbytes, even, ob, limit) ||
		    !rows_fit(row1 * srcrowbytes + x, srcrowbytes, odd, ob, limit) || ob > dstrowbytes)
			return outside;
		// Doubling the destination step puts the first field on rows 0, 2, 4 and the second, one
		// row lower, on 1, 3, 5.
		iipp_copyframe(s + row0 * srcrowbytes + x, srcrowbytes, d, 2 * dstrowbytes, ob, even);
		iipp_copyframe(s + row1 * srcrowbytes + x, srcrowbytes, d + dstrowbytes, 2 * dstrowbytes, ob, odd);
		return 1;
	}
	case 0x2000:
		if (!m_lut)
			return standard();
		// Samples above 8 bits index the table as 16-bit words; 8-bit samples index its first 256
		// entries and keep the low byte of the result.
		if (st.get_input_bitperchannel() > 8) {
			if (!rows_fit(start, srcrowbytes, height, 2 * (int64_t)width, limit) || 2 * width > dstrowbytes)
				return outside;
			for (int r = 0; r < height; r++) {
				const uint8_t *p = s + start + (int64_t)r * srcrowbytes;
				uint16_t *o = reinterpret_cast<uint16_t *>(d + (int64_t)r * dstrowbytes);
				for (int i = 0; i < width; i++)
					o[i] = m_lut[load16(p + 2 * i)];
			}
		} else {
			if (!rows_fit(start, srcrowbytes, height, width, limit) || width > dstrowbytes)
				return outside;
			for (int r = 0; r < height; r++) {
				const uint8_t *p = s + start + (int64_t)r * srcrowbytes;
				uint8_t *o = d + (int64_t)r * dstrowbytes;
				for (int i = 0; i < width; i++)
					o[i] = (uint8_t)m_lut[p[i]];
			}
		}
		return 1;
	case 0x3000: {
		// Clearing 0x200 before comparing lets 0x0028300C and 0x0028320C take the same path.
		if ((v & ~0x200u) == 0x0028300Cu)
			return _copy_frame_packed_2tapY12(st, dst, dstrowbytes, src, srcrowbytes, width, height, left, top);
		const bool std12 = v == 0x0000320Cu || v == 0x0080310Cu;
		if (std12 && st.packedoutput)
			return standard();
		if (std12 || v == 0x0000300Cu) {
			// Each group gives two samples; exactly `width` samples are
			// written, also for an odd width.
			const int64_t x = (int64_t)(left / 2) * 3;
			// Three bytes hold two samples, so width 5 needs 3 groups and left 10 starts 15 bytes
			// into the row. An odd left is rounded down to the start of its group.
			const int64_t groups = (width + 1) / 2;
			const int64_t begin = (int64_t)top * srcrowbytes + x;
			// The last group read whole for an even width, its first two
			// bytes for an odd one. Of those the second may lie past the
			// frame (an odd-width frame whose rows hold exactly their
			// bytes): the last sample then takes it as 0.
			const int64_t readbytes = (width & 1) ? (groups - 1) * 3 + 1 : groups * 3;
			if (!rows_fit(begin, srcrowbytes, height, readbytes, limit) || 2 * width > dstrowbytes)
				return outside;
			const uint16_t *first, *second;
			packed_tables(*this, (uint32_t)m_lutlayout, first, second);
			packedband job;
			job.dst = d, job.dstrowbytes = dstrowbytes, job.even = first, job.odd = second;
			// The two pointers start one byte apart because the middle byte of a group carries
			// bits of both samples. The end pointer marks the frame's limit for the last read of
			// an odd width.
			job.first = s + begin, job.second = s + begin + 1, job.pixels = width, job.rows = height;
			job.pairstep = 3, job.rowstep = srcrowbytes, job.end = s + limit;
			// The built tables only unpack the layout's bits: the unpack
			// kernel gives the same samples from the bits.
			if (!(m_lut && m_lut2))
				job.layout = m_lutlayout == 0x40000000 || m_lutlayout == 0x20000000 ? (uint32_t)m_lutlayout
												 : 0x10000000u;
			packedband_run(job, nullptr);
			return 1;
		}
		if (v == 0x00A0310Cu || (v & 0xBFFFFFFFu) == 0x00A03110u || v == 0x00803110u || v == 0x40803110u)
			return standard();
		return 1;
	}
	case 0x4000:
	case 0x4400:
	case 0x7000:
	case 0x7400:
		return _copy_frame_subarray_interleave(st, dst, dstrowbytes, src, srcrowbytes, width, height, left, top);
	case 0x8000:
	case 0x8800: {
		streamtype camera;
		get_streamtype(camera);
		// If the camera already delivers this kind, the channels are in the wanted order and the
		// bytes are copied as they are. Otherwise the first and third channel change places.
		if (((uint32_t)camera.value & 0xFC80u) == kind)
			return standard();
		const bool eight = st.get_input_bitperchannel() <= 8;
		const int px = eight ? 3 : 6;
		if (!rows_fit(start, srcrowbytes, height, (int64_t)px * width, limit) || px * width > dstrowbytes)
			return outside;
		for (int r = 0; r < height; r++) {
			const uint8_t *p = s + start + (int64_t)r * srcrowbytes;
			uint8_t *o = d + (int64_t)r * dstrowbytes;
			for (int i = 0; i < width; i++, p += px, o += px) {
				if (eight) {
					o[0] = p[2], o[1] = p[1], o[2] = p[0];
				} else {
					uint16_t a = load16(p), b = load16(p + 2), c = load16(p + 4);
					store16(o, c), store16(o + 2, b), store16(o + 4, a);
				}
			}
		}
		return 1;
	}
	case 0x9000: {
		// The channels lie side by side in one row: 6144 bytes with 3 channels put them 2048 bytes
		// apart. A channel count of 0 is taken as 1 to keep the division valid.
		const int64_t P = srcrowbytes / (m_channels > 0 ? m_channels : 1);
		if (!rows_fit(start, srcrowbytes, height, 2 * P + 2 * (int64_t)width, limit) || 6 * width > dstrowbytes)
			return outside;
		for (int r = 0; r < height; r++) {
			const uint8_t *p = s + start + (int64_t)r * srcrowbytes;
			uint16_t *o = reinterpret_cast<uint16_t *>(d + (int64_t)r * dstrowbytes);
			for (int i = 0; i < width; i++) {
				o[3 * i] = load16(p + 2 * i);
				o[3 * i + 1] = load16(p + P + 2 * i);
				o[3 * i + 2] = load16(p + 2 * P + 2 * i);
			}
		}
		return 1;
	}
	case 0x9800: {
		const int64_t planes = m_channels > 0 ? m_channels : 1;
		// Here the channels take consecutive rows, so one image row spans several: 2048 bytes and
		// 3 channels make a step of 6144, and top 10 begins at 61440. The output takes the third
		// row first, which reverses the channel order.
		const int64_t step = (int64_t)srcrowbytes * planes;
		const int64_t begin = (int64_t)top * step + st.get_input_rowbytes(left);
		if (!rows_fit(begin, step, height, 2 * (int64_t)srcrowbytes + 2 * width, limit) || 6 * width > dstrowbytes)
			return outside;
		for (int r = 0; r < height; r++) {
			const uint8_t *p = s + begin + (int64_t)r * step;
			uint16_t *o = reinterpret_cast<uint16_t *>(d + (int64_t)r * dstrowbytes);
			for (int i = 0; i < width; i++) {
				o[3 * i] = load16(p + 2 * (int64_t)srcrowbytes + 2 * i);
				o[3 * i + 1] = load16(p + srcrowbytes + 2 * i);
				o[3 * i + 2] = load16(p + 2 * i);
			}
		}
		return 1;
	}
	case 0xD000:
		return _copy_frame_fivesegment(st, dst, dstrowbytes, src, srcrowbytes, width, height, left, top);
	default:
		break;
	}
	if (kind >= 0xE000) {
		const mosaicrow *m = mosaic_converters;
		// The table ends with a row whose eight pointer is null; that stops the search for a kind
		// without a converter.
		while (m->eight && m->kind != kind)
			m++;
		if (!m->eight)
			return 1;
		const bool eight = st.get_input_bitperchannel() <= 8;
		const int bps = eight ? 1 : 2;
		// One sample per pixel comes in and three go out: at 2 bytes and width 1000, a row reads
		// 2000 bytes and writes 6000.
		if (!rows_fit(0, srcrowbytes, height, (int64_t)bps * width, limit) || 3 * bps * width > dstrowbytes)
			return outside;
		copybands *bands = mosaic_worth_splitting(width, height, bps) ? get_copybands() : nullptr;
		int k;
		if (eight) {
			k = m->eight(d, dstrowbytes, s, srcrowbytes, width, height, bands);
		} else {
			// The 16-bit converters read all three colour tables, so these have to exist before
			// the call; the 8-bit ones do without them.
			if (initialize_lutRGB() < 0)
				return graberr::nomemory;
			k = m->sixteen(d, dstrowbytes, s, srcrowbytes, width, height, m_lutRGB[0], m_lutRGB[1], m_lutRGB[2],
				       bands);
		}
		if (k < 0)
			return k;
	}
	return 1;
}
