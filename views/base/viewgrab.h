/*
 * The grabber-backed view: the base of every camera family view that reaches
 * its camera through a grabber.
 *
 * It binds one grabber (and optionally a second one that carries the serial
 * line), registers the frame callback, prepares and starts capture, runs the
 * view's three worker threads (frame copy, data copy, delayed events), turns
 * grabber callback reasons into device events, asks the grabber to copy each
 * filled capture buffer into the device's frame, keeps the time and frame
 * stamps of delivered frames and passes serial commands through.
 *
 * Threads: the grabber's capture thread runs on_callback_fromgrab (which only
 * posts events and queues copies); the copy thread runs copy_frame; the
 * delay thread runs do_make_delay; the application's thread runs the rest.
 * A frame is handed over under the device's transfer-target mutex, then the
 * view's frame-index lock, and both are released before events are sent.
 */
#pragma once

#include <stdint.h>

#include "viewbase.h"
#include "zeloapi4.h"

class grabbase3;
class qThreadCopyFrame;
class qThreadCopyData;
class qThreadMakeDelay;

/* Serial exchange under the grabber's send/receive lock (see viewgrab_comm). */
int sendrecvcomm(grabbase3 *grabber, int timeout, char *reply, int replysize, const char *format, ...)
	__attribute__((format(printf, 5, 6)));
int sendrecvcomm_bin(grabbase3 *grabber, char *send, int sendsize, char *recv, int recvbufsize, int &recvsize,
		     char *delimiter, int timeout);

/* The registered frame callback: forwards to the view's on_callback_fromgrab. */
int entry_callback_fromgrab(grabbase3 *grabber, void *view, GRAB_CALLBACK_REASON reason, int32_t index,
			    void *data);

/* Block of a time-stamp read (bufget_timestamp). */
struct VIEWGRAB_TIMESTAMPBLOCK {
	int32_t size;
	int32_t kind;
	int32_t option;
	int32_t first;
	int32_t capacity;
	int32_t filled;
	ZELO_TIMESTAMP *stamps;
	int32_t entrybytes;
	int32_t reserved;
	int32_t producer;
	int32_t reserved2;
};

/* Block of a frame-stamp read (bufget_framestamp). */
struct VIEWGRAB_FRAMESTAMPBLOCK {
	int32_t size;
	int32_t kind;
	int32_t option;
	int32_t first;
	int32_t capacity;
	int32_t filled;
	int32_t *stamps;
};

/* Per-frame footer record, used to pair frames of two synchronised views. */
struct VIEWGRAB_FRAMERECORD {
	int32_t buffer;
	int32_t key;
	uint32_t counter;
	uint16_t extra;
	uint16_t paired;
};

/* A camera footer decoded: the microsecond counter, frame stamp, extra word. */
struct VIEWGRAB_CAMERAFOOTER {
	uint32_t counter;
	uint16_t framestamp;
	uint16_t extra;
};

class viewgrab : public viewbase
{
public:
	viewgrab();
	~viewgrab() override;

	/* Binding. */
	virtual int initialize(grabbase3 *grabber, grabbase3 *second);
	void reset_grabcapt(grabbase3 *grabber, int skip) override;

	/* The stream type the camera sends (every family view answers it). */
	virtual int get_cameraoutput_type(streamtype &st, int frameindex) = 0;

	/* Open, close, messages. */
	int open(callback_fromview *callback) override;
	int closeex(int flag, int option) override;
	int close(int mode) override;
	int dispatch(ZELOMSG *msg) override;

