/*
 * Recording session: user data of the file, the session and each frame
 * (binary and text), and the stamps of recorded frames, through the user
 * data records, the single metadata records and the block records. Lock
 * operations hand out pointers into the session's own storage, valid until
 * the next session starts; copies go into the caller's buffers.
 */
#include "zelorec_v100.h"

#include <string.h>

namespace {

// Stores binary and text user data for the file, the session and single frames, and hands it back
// together with the frame stamps. A target's buffer holds the binary part first and the text part
// behind it; for frames there is one such buffer per view, with a slot for each frame in both
// parts. The public calls take m_oplock, check the record, resolve target, view and frame, then
// store, copy out or return pointers into the storage. The lock_ helpers expect m_oplock to be
// held already. All of this needs an open writer, and frame targets need at least one recorded
// frame.
enum : int32_t {
	// The top byte of an option word picks the target and leaves bits 20 to 23 free for the view.
	// The cast is needed because 0xFF000000 is above the largest signed 32-bit value.
	TARGET_MASK = (int32_t)0xFF000000,
	TARGET_FRAME = 0,
	TARGET_FILE = 0x1000000,
	TARGET_SESSION = 0x2000000,
	KIND_TEXT = 1,
	KIND_BINARY = 2,
	KIND_TIMESTAMP = 0x10000,
	KIND_FRAMESTAMP = 0x20000,
};

// The size checks further down compare against the literals 32, 56, 48 and 40, so a record that
// changes size has to stop the build here.
static_assert(sizeof(ZELO_USERDATABIN) == 32, "binary record");
static_assert(sizeof(ZELO_USERDATATEXT) == 32, "text record");
static_assert(sizeof(ZELO_METADATATEXTBLOCK) == 56, "text block record");
static_assert(sizeof(ZELO_METADATABINBLOCK) == 48, "binary block record");
static_assert(sizeof(ZELO_TIMESTAMPBLOCK) == 48, "time stamp block record");
static_assert(sizeof(ZELO_FRAMESTAMPBLOCK) == 40, "frame stamp block record");

/* One area of user data: where its bytes lie, how many are kept. */
struct area {
	uint8_t *data;
	int32_t capacity;
	// Points at the live counter rather than a copy, so one store path can update whichever target
	// was resolved. The code page pointer is null for binary areas.
	int32_t *count;
	uint32_t *codepage;
};

int min_of(int a, int b)
{
	return a < b ? a : b;
}

} // namespace

// writeuserdata and getuserdata rely on this flag for a session target. The block records use
// another test: an attached device, recorded frames, or sessions counted in the file header.
int ZELOREC_v100::session_started()
{
	return m_hasheader;
}

// Returns the view number, or an error code with `store` left as it was; callers therefore test
// for a result below 0 and must not use `store` after one.
int ZELOREC_v100::select_view(int option, ZELOREC_VIEWMETAINFOv100 *&store)
{
	const int selector = (option & 0xF00000) >> 20;
	// Selector 0 names no view and falls to view 0, the same as selector 1. Option 0x200000 gives
	// selector 2 and so view 1.
	const int view = selector == 0 ? 0 : selector - 1;
	if (view >= m_views || (size_t)view >= m_stores.size())
		return ZELOERR_INVALIDVIEW;
	store = &m_stores[(size_t)view];
	return view;
}

/*
 * The user data record.
 */

