/*
 * Keeps a set of equal frames in malloc'ed blocks and lends them out by moving pointers. m_frames
 * holds m_count reader slots followed by the spare range, and a pointer that is lent out leaves a
 * null behind until it is put back. In single mode the producer's target sits in m_current; in
 * multi mode it sits in a record of m_targets that each registered sender marks as done. Attaching
 * swaps the target into a slot and sends the displaced frame to the spares. The status, marker and
 * footer calls do not take m_mutex, so their callers must keep alloc, attach and free from running
 * meanwhile.
 */
#include "framebuffer.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "qMisc.h"
#include "syncMutex.h"

namespace {

// Frames are cut from blocks of at most this size (or one bundle per block).
constexpr int kBlockLimit = 0x3F00000;

// Ties the mutex to a scope, so that the many early returns below release it without a line of
// their own.
class locker
{
public:
	explicit locker(syncMutex *m) : m_(m) { m_->lock(); }
	~locker() { m_->unlock(); }

private:
	syncMutex *m_;
};

int64_t now_ms()
{
	return (int64_t)qMisc::tickcount64();
}

} // namespace

// Everything a set takes: its blocks, the tables of frame pointers, status
// words and blocks, and the transfer targets with their side buffers
// (UINT64_MAX when the sum does not fit).
uint64_t framebuffer::set_bytes(int blocks, int64_t blockbytes, int frames, int targets, int sidebytes)
{
	// A negative side size counts as none, matching alloc, which gives out side buffers only for a
	// size above 0.
	const uint64_t side = (uint64_t)(sidebytes > 0 ? sidebytes : 0);
	uint64_t bytes = qMisc::mul_saturated((uint64_t)blocks, (uint64_t)blockbytes);
	// With 8-byte pointers each frame costs 12 bytes of tables, so 100 frames add 1200 bytes to
	// the blocks.
	bytes = qMisc::add_saturated(bytes, qMisc::mul_saturated((uint64_t)frames, sizeof(void *) + sizeof(int)));
	bytes = qMisc::add_saturated(bytes, qMisc::mul_saturated((uint64_t)blocks, sizeof(void *)));
	bytes = qMisc::add_saturated(bytes, qMisc::mul_saturated((uint64_t)targets, sizeof(target) + side));
	return bytes;
}

framebuffer::framebuffer()
	: m_framebytes(0), m_count(0), m_spare(0), m_total(0), m_frames(nullptr), m_locked(nullptr),
	  m_lockedindex(-1), m_sender1(nullptr), m_sender2(nullptr), m_multi(0), m_current(nullptr),
	  m_targets(nullptr), m_targetcount(0), m_allmask(0), m_sidebytes(0), m_blocks(nullptr),
	  m_blockcount(0), m_blockbytes(0), m_framesperblock(0), m_blocklimit(kBlockLimit),
	  m_copyframe(nullptr), m_bundle(1), m_save(nullptr), m_unit(0), m_offset(0),
	  m_status(nullptr), m_markers(nullptr), m_markercount(0), m_mutex(new syncMutex)
{
	m_mutex->create();
}

framebuffer::~framebuffer()
{
	// The member free() locks the mutex, so it must run before the mutex is destroyed.
	free();
	m_mutex->destroy();
	delete m_mutex;
}

// Brings the set back to empty; the caller holds the mutex. It also clears a half-built set,
// because alloc zeroes the pointer tables and stores their counts before filling them, and freeing
// a null does nothing. The transfer mode, the side size and the registered senders survive, so a
// mode chosen before alloc still applies to it. Every frame pointer handed out earlier from owned
// blocks dangles afterwards.
void framebuffer::free_locked()
{
	if (m_blocks) {
		// The prefix picks the C function; a plain free would name the member.
		for (int i = 0; i < m_blockcount; i++)
			::free(m_blocks[i]);
		delete[] m_blocks;
	}
	m_blocks = nullptr;
	m_blockcount = 0;
	m_blockbytes = 0;
	m_framesperblock = 0;
	delete[] m_frames;
	m_frames = nullptr;
	if (m_targets) {
		for (int i = 0; i < m_targetcount; i++)
			::free(m_targets[i].side);
		delete[] m_targets;
	}
	m_targets = nullptr;
	m_targetcount = 0;
	delete[] m_save;
	m_save = nullptr;
	m_unit = 0;
	m_offset = 0;
	delete[] m_status;
	m_status = nullptr;
	delete[] m_markers;
	m_markers = nullptr;
	m_markercount = 0;
	m_framebytes = 0;
	m_count = 0;
	m_spare = 0;
	m_total = 0;
	// A lent frame needs no freeing of its own, since it lies inside one of the blocks released
	// above.
	m_locked = nullptr;
	m_lockedindex = -1;
	m_current = nullptr;
	m_copyframe = nullptr;
	m_bundle = 1;
}