	/* Capture. */
	int preparecapture(int mode, int framepercycle) override;
	int on_prepare_captureex(int &count) override;
	int captureex(int count) override;
	int idle() override;
	int wait_idle(int timeout) override;
	int is_busy() override;
	int is_grabber_excluded() override;
	int is_grabber_captureready() override { return is_grabber_captureready(0); }
	virtual int is_grabber_captureready(int quiet);
	int getvalue_status(int &status, int quiet) override;
	int getvalue_framecount(int &count) override;
	int firetrigger(int type, int param) override;
	int use_interfacetrigger(int kind) override;
	int set_syncmode(int mode) override;
	int get_syncmode() override;
	int is_necessary_wait_idle() override;
	long check_missingframe_trouble() override;
	long get_missingframe_trouble() override;
	int lockusermemory(void *memory, long long bytes) override;
	int unlockusermemory(void *memory, long long bytes) override;
	int suspend_capture(int keep) override;
	int resume_capture() override;
	int abandon_copy_frame(int index) override;
	int on_start_capture(int frames) override;
	int on_stop_capture(int flag) override;

	/* Delayed events. */
	void on_makeeventdelay(int code, int delay_ms) override;
	int use_delayedidle() override;
	void do_make_delay(int code) override;
	/* Calibration steps of the families that sample on the camera; the
	 * base answers "Unreach error!" for actions and 0 for predicates. */
	virtual int fire_tavo_shs() { return ZELOERR_CODE_(0x80000F01); }
	virtual int fire_tavo_shm() { return ZELOERR_CODE_(0x80000F01); }
	virtual int fire_tavo_bgs() { return ZELOERR_CODE_(0x80000F01); }
	virtual int fire_tavo_bgm() { return ZELOERR_CODE_(0x80000F01); }
	virtual int is_tavo_bgm_writable() { return 0; }
	virtual int is_sampling_calibdata() { return 0; }

	/* Grabber callback and frame delivery. */
	virtual int on_callback_fromgrab(grabbase3 *grabber, int reason, int index, void *data);
	virtual void on_blocked_vvalidbegin() {}
	void *append_copyframe(int &index) override;
	int append_copyframedirect(void *dst, void *src) override;
	int append_copyframemultilock() override;
	int wait_copyframe() override;
	int copy_frame() override;
	int do_copy_frame(void *dst, int frameindex, int bufferindex, int cycle_last) override;
	int do_copy_frame_direct(void *dst, void *src) override;
	int do_copy_frame_multilock() override;
	int notify_frame_arrived(int &stop) override;
	int process_copied_frame(void *frame) override;
	int do_confirm_frame(int frameindex, int bufferindex) override;
	int get_next_frameindex(int &frameindex, int &bufferindex) override;
	int process_on_captureend() override;
	void append_copydata() override;
	int copy_data(int n);
	int do_copy_frame_used_devicebuffer(void *dst, int frameindex, int bufferindex);
	int postphone_copy_frame_used_devicebuffer(int bufferindex);
	int prelock_capture_buffer(int bufferindex);
	/* Called by the copy thread after a run of direct copies; 0 ends capture. */
	int finish_direct_run(int last);
	void report_framestart();

	/* Frame buffers. */
	int attachbuffer(void **frames, int count, int kind) override;
	int releasebuffer() override;
	int reload_devicebuffer() override;
	int is_support_localprimarybuffer() override;
	int primary_lockdata(void **data, int *rowbytes, int index) override;
	int primary_lockbits(char **bits, int *rowbytes, int index) override;
	int primary_unlockdata() override;
	int primary_unlockbits() override;
	/* Capture buffers for frames of `framebytes` under the view's budget. */
	int compute_buffercount(int framebytes, int count);

	/* Frame access and stamps. */
	int buf_lockframe(void *frame, ZELOBUF_FRAME &rec) override;
	int bufget_timestamp(void *block) override;
	int bufget_framestamp(void *block) override;
	int get_zelotimestamp(int index, ZELO_TIMESTAMP &ts, int per_frame);
	int get_zeloframestamp(int index, int &stamp, int per_frame);
	int get_zelocamerastamp(int index, int &stamp, int per_frame);
	/* Stamp source of the ring: 1 host clock; families answer 2 for
	 * grabber metadata. */
	virtual int get_stamptype() { return 1; }
	int alloc_internalstamparray(int n);
	void release_internalstamparray();
	void suspend_eventcycleend() { m_event_suspend |= 0x08; }
	void resume_eventcycleend();
	void suspend_eventcaptureend() { m_event_suspend |= 0x10; }
	void resume_eventcaptureend();