int ZELOREC_v100::writeuserdata(const ZELO_USERDATA *rec)
{
	// Both parts are checked against their capacities before a byte moves, so a refused record
	// leaves the stored data and counts unchanged. Oversized data is refused here, whereas
	// writemetadata clips it.
	std::lock_guard<std::mutex> lock(m_oplock);
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (rec == nullptr || rec->size < (int32_t)sizeof(ZELO_USERDATA))
		return ZELOERR_INVALIDVALUE;
	const int32_t bin = rec->userdatasize, text = rec->usertextsize;
	// Nothing is read from where no bytes are.
	if (bin < 0 || text < 0 || (bin > 0 && rec->userdata == nullptr) || (text > 0 && rec->usertext == nullptr))
		return ZELOERR_INVALIDVALUE;
	switch (rec->option & TARGET_MASK) {
	case TARGET_FILE:
		if (bin > m_filebincapacity || text > m_filetextcapacity)
			return ZELOERR_INVALIDVALUE;
		if (bin > 0)
			memcpy(m_fileuser.data(), rec->userdata, (size_t)bin);
		// The count is set even for a size of 0, so an empty part clears what the file held. The
		// session case does the same; the frame case keeps its old count instead.
		m_filebinbytes = bin;
		if (text > 0)
			memcpy(m_fileuser.data() + m_filebincapacity, rec->usertext, (size_t)text);
		m_filetextbytes = text;
		return 1;
	case TARGET_SESSION:
		if (!session_started() || bin > m_sessionbincapacity || text > m_sessiontextcapacity)
			return ZELOERR_INVALIDVALUE;
		if (bin > 0)
			memcpy(m_sessionuser.data(), rec->userdata, (size_t)bin);
		if (text > 0)
			memcpy(m_sessionuser.data() + m_sessionbincapacity, rec->usertext, (size_t)text);
		m_sessionbinbytes = bin;
		m_sessiontextbytes = text;
		return 1;
	case TARGET_FRAME: {
		// The upper bound is the session's frame capacity, not the recorded count. With 100 frames
		// per session and 3 recorded, index 50 is accepted here, while getuserdata refuses it
		// until that frame exists.
		const int index = rec->iFrame;
		// A negative index is as far outside the session as one past its end.
		if (!m_hasheader || m_stores.empty() || frame_count() == 0 || bin > m_framebincapacity ||
		    text > m_frametextcapacity || index < 0 || index >= m_framespersession.load())
			return ZELOERR_INVALIDVALUE;
		// This record carries user data for the first view; other views are reached through the
		// metadata records, which read the view bits of the option.
		ZELOREC_VIEWMETAINFOv100 &s = m_stores[0];
		const int64_t fps = m_framespersession.load();
		if (bin > 0) {
			// The index is widened before the multiplication because the product can pass 32 bits:
			// index 100000 with slots of 65536 bytes lies at 6553600000.
			memcpy(s.userdata.data() + (int64_t)index * m_framebincapacity, rec->userdata, (size_t)bin);
			s.bincount[(size_t)index] = bin;
		}
		if (text > 0) {
			// Text slots start after the binary slots of the whole session. With 10 frames per
			// session, 64 binary and 32 text bytes per frame, the text of frame 3 lies at 10 * 64
			// + 3 * 32 = 736.
			memcpy(s.userdata.data() + fps * m_framebincapacity + (int64_t)index * m_frametextcapacity,
			       rec->usertext, (size_t)text);
			s.textcount[(size_t)index] = text;
		}
		return 1;
	}
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
}

int ZELOREC_v100::getuserdata(ZELO_USERDATA *caller)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (caller == nullptr || caller->size < 1)
		return ZELOERR_INVALIDPARAM;
	// Callers may pass a shorter or a longer record than this build knows. Fields beyond a short
	// record's size are read as zero, and nothing is written past that size.
	const size_t keep = caller->size < (int32_t)sizeof(ZELO_USERDATA) ? (size_t)caller->size : sizeof(ZELO_USERDATA);
	ZELO_USERDATA work;
	memset(&work, 0, sizeof work);
	memcpy(&work, caller, keep);
	switch (work.option & TARGET_MASK) {
	case TARGET_FILE:
		// The caller gets the address of the live storage, not a copy. A part without capacity is
		// reported as null with size 0, so the pointer is never one into an empty area.
		work.userdata = m_filebincapacity > 0 ? m_fileuser.data() : nullptr;
		work.userdatasize = m_filebincapacity > 0 ? m_filebinbytes : 0;
		work.usertext = m_filetextcapacity > 0 ? (char *)m_fileuser.data() + m_filebincapacity : nullptr;
		work.usertextsize = m_filetextcapacity > 0 ? m_filetextbytes : 0;
		break;
	case TARGET_SESSION:
		if (!session_started())
			return ZELOERR_INVALIDVALUE;
		work.userdata = m_sessionbincapacity > 0 ? m_sessionuser.data() : nullptr;
		work.userdatasize = m_sessionbincapacity > 0 ? m_sessionbinbytes : 0;
		work.usertext = m_sessiontextcapacity > 0 ? (char *)m_sessionuser.data() + m_sessionbincapacity : nullptr;
		work.usertextsize = m_sessiontextcapacity > 0 ? m_sessiontextbytes : 0;
		break;
	case TARGET_FRAME: {
		const int index = work.iFrame;
		// A negative index is as far outside the session as one past its end.
		if (index < 0 || index >= frame_count())
			return ZELOERR_INVALIDPARAM;
		// The text part begins after m_framespersession binary slots, so an index at or past that
		// number would leave the binary part even if the frame counter has reached it.
		if (index >= m_framespersession.load() || m_stores.empty())
			return ZELOERR_INVALIDVALUE;
		ZELOREC_VIEWMETAINFOv100 &s = m_stores[0];
		const int64_t fps = m_framespersession.load();
		work.userdata = m_framebincapacity > 0 ? s.userdata.data() + (int64_t)index * m_framebincapacity : nullptr;
		work.userdatasize = m_framebincapacity > 0 ? s.bincount[(size_t)index] : 0;
		work.usertext = m_frametextcapacity > 0 ? (char *)s.userdata.data() + fps * m_framebincapacity +
								  (int64_t)index * m_frametextcapacity
							: nullptr;
		work.usertextsize = m_frametextcapacity > 0 ? s.textcount[(size_t)index] : 0;
		break;
	}
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
	work.reserved1 = 0;
	// The caller's record is written once everything is resolved, so the error returns above leave
	// it untouched.
	memcpy(caller, &work, keep);
	// The tail of a longer record is cleared, so fields unknown to this build read as zero instead
	// of keeping the caller's old bytes.
	if (caller->size > (int32_t)sizeof(ZELO_USERDATA))
		memset(reinterpret_cast<uint8_t *>(caller) + sizeof(ZELO_USERDATA), 0,
		       (size_t)caller->size - sizeof(ZELO_USERDATA));
	return 1;
}

/*
 * Single metadata records.
 */

int ZELOREC_v100::writemetadata(const ZELO_METADATAHDR *hdr)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	// 32 is the size of both the text and the binary record, so after this test either cast below
	// covers memory the caller has declared.
	if (hdr == nullptr || (hdr->iKind != KIND_TEXT && hdr->iKind != KIND_BINARY) || hdr->size < 32)
		return ZELOERR_INVALIDPARAM;
	// The record gets the count that was stored back: it is the caller's.
	ZELO_USERDATABIN *bin = const_cast<ZELO_USERDATABIN *>(reinterpret_cast<const ZELO_USERDATABIN *>(hdr));
	ZELO_USERDATATEXT *text = const_cast<ZELO_USERDATATEXT *>(reinterpret_cast<const ZELO_USERDATATEXT *>(hdr));
	const bool istext = hdr->iKind == KIND_TEXT;
	const void *src = istext ? (const void *)text->text : bin->bin;
	// Bound to the caller's own field: it is the requested size on entry and receives the stored
	// size at the end.
	int32_t &count = istext ? text->textsize : bin->binsize;

	// The switch just fills this description; clearing, clipping and the code page are then
	// handled once for the three targets.
	area a = { nullptr, 0, nullptr, nullptr };
	int32_t framecount = 0;
	switch (hdr->option & TARGET_MASK) {
	case TARGET_FILE:
		a = istext ? area{ m_fileuser.data() + m_filebincapacity, m_filetextcapacity, &m_filetextbytes, &m_filecodepage }
			   : area{ m_fileuser.data(), m_filebincapacity, &m_filebinbytes, nullptr };
		break;
	case TARGET_SESSION:
		a = istext ? area{ m_sessionuser.data() + m_sessionbincapacity, m_sessiontextcapacity, &m_sessiontextbytes,
				   &m_sessioncodepage }
			   : area{ m_sessionuser.data(), m_sessionbincapacity, &m_sessionbinbytes, nullptr };
		break;
	case TARGET_FRAME: {
		ZELOREC_VIEWMETAINFOv100 *store = nullptr;
		// The view number is tested ahead of the frame count, so a bad view is reported even
		// before the first frame. lock_metadata tests in the other order and answers ZELOERR_BUSY
		// first.
		const int selector = (hdr->option & 0xF00000) >> 20;
		if ((selector == 0 ? 0 : selector - 1) >= m_views)
			return ZELOERR_INVALIDVIEW;
		framecount = frame_count();
		if (framecount == 0)
			return ZELOERR_BUSY;
		if (hdr->iFrame >= framecount)
			return ZELOERR_INVALIDFRAMEINDEX;
		if (select_view(hdr->option, store) < 0)
			return ZELOERR_INVALIDVIEW;
		// A negative index means the newest recorded frame: with 5 frames it becomes 4.
		// writeuserdata and getuserdata refuse negative indexes instead.
		const int index = hdr->iFrame < 0 ? framecount - 1 : hdr->iFrame;
		const int64_t fps = m_framespersession.load();
		a = istext ? area{ store->userdata.data() + fps * m_framebincapacity + (int64_t)index * m_frametextcapacity,
				   m_frametextcapacity, &store->textcount[(size_t)index], &store->codepage[(size_t)index] }
			   : area{ store->userdata.data() + (int64_t)index * m_framebincapacity, m_framebincapacity,
				   &store->bincount[(size_t)index], nullptr };
		break;
	}
	default:
		return 1;
	}
	// Comes before the count is looked at, so clearing an area that was given no room is refused
	// as well.
	if (a.capacity <= 0)
		return ZELOERR_NORESOURCE;
	// A count of 0 or below is a request to clear: the whole capacity is zeroed, not just the
	// bytes in use, and no source pointer is needed.
	if (count <= 0) {
		memset(a.data, 0, (size_t)a.capacity);
		*a.count = 0;
	} else {
		if (src == nullptr)
			return ZELOERR_INVALIDVALUE;
		// Data that is too long is cut to the capacity: 100 bytes into an area of 64 stores 64,
		// and the caller reads 64 back. After a shorter write the old bytes behind it stay in
		// place, and the count marks where valid data ends.
		const int n = min_of(count, a.capacity);
		memcpy(a.data, src, (size_t)n);
		*a.count = n;
	}
	// Runs after a clear too, so an empty text still sets the code page.
	if (istext && a.codepage != nullptr)
		*a.codepage = text->codepage;
	count = *a.count;
	return 1;
}