void framebuffer::free()
{
	locker l(m_mutex);
	free_locked();
}

// Builds the whole set or nothing: a failure after the old set is dropped leaves it empty and
// answers 0, success answers count. The transfer mode must be set beforehand, because target
// records and side buffers are made only here.
int framebuffer::alloc(int framebytes, int count, int spare, int copyframe, int bundle)
{
	locker l(m_mutex);
	free_locked();
	if (framebytes <= 0 || count < 0 || spare < 0)
		return 0;
	m_framebytes = framebytes;
	m_count = count;
	m_spare = spare;
	m_bundle = bundle > 1 ? bundle : 1;

	// Counts come from callers' settings: a total past 32 bits is refused
	// rather than wrapped.
	int64_t total = (int64_t)m_bundle * ((int64_t)(count / m_bundle) + spare + (copyframe ? 1 : 0));
	if (total <= 0 || total > INT32_MAX) {
		free_locked();
		return 0;
	}
	// Example: count 8, spare 1, a copy frame and bundle 4 give 4 * (2 + 1 + 1) = 16 frames.
	m_total = (int)total;

	int perblock;
	if (m_blocklimit > 0) {
		// Frames of 8388608 bytes fit 7 times into the limit of 66060288 bytes.
		int64_t n = m_blocklimit / framebytes;
		if (n < m_bundle) {
			// A frame or bundle larger than one block cannot be allocated.
			free_locked();
			return 0;
		}
		// The raw argument decides, not m_bundle: a bundle of 1 gives each frame its own block,
		// while 0 or less packs as many frames into a block as fit.
		perblock = bundle >= 1 ? m_bundle : (int)n;
	} else {
		perblock = m_total;
	}
	// Rounds up: 13 frames at 7 per block take 2 blocks. The last one is allocated at full size
	// too, although it holds only 6 frames.
	const int blockcount = (int)(((int64_t)m_total + perblock - 1) / perblock);
	const int64_t blockbytes = (int64_t)perblock * framebytes;
	// One record per spare, and only in multi mode; single mode needs just m_current.
	const int targets = m_multi && spare > 0 ? spare : 0;

	// A set the system cannot give is refused before any of it is
	// allocated: a count far beyond the machine would otherwise take its
	// memory block by block until the kernel ends the process.
	if (set_bytes(blockcount, blockbytes, m_total, targets, m_sidebytes) > qMisc::memory_grantable()) {
		free_locked();
		return 0;
	}

	if (targets > 0) {
		m_targets = new (std::nothrow) target[targets]();
		if (!m_targets) {
			free_locked();
			return 0;
		}
		// Stored before the side buffers are allocated, so that free_locked releases those already
		// made if one fails.
		m_targetcount = targets;
		for (int i = 0; i < targets; i++) {
			if (m_sidebytes > 0) {
				m_targets[i].side = calloc(1, m_sidebytes);
				if (!m_targets[i].side) {
					free_locked();
					return 0;
				}
			}
		}
	}

	m_framesperblock = perblock;
	m_blockcount = blockcount;
	m_blockbytes = blockbytes;
	m_frames = new (std::nothrow) void *[m_total]();
	m_blocks = new (std::nothrow) void *[m_blockcount]();
	if (!m_frames || !m_blocks) {
		free_locked();
		return 0;
	}
	for (int i = 0; i < m_blockcount; i++) {
		m_blocks[i] = malloc((size_t)m_blockbytes);
		if (!m_blocks[i]) {
			free_locked();
			return 0;
		}
	}
	// With 7 frames per block, frame 9 lies in block 1 at twice framebytes.
	for (int j = 0; j < m_total; j++)
		m_frames[j] = static_cast<uint8_t *>(m_blocks[j / perblock]) + (int64_t)(j % perblock) * framebytes;
	m_status = new (std::nothrow) int[m_total]();
	if (!m_status) {
		free_locked();
		return 0;
	}
	// The copy frame is the first frame of the last bundle: index 12 of 16 with bundle 4.
	if (copyframe)
		m_copyframe = m_frames[m_total - m_bundle];
	return m_count;
}

