// A set of equally sized frames with a pool of spare frames. A reader locks one
// frame at a time; a producer takes a spare frame as its transfer target, fills
// it and attaches it into the frame's slot, so a slot is never overwritten
// while a reader holds it. A multi-sender mode lets two producers fill one
// target. The set also keeps a status word per frame, the bytes a first-data
// marker replaced, and writes frame footers.
#pragma once

#include <stdint.h>

class syncMutex;

typedef int BUFFERSTATUS;

enum : int {
	BUFFERSTATUS_NONE = 0,
	BUFFERSTATUS_COPIED = 0x10000000,	// plus the device-buffer index
	BUFFERSTATUS_POSTPONED = 0x20000000,	// plus the device-buffer index
	BUFFERSTATUS_INDEXMASK = 0xFFFFF,
};

struct MARKERINFO {
	int32_t unit;		// bytes to replace
	int32_t offset;		// byte offset in the frame
};

class framebuffer
{
public:
	framebuffer();
	~framebuffer();

	framebuffer(const framebuffer &) = delete;
	framebuffer &operator=(const framebuffer &) = delete;

	int alloc(int framebytes, int count, int spare, int copyframe, int bundle);
	int attach(void **frames, int count);
	void free();
	int is_empty() const;
	int get_framearray(void **&frames, int &count);

	void *lock(int index);
	void unlock();

	void set_transfer_mode(int multi, int sidebytes);
	void *register_sender(void *sender);
	void *lock_transfertarget_single();
	void unlock_transfertarget_single(void *frame);
	void *lock_transfertarget(void *sender, int frameindex, void **side);
	int unlock_transfertarget(void *sender, void *frame);
	void attach_transfertarget(void *frame, int index);
	void *get_completed_transfertarget(int &index);

	void initialize_buffer(unsigned fill);
	void *get_copybuf_lockeddata();

	int enable_replace_firstdata_in_frame(int unit, int offset);
	int enable_replace_firstdata_in_frame(MARKERINFO *markers, int count);
	int get_replace_dataunit() const;
	int get_replace_dataoffset() const;
	// The marker list (null and 0 with a single marker or none).
	const MARKERINFO *get_replace_markers(int &count) const;
	void *replace_data(int index, const void *src);
	void *get_replaced_data(int index, int *offset = nullptr);

	int set_buffer_status(int index, BUFFERSTATUS status);
	int get_buffer_status(int index, BUFFERSTATUS &status) const;
	int is_necessary_reload_devicebuffer() const;
	int set_zelofooter(int index, int offset, const void *src, int len);

	int64_t get_framebytes() const { return m_framebytes; }
	int get_framecount() const { return m_count; }
	int get_total() const { return m_total; }
	int get_blockcount() const { return m_blockcount; }
	int64_t get_blockbytes() const { return m_blockbytes; }
	int get_locked_index() const { return m_lockedindex; }
	void *get_copyframe() const { return m_copyframe; }
	// Frame in slot `index` (null while lent out); for inspection only.
	void *peek_slot(int index) const;

private:
	struct target {
		int completed;
		int frameindex;
		int64_t tick; // monotonic ms of the lock
		void *frame;
		void *side;
	};

	static uint64_t set_bytes(int blocks, int64_t blockbytes, int frames, int targets, int sidebytes);
	void free_locked();
	void release_locked();
	void put_in_spare(void *frame);
	void *frame_for(int index) const;

	int64_t m_framebytes;
	int m_count;
	int m_spare;
	int m_total;
	void **m_frames;
	void *m_locked;
	int m_lockedindex;
	void *m_sender1;
	void *m_sender2;
	int m_multi;
	void *m_current;
	target *m_targets;
	int m_targetcount;
	int m_allmask;
	int m_sidebytes;
	void **m_blocks;
	int m_blockcount;
	int64_t m_blockbytes;
	int m_framesperblock;
	int m_blocklimit;
	void *m_copyframe;
	int m_bundle;
	uint8_t *m_save;
	int m_unit;
	int m_offset;
	int *m_status;
	MARKERINFO *m_markers;
	int m_markercount;
	syncMutex *m_mutex;
};