// Shared by lockmetadata and copymetadata, which hold m_oplock around it; taking that lock again
// in here would deadlock, as std::mutex is not recursive. With `copy` 0 the record receives
// pointers, otherwise the caller's buffer is filled.
int ZELOREC_v100::lock_metadata(ZELO_METADATAHDR *hdr, int copy)
{
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (hdr == nullptr || hdr->size < 32 || (hdr->iKind != KIND_TEXT && hdr->iKind != KIND_BINARY))
		return ZELOERR_INVALIDPARAM;
	ZELO_USERDATABIN *bin = reinterpret_cast<ZELO_USERDATABIN *>(hdr);
	ZELO_USERDATATEXT *text = reinterpret_cast<ZELO_USERDATATEXT *>(hdr);
	const bool istext = hdr->iKind == KIND_TEXT;

	const uint8_t *data = nullptr;
	int32_t stored = 0;
	uint32_t codepage = 0;
	switch (hdr->option & TARGET_MASK) {
	case TARGET_FILE:
		data = istext ? m_fileuser.data() + m_filebincapacity : m_fileuser.data();
		stored = istext ? m_filetextbytes : m_filebinbytes;
		codepage = m_filecodepage;
		break;
	case TARGET_SESSION:
		data = istext ? m_sessionuser.data() + m_sessionbincapacity : m_sessionuser.data();
		stored = istext ? m_sessiontextbytes : m_sessionbinbytes;
		codepage = m_sessioncodepage;
		break;
	case TARGET_FRAME: {
		const int frames = frame_count();
		// Must come before the index is resolved: with no frames, a negative index would turn into
		// frame -1.
		if (frames == 0)
			return ZELOERR_BUSY;
		if (hdr->iFrame >= frames)
			return ZELOERR_INVALIDFRAMEINDEX;
		ZELOREC_VIEWMETAINFOv100 *store = nullptr;
		if (select_view(hdr->option, store) < 0)
			return ZELOERR_INVALIDVIEW;
		const int index = hdr->iFrame < 0 ? frames - 1 : hdr->iFrame;
		const int64_t fps = m_framespersession.load();
		data = istext ? store->userdata.data() + fps * m_framebincapacity + (int64_t)index * m_frametextcapacity
			      : store->userdata.data() + (int64_t)index * m_framebincapacity;
		stored = istext ? store->textcount[(size_t)index] : store->bincount[(size_t)index];
		codepage = store->codepage[(size_t)index];
		break;
	}
	default:
		return ZELOERR_INVALIDPARAM;
	}
	// The pointer leads to live bytes while the size is a snapshot. A later write to the same
	// target changes the bytes under the caller without updating the size in this record.
	if (!copy) {
		if (istext) {
			text->text = (char *)data;
			text->textsize = stored;
			text->codepage = codepage;
		} else {
			bin->bin = (void *)data;
			bin->binsize = stored;
		}
		return 1;
	}
	// Room in the caller's buffer on entry, bytes copied on return. With 40 bytes stored, a count
	// of 100 comes back as 40 and a count of 16 as 16.
	int32_t &count = istext ? text->textsize : bin->binsize;
	void *dst = istext ? (void *)text->text : bin->bin;
	const int n = min_of(stored, count);
	// With nothing to copy, because nothing is stored or the count is 0 or negative, a null buffer
	// is accepted and the count comes back as 0.
	if (n > 0) {
		if (dst == nullptr)
			return ZELOERR_INVALIDPARAM;
		memcpy(dst, data, (size_t)n);
	}
	count = n > 0 ? n : 0;
	if (istext)
		text->codepage = codepage;
	return 1;
}