// Wraps frames that the caller allocated. Only the pointer table is copied; with no blocks
// recorded, free_locked leaves the frames themselves alone, and they must outlive their use here.
int framebuffer::attach(void **frames, int count)
{
	locker l(m_mutex);
	free_locked();
	if (!frames || count <= 0)
		return 0;
	// Only the pointer and status tables are counted, since the frame memory exists already.
	if (set_bytes(0, 0, count, 0, 0) > qMisc::memory_grantable())
		return 0;
	m_frames = new (std::nothrow) void *[count];
	m_status = new (std::nothrow) int[count]();
	if (!m_frames || !m_status) {
		free_locked();
		return 0;
	}
	// The size of attached frames is not known here; 0 makes both marker set-ups refuse any offset
	// and the footer call refuse any bytes.
	m_framebytes = 0;
	m_bundle = 1;
	m_count = count;
	// Total equals count, so the spare range is empty and no transfer target can be taken from an
	// attached set.
	m_total = count;
	memcpy(m_frames, frames, sizeof(void *) * count);
	return count;
}

// Looks at owned blocks only, so a set filled by attach answers 1 as well.
int framebuffer::is_empty() const
{
	return m_blockcount == 0 ? 1 : 0;
}

int framebuffer::get_framearray(void **&frames, int &count)
{
	if (m_blockcount == 0)
		return 0;
	// Hands out the live table, not a copy: entries turn null while frames are lent, and the table
	// goes with the next alloc, attach or free.
	frames = m_frames;
	count = m_count;
	return 1;
}

void *framebuffer::peek_slot(int index) const
{
	if (index < 0 || index >= m_total || !m_frames)
		return nullptr;
	return m_frames[index];
}

// Fills the first hole at or behind m_count; null is ignored. The caller holds the mutex. With no
// hole left the pointer is not stored, but its memory still belongs to its block.
void framebuffer::put_in_spare(void *frame)
{
	if (!frame)
		return;
	for (int i = m_count; i < m_total; i++) {
		if (!m_frames[i]) {
			m_frames[i] = frame;
			return;
		}
	}
}

void *framebuffer::lock(int index)
{
	locker l(m_mutex);
	if (index < 0 || index >= m_count || !m_frames)
		return nullptr;
	// A frame still locked is released first, as unlock would.
	release_locked();
	// Read after the release above: relocking the same index would otherwise find the null that
	// the first lock left.
	void *f = m_frames[index];
	m_frames[index] = nullptr;
	m_locked = f;
	m_lockedindex = index;
	return f;
}

void framebuffer::unlock()
{
	locker l(m_mutex);
	release_locked();
}

// The locked frame goes back into its slot, or into the spare pool when a
// transfer refilled the slot meanwhile. The caller holds the mutex.
void framebuffer::release_locked()
{
	if (m_locked && m_lockedindex >= 0 && m_frames) {
		// Example: slot 3 is locked and a transfer attaches a new frame there. The slot is no
		// longer null at unlock, so the new frame stays and the old one becomes a spare.
		if (!m_frames[m_lockedindex])
			m_frames[m_lockedindex] = m_locked;
		else
			put_in_spare(m_locked);
	}
	m_locked = nullptr;
	m_lockedindex = -1;
}

// Affects records and side buffers at the next alloc only. Going back to single mode keeps the
// last side size.
void framebuffer::set_transfer_mode(int multi, int sidebytes)
{
	locker l(m_mutex);
	m_multi = multi ? 1 : 0;
	if (multi)
		m_sidebytes = sidebytes;
}