	/* Footers. */
	static int read_camerafooter(const void *footer, int bigendian, VIEWGRAB_CAMERAFOOTER &out);
	static int get_footer1394_index(const void *frame, int position, int bits, int packed);
	int get_latestframeindex_with_footer(int modulus) override;
	int find_frameindex_with_footer(int key, int unpaired_only) override;
	void mark_paired_for_multiview() override;

	/* Serial pass-through. */
	int devsetdata_directcomm(void *rec, int bytes) override;

	/* Grabber metadata. */
	int attach_grabmetaarray(int count);
	int release_grabmetaarray();

protected:
	/* The working property object of an id; null when the table has none. */
	zelo_property *work_property(int id);
	/* Reads a property value by id when it is readable; 0 otherwise. */
	int read_property(int id, double &value);
	int read_property_int(int id, int fallback);
	/* Line bytes of `width` pixels of the stream `st`. */
	static int stream_linebytes(const streamtype &st, int width);
	static int stream_is_bundle(const streamtype &st);
	int ring_span() const;
	void record_stamps(int frameindex, int bufferindex);
	void send(int code);

	/* Binding. */
	grabbase3 *m_grabber;
	grabbase3 *m_commgrabber;
	GRABSPEC m_grabspec;
	char m_fgdevice_properties[2048];
	int32_t m_skip_commgrabber_open;

	/* Capture state. */
	int32_t m_capture_prepared;
	int32_t m_capture_mode;
	int32_t m_buffer_framecount;
	int32_t m_capture_framecount;
	int32_t m_softstart_supported, m_softstart_active;
	int32_t m_softstart_count;
	int32_t m_softstart_pending, m_softstart_fired;
	int32_t m_comm_timeout_ms;
	uint8_t m_grab_options;
	uint8_t m_grab_options2;
	int32_t m_frames_to_capture;
	int32_t m_backfocus_capture;
	int32_t m_calib_state;
	int32_t m_delayed_idle_ms;
	int32_t m_dark_calib_done, m_shading_calib_done;
	int32_t m_overflow_is_lost; /* a FIFO overflow also counts as a lost frame */
	int32_t m_exposureend_events; /* the family reports exposure-end events */
	int32_t m_frames_stopped;
	int32_t m_sample_pending; /* a calibration sample waits to be taken */

	qThreadCopyFrame *m_copyframe_thread;
	qThreadCopyData *m_copydata_thread;
	qThreadMakeDelay *m_makedelay_thread;

	/* Buffers and copy geometry. */
	int32_t m_attach_in_progress;
	int32_t m_attach_bytes_budget;
	void **m_frame_pointers;
	streamtype m_copy_streamtype;
	int32_t m_copy_linebytes;
	int32_t m_copy_left, m_copy_top, m_copy_width, m_copy_height;
	int32_t m_copy_linecount_a, m_copy_linecount_b;
	int32_t m_copy_rowbytes;
	int32_t m_copy_framebytes; /* bytes the copy writes into a device frame */
	int32_t *m_frameindex_ring;
	int32_t m_frameindex_ringcount;

	/* Stamps. */
	int32_t m_ring_count;
	int32_t *m_ring_framestamp, *m_ring_word2, *m_ring_word3;
	int32_t m_slot_count;
	ZELO_TIMESTAMP *m_stamp_time;
	int32_t *m_stamp_frame, *m_stamp_camera, *m_stamp_attribute;
	uint32_t m_event_suspend;

	/* Footers. */
	int32_t m_footer_position;
	VIEWGRAB_FRAMERECORD *m_frame_records;
	int32_t m_frame_recordcount;
	int32_t m_pair_index;

	/* Grabber metadata. */
	int32_t m_grabmeta_kind, m_grabmeta_entrybytes, m_grabmeta_count;
	uint8_t *m_grabmeta_block;
	void **m_grabmeta_entries;

private:
	viewgrab(const viewgrab &) = delete;
	viewgrab &operator=(const viewgrab &) = delete;

	int close_grabbers(int code);
	void end_of_cycle(int result);
};