int ZELOREC_v100::lockmetadata(ZELO_METADATAHDR *hdr)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	// m_oplock is released on return, so it does not cover the caller's use of the pointers handed
	// out.
	return lock_metadata(hdr, 0);
}

int ZELOREC_v100::copymetadata(ZELO_METADATAHDR *hdr)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	return lock_metadata(hdr, 1);
}

/*
 * Block records.
 */

int ZELOREC_v100::lockmetadatablock(ZELO_METADATABLOCKHDR *hdr)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (hdr == nullptr)
		return ZELOERR_INVALIDPARAM;
	// Kind and size are tested together: a known kind in a record too small for it falls through
	// to ZELOERR_INVALIDPARAM, so each helper can cast without checking the size again.
	if (hdr->iKind == KIND_TEXT && hdr->size >= 56)
		return lock_textblock(hdr, 0);
	if (hdr->iKind == KIND_BINARY && hdr->size >= 48)
		return lock_binblock(hdr, 0);
	if (hdr->iKind == KIND_TIMESTAMP && hdr->size >= 48)
		return lock_timestampblock(hdr, 0);
	if (hdr->iKind == KIND_FRAMESTAMP && hdr->size >= 40)
		return lock_framestampblock(hdr, 0);
	return ZELOERR_INVALIDPARAM;
}