// Answers the first sender as it was before the call. Registering A gives null and mask 1, A again
// gives A and leaves the mask, then B gives A and mask 3. A further sender takes B's place.
void *framebuffer::register_sender(void *sender)
{
	locker l(m_mutex);
	if (!m_multi)
		return nullptr;
	void *before = m_sender1;
	if (!m_sender1) {
		m_sender1 = sender;
		m_allmask = 1;
	} else if (sender != m_sender1) {
		m_sender2 = sender;
		m_allmask = 3;
	}
	return before;
}

// Takes a spare once and answers the same frame on later calls until attach_transfertarget clears
// m_current. Null means that no spare is free.
void *framebuffer::lock_transfertarget_single()
{
	locker l(m_mutex);
	if (m_multi || !m_frames)
		return nullptr;
	if (!m_current) {
		for (int i = m_count; i < m_total; i++) {
			if (m_frames[i]) {
				m_current = m_frames[i];
				m_frames[i] = nullptr;
				break;
			}
		}
	}
	return m_current;
}

// Nothing to do: the frame stays the current target until it is attached.
void framebuffer::unlock_transfertarget_single(void * /*frame*/)
{
}

// Gives both senders the same frame for the same frameindex: the first call binds a spare to a
// record, the second finds that record. Ownership returns to the set through
// attach_transfertarget.
void *framebuffer::lock_transfertarget(void *sender, int frameindex, void **side)
{
	locker l(m_mutex);
	if (!m_multi || !sender || (sender != m_sender1 && sender != m_sender2) || !m_frames)
		return nullptr;
	// Without records there is nothing to hold a target: nothing leaves the set.
	if (m_targetcount <= 0 || !m_targets)
		return nullptr;

	for (int i = 0; i < m_targetcount; i++) {
		if (m_targets[i].frame && m_targets[i].frameindex == frameindex) {
			if (side)
				*side = m_targets[i].side;
			return m_targets[i].frame;
		}
	}

	void *frame = nullptr;
	for (int i = m_count; i < m_total; i++) {
		if (m_frames[i]) {
			frame = m_frames[i];
			m_frames[i] = nullptr;
			break;
		}
	}

	const int64_t now = now_ms();
	target *rec = nullptr;
	for (int i = 0; i < m_targetcount; i++) {
		if (!m_targets[i].frame) {
			rec = &m_targets[i];
			break;
		}
	}
	if (!rec) {
		// Every record holds a frame: the oldest one is taken over and keeps
		// its partly filled frame.
		int best = 0;
		// Starts below zero so that a record locked in this same millisecond can still be chosen.
		int64_t bestage = -1;
		for (int i = 0; i < m_targetcount; i++) {
			const int64_t age = now - m_targets[i].tick;
			if (age > bestage) {
				bestage = age;
				best = i;
			}
		}
		rec = &m_targets[best];
		// The spare just taken is not needed, because the record brings its own frame; without
		// this it would be lost to the pool.
		put_in_spare(frame);
		frame = rec->frame;
	} else if (!frame) {
		return nullptr;
	}
	// Clears the marks left from the previous frameindex, which would otherwise count towards the
	// new one.
	rec->completed = 0;
	rec->frameindex = frameindex;
	rec->tick = now;
	rec->frame = frame;
	if (side)
		*side = rec->side;
	return frame;
}

// Answers 1 when the last registered sender is done. With two senders the marks go from 1 to 3,
// which equals m_allmask; with one sender the first call completes the frame.
int framebuffer::unlock_transfertarget(void *sender, void *frame)
{
	locker l(m_mutex);
	if (!m_multi)
		return 0;
	int bit;
	if (sender && sender == m_sender1)
		bit = 1;
	else if (sender && sender == m_sender2)
		bit = 2;
	else
		return 0;
	for (int i = 0; i < m_targetcount; i++) {
		if (frame && m_targets[i].frame == frame) {
			m_targets[i].completed |= bit;
			return m_targets[i].completed == m_allmask ? 1 : 0;
		}
	}
	return 0;
}