int ZELOREC_v100::copymetadatablock(ZELO_METADATABLOCKHDR *hdr)
{
	std::lock_guard<std::mutex> lock(m_oplock);
	if (m_writer == nullptr)
		return ZELOERR_FAILEDOPENRECFILE;
	if (hdr == nullptr)
		return ZELOERR_INVALIDPARAM;
	if (hdr->iKind == KIND_TEXT && hdr->size >= 56)
		return lock_textblock(hdr, 1);
	if (hdr->iKind == KIND_BINARY && hdr->size >= 48)
		return lock_binblock(hdr, 1);
	if (hdr->iKind == KIND_TIMESTAMP && hdr->size >= 48)
		return lock_timestampblock(hdr, 1);
	if (hdr->iKind == KIND_FRAMESTAMP && hdr->size >= 40)
		return lock_framestampblock(hdr, 1);
	return ZELOERR_INVALIDPARAM;
}

namespace {

/* What a text or binary block names, in one shape. */
struct blockfields {
	// The members point at fields of the caller's block. Locking writes through them, while
	// copying reads the caller's buffers and slot size from them.
	void **data;
	int32_t **counts;
	int32_t *bytesperframe;
	// 0 means the block names no target, and the target bits of the option decide.
	int32_t target;
	uint32_t **codepages; /* text with a size above 48 only */
};

/* Frames a run from `first` takes: the requested count when it fits, else
 * the rest of the session. */
int run_length(int requested, int first, int frames)
{
	// With 10 frames and a start at 7 the rest is 3: a request for 2 gives 2, while 0 or 5 gives
	// 3.
	const int rest = frames - first;
	return requested > 0 && requested < rest ? requested : rest;
}

} // namespace

/* The text and binary blocks share their rules; `istext` picks the areas. */
static int lock_userblock(ZELO_METADATABLOCKHDR *hdr, int copy, bool istext, blockfields f, int frames, int views,
			  std::vector<ZELOREC_VIEWMETAINFOv100> &stores, int64_t fps, int bincap, int textcap,
			  area filearea, area sessionarea, bool sessionknown)
{
	// The block's own target field wins over the option. If both are 0 the result is TARGET_FRAME,
	// as that constant is 0.
	const int target = f.target != 0 ? f.target : (hdr->option & TARGET_MASK);
	const int capacity = istext ? textcap : bincap;
	if (target == TARGET_FRAME) {
		if (frames == 0)
			return ZELOERR_BUSY;
		if (hdr->iFrame >= frames)
			return ZELOERR_INVALIDFRAMEINDEX;
		// A lock may ask for 0 frames, which means the rest of the session, but a copy has to say
		// how many entries its buffers hold.
		if (copy ? hdr->in_count < 1 : hdr->in_count < 0)
			return ZELOERR_INVALIDMEMBER_5;
		const int selector = (hdr->option & 0xF00000) >> 20;
		const int view = selector == 0 ? 0 : selector - 1;
		if (view >= views || (size_t)view >= stores.size())
			return ZELOERR_INVALIDVIEW;
		ZELOREC_VIEWMETAINFOv100 &s = stores[(size_t)view];
		const int first = hdr->iFrame < 0 ? frames - 1 : hdr->iFrame;
		uint8_t *base = istext ? s.userdata.data() + fps * bincap : s.userdata.data();
		std::vector<int32_t> &counts = istext ? s.textcount : s.bincount;
		if (!copy) {
			// The caller finds entry i at the data pointer plus i times the returned slot size,
			// with its length in entry i of the counts. Slots are evenly spaced whatever their
			// fill.
			hdr->out_count = run_length(hdr->in_count, first, frames);
			*f.data = base + (int64_t)first * capacity;
			*f.counts = counts.data() + first;
			*f.bytesperframe = capacity;
			if (f.codepages != nullptr)
				*f.codepages = s.codepage.data() + first;
			return 1;
		}
		if (*f.data == nullptr)
			return ZELOERR_INVALIDMEMBER_7;
		if (*f.bytesperframe < 1)
			return ZELOERR_INVALIDMEMBER_9;
		// Unlike run_length this never extends a request; it just stops at the last recorded
		// frame.
		const int n = min_of(hdr->in_count, frames - first);
		uint8_t *dst = static_cast<uint8_t *>(*f.data);
		for (int i = 0; i < n; i++) {
			const int k = first + i;
			// Source slots are `capacity` apart, target slots as far apart as the caller asked.
			// With 50 bytes stored and a caller slot of 32, 32 bytes are copied and 32 is
			// reported; bytes of a target slot past the data are not touched.
			const int bytes = min_of(counts[(size_t)k], *f.bytesperframe);
			if (bytes > 0)
				memcpy(dst + (int64_t)i * *f.bytesperframe, base + (int64_t)k * capacity, (size_t)bytes);
			// The array of sizes is optional for a copy, and so is the array of code pages.
			if (*f.counts != nullptr)
				(*f.counts)[i] = bytes > 0 ? bytes : 0;
			if (f.codepages != nullptr && *f.codepages != nullptr)
				(*f.codepages)[i] = s.codepage[(size_t)k];
		}
		hdr->out_count = n;
		return 1;
	}
	area a;
	if (target == TARGET_FILE) {
		a = filearea;
	} else if (target == TARGET_SESSION) {
		if (!sessionknown)
			return ZELOERR_INVALIDSESSIONINDEX;
		a = sessionarea;
	} else {
		return ZELOERR_INVALIDPARAM;
	}
	// File and session data count as one entry whatever count was asked for. The counts and code
	// page pointers lead to the live values, so the caller sees later writes through them.
	if (!copy) {
		if (hdr->in_count < 0)
			return ZELOERR_INVALIDMEMBER_5;
		*f.data = a.data;
		*f.counts = a.count;
		*f.bytesperframe = a.capacity;
		if (f.codepages != nullptr)
			*f.codepages = a.codepage;
		hdr->out_count = 1;
		return 1;
	}
	if (hdr->in_count <= 0)
		return ZELOERR_INVALIDMEMBER_5;
	if (*f.data == nullptr)
		return ZELOERR_INVALIDMEMBER_7;
	// The session's text copy takes any bytes per frame (it copies nothing
	// below 1).
	const bool anybytes = istext && target == TARGET_SESSION;
	if (*f.bytesperframe <= 0 && !anybytes)
		return ZELOERR_INVALIDMEMBER_9;
	const int n = min_of(*a.count, *f.bytesperframe);
	if (n > 0)
		memcpy(*f.data, a.data, (size_t)n);
	if (*f.counts != nullptr)
		**f.counts = n;
	if (f.codepages != nullptr && *f.codepages != nullptr && a.codepage != nullptr)
		**f.codepages = *a.codepage;
	hdr->out_count = 1;
	return 1;
}