// Ends a transfer. A valid index puts the frame into that slot and the displaced one into the
// spares; any other index, such as -1, sends the frame straight back to the spares. In multi mode
// a frame that no record holds is ignored.
void framebuffer::attach_transfertarget(void *frame, int index)
{
	locker l(m_mutex);
	if (!m_frames)
		return;
	auto exchange = [&](void *f) {
		void *displaced = f;
		if (index != -1 && index >= 0 && index < m_count) {
			// This is null while a reader holds the slot's frame; put_in_spare ignores it and the
			// reader's unlock returns the old frame later.
			displaced = m_frames[index];
			m_frames[index] = f;
		}
		put_in_spare(displaced);
	};
	if (!m_multi) {
		m_current = nullptr;
		exchange(frame);
		return;
	}
	for (int i = 0; i < m_targetcount; i++) {
		if (frame && m_targets[i].frame == frame) {
			exchange(frame);
			m_targets[i].completed = 0;
			m_targets[i].frameindex = 0;
			m_targets[i].tick = 0;
			// A null frame marks the record as free; its side buffer stays for the next target.
			m_targets[i].frame = nullptr;
			return;
		}
	}
}

// Picks the complete target that was locked longest ago. The record is not released, so the caller
// must attach the frame before the next one can come up.
void *framebuffer::get_completed_transfertarget(int &index)
{
	locker l(m_mutex);
	if (!m_multi)
		return nullptr;
	const int64_t now = now_ms();
	int best = -1;
	int64_t bestage = 0;
	for (int i = 0; i < m_targetcount; i++) {
		if (!m_targets[i].frame || m_targets[i].completed != m_allmask)
			continue;
		const int64_t age = now - m_targets[i].tick;
		if (age > bestage) {
			bestage = age;
			best = i;
		}
	}
	if (best < 0)
		return nullptr;
	index = m_targets[best].frameindex;
	return m_targets[best].frame;
}

// Only the low byte counts: 0x1234 fills with 0x34. Attached frames are untouched, as they have no
// blocks here.
void framebuffer::initialize_buffer(unsigned fill)
{
	for (int i = 0; i < m_blockcount; i++)
		memset(m_blocks[i], (int)(fill & 0xFF), (size_t)m_blockbytes);
}

// The copy frame is shared: the next call overwrites what this one answered.
void *framebuffer::get_copybuf_lockeddata()
{
	locker l(m_mutex);
	if (!m_locked || !m_copyframe)
		return nullptr;
	memcpy(m_copyframe, m_locked, (size_t)m_framebytes);
	return m_copyframe;
}

// Call it after alloc, which sets the frame size checked here and discards any save area. It
// replaces an earlier marker list, since a list would take precedence over the single marker.
int framebuffer::enable_replace_firstdata_in_frame(int unit, int offset)
{
	if (unit < 0 || offset < 0 || offset >= m_framebytes || m_count < 0)
		return 0;
	// The marker overwrites unit bytes at offset: they must lie in the frame.
	if ((int64_t)offset + unit > m_framebytes)
		return 0;
	delete[] m_save;
	m_save = nullptr;
	delete[] m_markers;
	m_markers = nullptr;
	m_markercount = 0;
	size_t n = (size_t)unit * (size_t)m_count;
	// At least one byte, and zeroed: m_save doubles as the sign that replacing is enabled.
	m_save = new uint8_t[n ? n : 1]();
	m_unit = unit;
	m_offset = offset;
	return 1;
}

int framebuffer::enable_replace_firstdata_in_frame(MARKERINFO *markers, int count)
{
	if (!markers || count <= 0)
		return 0;
	for (int i = 0; i < count; i++) {
		if (markers[i].unit < 0 || markers[i].offset < 0 || markers[i].offset >= m_framebytes)
			return 0;
		// Every marker writes the first marker's unit of bytes.
		if ((int64_t)markers[i].offset + markers[0].unit > m_framebytes)
			return 0;
	}
	delete[] m_save;
	delete[] m_markers;
	m_markers = new MARKERINFO[count];
	memcpy(m_markers, markers, sizeof(MARKERINFO) * count);
	m_markercount = count;
	// Example: 2 markers of 4 bytes over 10 frames need 80 bytes.
	size_t n = (size_t)markers[0].unit * (size_t)m_count * (size_t)count;
	m_save = new uint8_t[n ? n : 1]();
	return 1;
}