int ZELOREC_v100::lock_textblock(ZELO_METADATABLOCKHDR *hdr, int copy)
{
	ZELO_METADATATEXTBLOCK *b = reinterpret_cast<ZELO_METADATATEXTBLOCK *>(hdr);
	// Tested here so that a negative count is reported ahead of a missing frame or a bad index.
	// For a copy of frames, lock_userblock checks the count after those two.
	if (!copy && hdr->in_count < 0)
		return ZELOERR_INVALIDMEMBER_5;
	// The code page member lies past the first 48 bytes, so it is used for larger records alone.
	// Both public block calls demand 56 bytes for text, so through them it is present.
	blockfields f = { reinterpret_cast<void **>(&b->textdata), &b->textsizes, &b->bytesperframe, b->userdatatarget,
			  hdr->size > 48 ? &b->codepages : nullptr };
	const area file = { m_fileuser.data() + m_filebincapacity, m_filetextcapacity, &m_filetextbytes, &m_filecodepage };
	const area session = { m_sessionuser.data() + m_sessionbincapacity, m_sessiontextcapacity, &m_sessiontextbytes,
			       &m_sessioncodepage };
	return lock_userblock(hdr, copy, true, f, frame_count(), m_views, m_stores, m_framespersession.load(),
			      m_framebincapacity, m_frametextcapacity, file, session,
			      m_device.load() != nullptr || frame_count() > 0 || (m_fileheader && m_fileheader->sessions > 0));
}

int ZELOREC_v100::lock_binblock(ZELO_METADATABLOCKHDR *hdr, int copy)
{
	ZELO_METADATABINBLOCK *b = reinterpret_cast<ZELO_METADATABINBLOCK *>(hdr);
	if (!copy && hdr->in_count < 0)
		return ZELOERR_INVALIDMEMBER_5;
	// Binary data has no code page, and the null keeps lock_userblock away from that part.
	blockfields f = { &b->bindata, &b->binsizes, &b->bytesperframe, b->userdatatarget, nullptr };
	const area file = { m_fileuser.data(), m_filebincapacity, &m_filebinbytes, nullptr };
	const area session = { m_sessionuser.data(), m_sessionbincapacity, &m_sessionbinbytes, nullptr };
	return lock_userblock(hdr, copy, false, f, frame_count(), m_views, m_stores, m_framespersession.load(),
			      m_framebincapacity, m_frametextcapacity, file, session,
			      m_device.load() != nullptr || frame_count() > 0 || (m_fileheader && m_fileheader->sessions > 0));
}

int ZELOREC_v100::lock_timestampblock(ZELO_METADATABLOCKHDR *hdr, int copy)
{
	ZELO_TIMESTAMPBLOCK *b = reinterpret_cast<ZELO_TIMESTAMPBLOCK *>(hdr);
	if (!copy && hdr->in_count < 0)
		return ZELOERR_INVALIDMEMBER_5;
	const int frames = frame_count();
	if (frames == 0)
		return ZELOERR_BUSY;
	if (hdr->iFrame >= frames)
		return ZELOERR_INVALIDFRAMEINDEX;
	// A copy needs a count, a buffer and room for the 8 bytes of a stamp per entry; a lock
	// replaces the pointer and needs none of these.
	if (copy) {
		if (hdr->in_count <= 0)
			return ZELOERR_INVALIDMEMBER_5;
		if (b->timestamps == nullptr)
			return ZELOERR_INVALIDMEMBER_7;
		if (b->timestampsize < 8)
			return ZELOERR_INVALIDMEMBER_8;
	}
	ZELOREC_VIEWMETAINFOv100 *store = nullptr;
	if (select_view(hdr->option, store) < 0)
		return ZELOERR_INVALIDVIEW;
	const int first = hdr->iFrame < 0 ? frames - 1 : hdr->iFrame;
	if (!copy) {
		hdr->out_count = run_length(hdr->in_count, first, frames);
		b->timestamps = store->timestamp.data() + first;
	} else {
		const int n = min_of(hdr->in_count, frames - first);
		// m_oplock is already held, so the order is m_oplock, then m_storelock. Code holding
		// m_storelock must not wait for m_oplock, or the two could block each other.
		std::lock_guard<std::mutex> lock(m_storelock);
		// Consecutive 8-byte entries whatever entry size the caller gave.
		memcpy(b->timestamps, store->timestamp.data() + first, (size_t)n * sizeof(ZELO_TIMESTAMP));
		hdr->out_count = n;
	}
	// Set for locks and copies alike: 8 valid bytes per stamp, and the kind kept with the view.
	b->timestampvalidsize = 8;
	b->timestampkind = store->producer;
	return 1;
}

int ZELOREC_v100::lock_framestampblock(ZELO_METADATABLOCKHDR *hdr, int copy)
{
	ZELO_FRAMESTAMPBLOCK *b = reinterpret_cast<ZELO_FRAMESTAMPBLOCK *>(hdr);
	// Count and buffer are tested before the frames. A copy with a null buffer before the first
	// frame gets ZELOERR_INVALIDMEMBER_7 here, but ZELOERR_BUSY from the time stamp block.
	if (copy ? hdr->in_count <= 0 : hdr->in_count < 0)
		return ZELOERR_INVALIDMEMBER_5;
	if (copy && b->framestamps == nullptr)
		return ZELOERR_INVALIDMEMBER_7;
	const int frames = frame_count();
	if (frames == 0)
		return ZELOERR_BUSY;
	if (hdr->iFrame >= frames)
		return ZELOERR_INVALIDFRAMEINDEX;
	ZELOREC_VIEWMETAINFOv100 *store = nullptr;
	if (select_view(hdr->option, store) < 0)
		return ZELOERR_INVALIDVIEW;
	const int first = hdr->iFrame < 0 ? frames - 1 : hdr->iFrame;
	if (!copy) {
		hdr->out_count = run_length(hdr->in_count, first, frames);
		b->framestamps = store->framestamp.data() + first;
		return 1;
	}
	const int n = min_of(hdr->in_count, frames - first);
	std::lock_guard<std::mutex> lock(m_storelock);
	// Stamps are packed 4 bytes apart, so the caller's buffer needs 4 bytes for each of the n
	// entries.
	memcpy(b->framestamps, store->framestamp.data() + first, (size_t)n * sizeof(uint32_t));
	hdr->out_count = n;
	return 1;
}