int framebuffer::get_replace_dataunit() const
{
	return m_markercount > 0 ? m_markers[0].unit : m_unit;
}

int framebuffer::get_replace_dataoffset() const
{
	return m_markercount > 0 ? m_markers[0].offset : m_offset;
}

const MARKERINFO *framebuffer::get_replace_markers(int &count) const
{
	count = m_markers != nullptr ? m_markercount : 0;
	return count > 0 ? m_markers : nullptr;
}

// Finds the frame of a slot even while it is lent: first the slot, then the reader's lock, then
// the single-mode target. The caller has checked the index and m_frames.
void *framebuffer::frame_for(int index) const
{
	void *f = m_frames[index];
	if (!f && index == m_lockedindex)
		f = m_locked;
	if (!f && !m_multi)
		f = m_current;
	return f;
}

void *framebuffer::replace_data(int index, const void *src)
{
	if (index < 0 || index >= m_count || !m_save || !m_frames || !src)
		return nullptr;
	// A frame being delivered is the current target until it is attached
	// into its slot: the marker and the bytes it replaces are the target's,
	// as its footer is; the slot still holds the frame it displaces.
	uint8_t *frame = static_cast<uint8_t *>(!m_multi && m_current ? m_current : frame_for(index));
	if (!frame)
		return nullptr;
	if (m_markercount > 0) {
		int unit = m_markers[0].unit;
		// Saved bytes are grouped by frame, then by marker: with 2 markers of 4 bytes, frame 3
		// starts at 24 and its second marker at 28.
		uint8_t *save = m_save + (size_t)index * m_markercount * unit;
		for (int i = 0; i < m_markercount; i++) {
			memcpy(save + (size_t)i * unit, frame + m_markers[i].offset, unit);
			memcpy(frame + m_markers[i].offset, src, unit);
		}
		return save;
	}
	if (m_unit <= 0)
		return nullptr;
	uint8_t *save = m_save + (size_t)index * m_unit;
	// Save first, then overwrite; the other way round the original bytes would be gone.
	memcpy(save, frame + m_offset, m_unit);
	memcpy(frame + m_offset, src, m_unit);
	return save;
}

// Computes the same position as replace_data. A slot never marked since enabling reads as zeros.
void *framebuffer::get_replaced_data(int index, int *offset)
{
	if (index < 0 || index >= m_count || !m_save)
		return nullptr;
	int off;
	if (m_markercount > 0)
		off = index * m_markercount * m_markers[0].unit;
	else if (m_unit > 0)
		off = index * m_unit;
	else
		return nullptr;
	if (offset)
		*offset = off;
	return m_save + off;
}

int framebuffer::set_buffer_status(int index, BUFFERSTATUS status)
{
	if (index < 0 || index >= m_count || !m_status)
		return 0;
	m_status[index] = status;
	return 1;
}

int framebuffer::get_buffer_status(int index, BUFFERSTATUS &status) const
{
	if (index < 0 || index >= m_count || !m_status)
		return 0;
	status = m_status[index];
	return 1;
}

int framebuffer::is_necessary_reload_devicebuffer() const
{
	if (!m_status)
		return 0;
	for (int i = 0; i < m_count; i++) {
		// This is the BUFFERSTATUS_POSTPONED range with any index added: 0x20000005 asks for a
		// reload, the copied status 0x10000005 does not.
		if (m_status[i] >= 0x20000000 && m_status[i] <= 0x2FFFFFFF)
			return 1;
	}
	return 0;
}

int framebuffer::set_zelofooter(int index, int offset, const void *src, int len)
{
	if (index < 0 || index >= m_count || !m_frames || !src || offset < 0 || len < 0)
		return 0;
	// Added in 64 bits, so that two large ints cannot wrap past the check.
	if ((int64_t)offset + len > m_framebytes)
		return 0;
	void *frame = nullptr;
	// As in replace_data, a single-mode frame still being delivered takes the footer, not the one
	// it will displace.
	if (!m_multi && m_current)
		frame = m_current;
	else
		frame = m_frames[index] ? m_frames[index] : (index == m_lockedindex ? m_locked : nullptr);
	if (!frame)
		return 0;
	memcpy(static_cast<uint8_t *>(frame) + offset, src, len);
	return 1;
}
