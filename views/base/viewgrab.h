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
 * Threads: the grabber's capture thread runs on_callback_fromgrab (which
 * posts events, queues copies and takes the frames the grabber wrote in
 * place: notify_frame_arrived), inside the view's frame path (framepath.h)
 * that the device's buffer changes shut and wait for; the copy thread runs
 * copy_frame; the delay thread runs do_make_delay; the application's thread
 * runs the rest.
 * A frame is handed over under the device's transfer-target mutex, then the
 * view's frame-index lock, and both are released before events are sent.
 */
#pragma once

#include <stdint.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "viewbase.h"
#include "zeloapi4.h"

class grabbase3;
class qThreadCopyFrame;
class qThreadCopyData;
class qThreadMakeDelay;
template <typename T> class array;
typedef array<int> array_long;

/* Serial exchange under the grabber's send/receive lock (see viewgrab_comm). */
int sendrecvcomm(grabbase3 *grabber, int timeout, char *reply, int replysize, const char *format, ...)
	__attribute__((format(printf, 5, 6)));
/* The same for a text of any length up to 4 KiB: text, suffix and a
 * carriage return go out whole (a longer one is refused unsent). */
int sendrecvcomm_text(grabbase3 *grabber, int timeout, char *reply, int replysize, const char *text,
		      const char *suffix);
int sendrecvcomm_bin(grabbase3 *grabber, char *send, int sendsize, char *recv, int recvbufsize, int &recvsize,
		     char *delimiter, int timeout);

/* The registered frame callback: forwards to the view's on_callback_fromgrab
 * inside its frame path, while no buffer change holds the path shut. */
int entry_callback_fromgrab(grabbase3 *grabber, void *view, GRAB_CALLBACK_REASON reason, int32_t index,
			    void *data);

/* Block of a time-stamp read (bufget_timestamp), laid out as the
 * application's ZELO_TIMESTAMPBLOCK. */
struct VIEWGRAB_TIMESTAMPBLOCK {
	int32_t size;
	int32_t kind;
	int32_t option;
	int32_t first;
	int32_t capacity;
	int32_t filled;
	ZELO_TIMESTAMP *stamps;
	int32_t entrybytes;	  /* the caller's entry size */
	int32_t validentrybytes; /* [out] the size of the entries written: 8 */
	int32_t producer;
	int32_t reserved2;
};

/* Block of a frame-stamp read (bufget_framestamp), laid out as the
 * application's ZELO_FRAMESTAMPBLOCK (4-byte entries, no size word). */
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

/* Stamps a family reads from the camera for one frame (footers, grabber
 * records); `fields` says which of them it supplies. */
struct VIEWGRAB_CAMERASTAMPS {
	ZELO_TIMESTAMP time;
	int32_t framestamp;
	int32_t camerastamp;
	int32_t attribute;
	int32_t fields;
};

enum : int32_t {
	VIEWGRAB_STAMP_TIME = 1,
	VIEWGRAB_STAMP_FRAME = 2,
	VIEWGRAB_STAMP_CAMERA = 4,
	VIEWGRAB_STAMP_ATTRIBUTE = 8,
};

/* One piece of a frame copy: offsets into source and destination, their
 * row bytes, the rectangle in the source, the neighbours the source has
 * around it and the processing type. */
struct VIEWGRAB_COPYPIECE {
	int32_t srcoffset;
	int32_t dstoffset;
	int32_t srcrowbytes;
	int32_t dstrowbytes;
	int32_t left, top, width, height;
	int32_t edgeflags;
	int32_t processtype;
};

/* First data a marker replaced: the saved bytes and their place in the
 * source frame. */
struct VIEWGRAB_REPLACED {
	const void *data;
	int32_t offset;
	int32_t bytes;
};

/* Edge flags of a copy piece: which neighbours exist in the source. */
enum : int32_t {
	VIEWGRAB_EDGE_ABOVE = 1,
	VIEWGRAB_EDGE_RIGHT = 16,
	VIEWGRAB_EDGE_BELOW = 256,
	VIEWGRAB_EDGE_LEFT = 4096,
};

/* Bitmap formats of the old interface. */
enum : int32_t {
	VIEWGRAB_BITSTYPE_8 = 1,
	VIEWGRAB_BITSTYPE_24 = 4,
};

/* What a family reads from a multi-lock option block (interpret_optiondata):
 * the device frame the block belongs to. */
struct VIEWGRAB_MULTILOCKINFO {
	int32_t frameindex;
	int32_t reserved;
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

	/* Family hooks of the frame path, in the order the families rely on.
	 * The copy rectangle of each view of a one-camera multi-view (the
	 * base leaves the areas as given). */
	virtual int get_copyrect_eachview(const GRABAREAUNIT &, const GRABAREA &, GRABAREA *) { return 0; }
	virtual int on_callback_fromgrab(grabbase3 *grabber, int reason, int index, void *data);
	virtual void on_blocked_vvalidbegin() {}
	/* Stamps of a frame written in place, for stamp sources the ring does
	 * not keep by itself (camera counters, footers): called before they
	 * are read. */
	virtual int do_confirm_footerinfo(int) { return 0; }
	/* Stamps the imaging device put into the extraction record (producer 5). */
	virtual int do_copy_imagingdevicemeta(int, void *) { return 0; }
	/* Settings of the camera's registry section the family reads itself. */
	virtual int interpret_registry_option(const char *, const char *) { return 0; }
	virtual int finalize_registry_option() { return 0; }
	/* 1 when the family keeps the capture footers in an array of its own,
	 * reached through get_footer_pointer. */
	virtual int is_footertype_array() { return 0; }
	virtual void *get_footer_pointer(int) { return nullptr; }
	/* Device buffers of the camera a capture uses (families with camera-side
	 * frame memory). */
	virtual int set_used_devicebuffercount(int) { return 0; }
	/* At each capture preparation, after the stamp timing and before the
	 * base stamp: a family resets the camera's stamp counters here. */
	virtual int reset_stamp() { return 1; }
	/* The grabber stamps frames itself (time stamps only from module build
	 * 5106 on). */
	virtual int is_support_grabtimestamp();
	virtual int is_support_grabframestamp();
	/* Stamp source of the ring: 1 host clock; families answer 2 for
	 * grabber metadata. */
	virtual int get_stamptype() { return 1; }
	/* The camera's own stamps of frame `frame` of the capture (held in
	 * capture buffer `bufferindex`), asked as the frame is recorded: the
	 * fields a family fills (and names in `fields`) are kept in place of
	 * the base's host stamps and counters, in the stamp slots and in the
	 * application's attached stamp targets. 0 supplies none. */
	virtual int get_camerastamps(long long, int, VIEWGRAB_CAMERASTAMPS &) { return 0; }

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
	/* getvalue_status for a view whose polling thread ends a camera-side
	 * run (a calibration, a correction) with steps of its own: while
	 * `ending` answers 1 after a status other than busy, the status is
	 * read again after a pause of 10 ms (`pause`), and it reads busy
	 * when the end still lasts after 2 s. The thread marks its end before
	 * it takes the run's flag that the status reads, so a flag found
	 * taken is never an end missed. */
	int getvalue_status_after_runend(int &status, int quiet, const std::function<int()> &ending,
					 const std::function<void(int)> &pause);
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

	/* Values the view keeps from what the grabber reports: TRANSFER INFO
	 * LOST COUNT is the grabber's lost frames since capture preparation. */
	int on_update_properties() override;
	int needs_property_update() override;
	void detach() override;

	/* Grabber callback and frame delivery. */
	void *append_copyframe(int &index) override;
	int append_copyframedirect(void *dst, void *src) override;
	int append_copyframemultilock() override;
	int wait_copyframe() override;
	void latch_capture_settings(int on) override;
	int copy_frame() override;
	int do_copy_frame(void *dst, int frameindex, int bufferindex, int cycle_last) override;
	int do_copy_frame_direct(void *dst, void *src) override;
	int do_copy_frame_multilock() override;
	int notify_frame_arrived(int &stop) override;
	int process_copied_frame(void *frame) override;
	int do_confirm_frame(int frameindex, int bufferindex) override;
	int get_next_frameindex(int &frameindex, int &bufferindex) override;
	/* Whether the buffer of frame `frameindex` was reported (and stamped) yet. */
	int is_reported(int frameindex);
	/* Counts the grabber frames a copy run skipped (the grabber hands a
	 * copier that fell behind its newest frame) as swallowed. */
	void follow_skipped_frames(int frameindex, int bufferindex);
	int process_on_captureend() override;
	void append_copydata() override;
	using viewbase::copy_data;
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
	/* A copy of the capture region written `top` bytes into a device frame
	 * stays inside it. */
	int devicecopy_fits(long long top);
	/* Capture buffers for frames of `framebytes` under the view's budget. */
	int compute_buffercount(int framebytes, int count);
	/* A packed 12-bit stream that the grabber hands on packed: its copy
	 * object needs the copy area. */
	int packed12_needs_copyarea(const streamtype &st);

	/* Frame access and stamps. */
	int buf_lockframe(void *frame, ZELOBUF_FRAME &rec) override;
	int buf_copyframe(void *source, ZELOBUF_FRAME &rec) override;
	int buf_copyframe(void *source, void *replaced, int replaced_offset, int replaced_bytes,
			  ZELOBUF_FRAME &rec) override;
	int buf_copyframe(void *source, void *replaced, const MARKERINFO *markers, int markercount,
			  ZELOBUF_FRAME &rec) override;
	int bufget_timestamp(void *block) override;
	int bufget_framestamp(void *block) override;
	int get_zelotimestamp(int index, ZELO_TIMESTAMP &ts, int per_frame);
	int get_zeloframestamp(int index, int &stamp, int per_frame);
	int get_zelocamerastamp(int index, int &stamp, int per_frame);
	int get_zeloft_imageattribute(int index, int &attribute, int per_frame);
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

	/* Grabber metadata: the entry kind (2 time stamps, 4 time and frame
	 * stamps) and its bytes, or 0x80000F03 without grabber time stamps. */
	int get_grabmetainfo(int &kind, int &entrybytes);
	int attach_grabmetaarray(int count);
	/* Stamps of a copied buffer from the grabber's metadata entry. */
	void do_copy_grabmeta(int bufferindex);
	int release_grabmetaarray();

protected:
	/* The working property object of an id; null when the table has none. */
	zelo_property *work_property(int id);
	zelo_property *lostcount_property();
	/* Reads a property value by id when it is readable; 0 otherwise. */
	int read_property(int id, double &value);
	int read_property_int(int id, int fallback);
	/* Line bytes of `width` pixels of the stream `st`. */
	static int stream_linebytes(const streamtype &st, int width);
	static int stream_is_bundle(const streamtype &st);
	int ring_span() const;
	/* Stamps of a delivered frame; `frame` is its data for frames with the
	 * maker's header (null: read it from the capture buffer). */
	void record_stamps(int frameindex, int bufferindex, const void *frame = nullptr);
	/* The frame the grabber wrote capture buffer `bufferindex` into, in
	 * place, and the bytes from there to its device frame's end; null when
	 * there is none. `locked`: the grabber's lock is to be undone. */
	const uint8_t *lock_inplace_frame(int bufferindex, int &locked, long long &room);
	/* Slot of a stamp index (per_frame: of a frame's first bundle frame). */
	int stamp_slot(int index, int per_frame);
	/* Bytes a device frame holds (for bounds on camera-supplied offsets). */
	long long get_frame_capacity();
	/* The ZELO frame footer: frame stamps, time stamps, the replaced first
	 * data when a marker is prepared, camera stamps (one per view). */
	int set_zeloframefooter_param() override;
	int get_zeloframefooter_offset(int part, int &offset) override;
	/* subframe >= 0 stores the footer of that one bundle frame. */
	void store_zelofooter(int frameindex, int datasize, int subframe = -1);
	/* The footer of frame `frameindex` (one sub-frame, or all when
	 * subframe < 0) into p, m_footer_bytes long; the bytes it fills. */
	int build_zelofooter(uint8_t *p, int frameindex, int subframe, const uint8_t *replaced, int replacedbytes);
	int get_appendwrite_footersize() override;
	/* The footer a recording appends behind the application's frame
	 * `frameindex`; its bytes, 0 when none is appended. */
	int make_appendwrite_footer(int frameindex, std::vector<uint8_t> &footer);
	void record_qvt_stamps(int frameindex, int bufferindex, const void *frame, long long base);
	/* Time, frame and camera stamps of a frame (-1 the newest) into work. */
	int fill_stamps(int index, int option, ZELOBUF_FRAME &work);
	void send(int code);

	/* Binding. */
	grabbase3 *m_grabber;
	grabbase3 *m_commgrabber;
	GRABSPEC m_grabspec;
	char m_fgdevice_properties[2048];
	int32_t m_skip_commgrabber_open;

	/* Capture state. */
	/* Set by capture preparation, read by status reads and the frame path. */
	std::atomic<int32_t> m_capture_prepared;
	std::atomic<int32_t> m_capture_mode;
	int32_t m_buffer_framecount;
	int32_t m_capture_framecount;
	/* The emulated software start: set by trigger writes (property lock)
	 * and captures, read by status reads on any thread (is_busy). */
	std::atomic<int32_t> m_softstart_supported, m_softstart_active;
	int32_t m_softstart_count;
	std::atomic<int32_t> m_softstart_pending, m_softstart_fired;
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
	/* Set by the frame path, cleared by capture start and stop. */
	std::atomic<int32_t> m_frames_stopped;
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
	/* The grabber's thread fills the ring, the copy thread the slots, and a
	 * frame lock reads them: each holds this while it touches the entries
	 * (taken before the time-stamp ring's own lock, never after it). */
	std::mutex m_stamplock;
	/* Host time held by hold_framevalid_stamp for the next filled buffer:
	 * bit 63 set while held, seconds in bits 20-51, microseconds below. */
	std::atomic<uint64_t> m_framevalid_stamp{ 0 };
	uint32_t m_event_suspend;

	/* Footers. */
	int32_t m_footer_position;
	VIEWGRAB_FRAMERECORD *m_frame_records;
	int32_t m_frame_recordcount;
	int32_t m_pair_index;

	/* Spot-noise reduction: the previous raw frames, kept by the copy thread. */
	int32_t m_spotnoise_enabled = 0;
	int32_t m_spotnoise_wanted = 0;
	framebuffer *m_spotnoise_frames = nullptr;
	int32_t m_spotnoise_count = 0;
	int32_t m_spotnoise_index = -1;
	int32_t m_image_width = 0, m_image_rowbytes = 0, m_image_height = 0, m_image_framebytes = 0;
	int32_t m_image_pixeltype = 0;
	uint8_t *m_footer_buffer = nullptr;
	int32_t m_footer_bytes = 0;
	int32_t m_footer_views = 1;
	int32_t m_footer_frames = 1; /* frames whose stamps one footer holds */

	/* Grabber metadata. */
	int32_t m_grabmeta_kind, m_grabmeta_entrybytes, m_grabmeta_count;
	uint8_t *m_grabmeta_block;
	void **m_grabmeta_entries;

	/* Output orientation, readout area, line lists, data reduction, direct
	 * GenICam and network settings, processing switches (viewgrab_ext). */
public:
	virtual int update_properties_outputdatamode(int values, int attributes);
	virtual int update_properties_outputdatamode_orientation_rotation(int values, int attributes);
	virtual int set_propertyvalue_outputdatamode(zelo_property *prop, double value);
	virtual streamtype _process_orientation_rotation_streamtype(streamtype st) const;
	int reconfirm_support_streamtype(int flag) override;
	int convert_subarrayparam(int &hpos, int &vpos, int &hsize, int &vsize);
	int reflect_propertyvalue_readoutarea() override;
	virtual int on_set_propertysubarray(int hpos, int vpos, int hsize, int vsize);
	void initialize_selectedlines_props(int count, int lines);
	void initialize_multiline_props(int count, int lines);
	void update_effective_selectedlines_props();
	void update_effective_multiline_props();
	virtual int get_support_datareduciton(int &capability) const;
	virtual int is_enable_extraction() const;
	virtual int is_enable_combination_of_extraction_compression();
	virtual int get_view2voffset_on_extraction(int &offset) const;
	virtual int get_propvalue_tavo_dxo(int &value);
	virtual int set_propvalue_tavo_dxo(int value);
	virtual int get_propvalue_tavo_dco(int &value);
	virtual int set_propvalue_tavo_dco(int value);
	virtual int update_properties_datareduction(int values, int attributes);
	virtual int set_propertyvalue_datareduction(zelo_property *prop, double value);
	int devsetdata_directgenicam(void *rec, int bytes) override;
	int devgetdata_directgenicam(void *rec, int bytes) override;
	int devsetdata_ipaddrv4(void *rec, int bytes) override;
	int devgetdata_ipaddrv4(void *rec, int bytes) override;
	int set_ipaddr(_IPADDR &addr) override;
	int get_ipaddr(_IPADDR &addr) override;
	int is_trigger_softwarestart_emulated() override;
	int enable_interframealu_in_triggermode(int on) override;
	virtual int update_inhibit_properties_alu();
	int support_extended_param(int id, ...);
	/* Processing group: routing, switches and calibration accessors that a
	 * camera family overrides (defaults: nothing available). */
	virtual int update_capability_bufproctype();
	virtual int set_propertyvalue_alu(zelo_property *prop, double value);
	virtual int set_propertyvalue_to_interframealu(zelo_property *prop, int value, char letter);
	virtual int set_propertyvalue_alu_capturemode(int value);
	virtual int set_propertyvalue_alu_interframealu_enable(int value);
	virtual int set_propertyvalue_alu_lineaveraging(int value);
	virtual int set_propertyvalue_alu_imagefilter(int value);
	virtual int set_propertyvalue_alu_hotpixelcorrect_level(int value);
	virtual int set_propertyvalue_alu_imageop_mode(int value);
	virtual int set_propertyvalue_alu_imageop_frames(int value);
	virtual int set_propertyvalue_alu_imageop_lines(zelo_property *prop, int value);
	virtual int set_propertyvalue_alu_intensitylut(zelo_property *prop, int value);
	virtual int set_propertyvalue_alu_intensity_gamma(double value);
	virtual int set_propertyvalue_alu_analysisregion(zelo_property *prop, int value);
	virtual int set_propertyvalue_alu_shadingcalib_capturechannel(int value);
	virtual int set_propertyvalue_alu_highcontrastmode(int value);
	virtual int set_propertyvalue_alu_sensorgapcorrect_mode(int value);
	virtual int set_propertyvalue_alu_advancededgeenhancement(zelo_property *prop, int value);
	virtual int set_propertyvalue_alu_distortioncorrection(zelo_property *prop, double value);
	virtual int set_propertyvalue_alu_defectcorrect_mode(int value);
	virtual int inquire_propertyvalue_camerastatus(zelo_property *prop);
	virtual int inquire_propertyvalue_alu(zelo_property *prop);
	virtual int inquire_propertyvalue_system(zelo_property *prop);
	virtual int is_tavo_sensormode_area() { return 0; }
	virtual int is_support_luvari_alu() { return 0; }
	virtual int get_support_imageop(int &) { return 0; }
	virtual int get_value_imageop(int &) { return 0; }
	virtual int get_support_tavo_bgc(int &) { return 0; }
	virtual int get_propvalue_tavo_bgc(int &) { return 0; }
	virtual int set_propvalue_tavo_bgc(int) { return ZELOERR_CODE_(0x80000F01); }
	virtual int get_propattr_tavo_bgp(int &, const array_long *&) { return 0; }
	virtual int get_propvalue_tavo_bgp(int &) { return 0; }
	virtual int set_propvalue_tavo_bgp(int) { return ZELOERR_CODE_(0x80000F01); }
	virtual int get_propattr_tavo_bgo(int &, int &, int &, int &, int &) { return 0; }
	virtual int get_propvalue_tavo_bgo(int &) { return 0; }
	virtual int set_propvalue_tavo_bgo(int) { return ZELOERR_CODE_(0x80000F01); }
	virtual int get_propattr_tavo_bgn(int &, const array_long *&) { return 0; }
	virtual int get_propattr_tavo_bgn(int &, int &, int &, int &, int &) { return 0; }
	virtual int get_propvalue_tavo_bgn(int &) { return 0; }
	virtual int set_propvalue_tavo_bgn(int) { return ZELOERR_CODE_(0x80000F01); }
	virtual int is_tavo_bgs_writable() { return 0; }
	virtual int get_propattr_tavo_bgd(int &, const array_long *&) { return 0; }
	virtual int set_propvalue_tavo_bgd(int) { return ZELOERR_CODE_(0x80000F01); }
	virtual int get_support_tavo_shc(int &) { return 0; }
	virtual int get_propvalue_tavo_shc(int &) { return 0; }
	virtual int set_propvalue_tavo_shc(int) { return ZELOERR_CODE_(0x80000F01); }
	virtual int is_support_tavo_shc_method() { return 0; }
	virtual int get_propvalue_tavo_shc_method(int &) { return 0; }
	virtual int set_propvalue_tavo_shc_method(int) { return ZELOERR_CODE_(0x80000F01); }
	virtual int get_propattr_tavo_shc_target(int &, int &, int &, int &, int &) { return 0; }
	virtual int get_propvalue_tavo_shc_target(int &) { return 0; }
	virtual int set_propvalue_tavo_shc_target(int) { return ZELOERR_CODE_(0x80000F01); }
	virtual int get_propattr_tavo_shp(int &, const array_long *&) { return 0; }
	virtual int get_propvalue_tavo_shp(int &) { return 0; }
	virtual int set_propvalue_tavo_shp(int) { return ZELOERR_CODE_(0x80000F01); }
	virtual int get_propattr_tavo_shn(int &, const array_long *&) { return 0; }
	virtual int get_propattr_tavo_shn(int &, int &, int &, int &, int &) { return 0; }
	virtual int get_propvalue_tavo_shn(int &) { return 0; }
	virtual int set_propvalue_tavo_shn(int) { return ZELOERR_CODE_(0x80000F01); }
	virtual int is_tavo_shs_writable() { return 0; }
	virtual int is_tavo_shm_writable() { return 0; }
	virtual int get_propattr_tavo_shd(int &, const array_long *&) { return 0; }
	virtual int set_propvalue_tavo_shd(int) { return ZELOERR_CODE_(0x80000F01); }
	virtual int is_tavo_bgp_initialize_inhibit() { return 0; }
	virtual int is_tavo_shp_initialize_inhibit() { return 0; }
	virtual int set_value_tavo_ipr(char, unsigned) { return ZELOERR_CODE_(0x80000F01); }
	virtual int get_propattr_tavo_avn(int &, const array_long *&) { return 0; }
	virtual int get_propvalue_tavo_avn(int &) { return 0; }
	virtual int set_propvalue_tavo_avn(int) { return ZELOERR_CODE_(0x80000F01); }
	virtual int get_propattr_tavo_rcn(int &, const array_long *&) { return 0; }
	virtual int get_propvalue_tavo_rcn(int &) { return 0; }
	virtual int set_propvalue_tavo_rcn(int) { return ZELOERR_CODE_(0x80000F01); }
	virtual int get_propattr_tavo_pec(int &, const array_long *&) { return 0; }
	virtual int get_propvalue_tavo_pec(int &) { return 0; }
	virtual int set_propvalue_tavo_pec(int) { return ZELOERR_CODE_(0x80000F01); }
	int update_properties_alu_luvari(int values, int attributes);
	int update_properties_alu_emulate(int values, int attributes);
	int get_highcontrast_param(int &size, double *&weights, int &level, int &factor) override;
	int is_enable_bufproctype(int type) override;
	int getvalue_capability_support_bufproctype() override;
	int on_set_propertyvalue(zelo_property *prop, int id, double value) override;
	int get_imageprocess_type(int &type, int flag) override;
	int is_enable_recording_alignment() override;

	/* Recording hooks: frame sources and markers a session asks for, the
	 * recorded bytes per image, buffered recording and the per-frame
	 * metadata (viewgrab_record). */
	int get_recording_src(int index, void *&src, int fromdevice) override;
	int get_recording_src(int index, void *&src, uint32_t &marker, int fromdevice) override;
	int get_recording_src(int index, void *&src, int &bytes, uint32_t &marker, int fromdevice) override;
	int get_recording_marker(int index, uint32_t &marker) override;
	int get_recording_srcmarker(int index, uint32_t &marker, int fromdevice) override;
	int get_numberof_recprop_for_session() override;
	int get_recproplist_for_session(int32_t *list, int count) override;
	int get_recimage_datasize(void *image) override;
	int bufrecord() override;
	int on_prepare_bufrecord() override;
	int on_record_bufimage(int frame) override;
	int do_rec_bufframe(int index) override;
	/* Keeps the delivered frame's marker beside the updated index. */
	int set_updated_frameindex(viewbase *view, int index, void *target) override;
	virtual int update_properties_recordinfo(int values, int attributes);
	virtual int send_record_datainfo(int frame, int index);
	virtual int send_record_skipimage(int frame);
	virtual int send_bufrecord_datainfo(int frame);
	/* Bytes an extracted image is padded to in a recording (0 none). */
	virtual int get_extraction_alignment() { return 0; }
	/* Capture start: the margin starts afresh and the session is told. */
	void prepare_recording_capture();
	/* A delivered frame goes to a recording session, or is reported to it
	 * as skipped. */
	void record_delivered_frame(int frameindex, int skipped);
	/* Frames the last on_prepare_bufrecord found to write. */
	int get_bufrecord_count() const { return m_bufrecord_count; }

protected:
	/* The device frame (when it holds the frames) or the view's own frame
	 * of a running frame index; null when there is none. */
	void *locate_recording_frame(int index, int fromdevice);
	/* Markers of delivered frames, per device frame and per buffer frame. */
	std::mutex m_recmarker_lock;
	std::vector<uint32_t> m_recmarker_device;
	std::vector<uint32_t> m_recmarker_buffer;
	int32_t m_bufrecord_count = 0;
	/* Entries of m_frame_pointers (the application's frames). */
	int32_t m_frame_pointercount = 0;

public:

protected:
	int32_t m_outputdatamode = 0; /* 0 none, 3 mirror and flip, 4 also rotation */
	int32_t m_sensor_width = 0, m_sensor_height = 0;
	int32_t m_geometry_changed = 0;
	uint8_t m_alu_flags = 0;
	int32_t m_paramidcapacity = 0;
	int build_properties_alu(int values, int attributes, int emulate);

private:
	viewgrab(const viewgrab &) = delete;
	viewgrab &operator=(const viewgrab &) = delete;

	int close_grabbers(int code);
	void end_of_cycle(int result);

	/* Frame bundles, multi-lock hand-over, per-frame records and camera
	 * footers read in place (viewgrab_bundle). */
public:
	/* FRAMEBUNDLE NUMBER when readable and positive, else 1 (the latched
	 * count while a capture runs). */
	int get_framebundle_number();
	/* The same read from the property. */
	int framebundle_number_setting();
	/* Frames one capture buffer holds: the bundle count in frame-bundle
	 * mode, else the stamp sets per frame (at least 1). */
	int get_framesperbuffer();
	/* Bytes of one frame as the device stores it (before its footer). */
	int get_packed_framebytes();
	/* Distance of two emulated bundle frames inside one device frame. */
	int get_bundle_framestep();
	/* Bundle frames are emulated: one capture buffer per bundle frame. */
	int is_bundle_emulated();
	/* The parent multi-view hands targets out per view (multi-lock). */
	int is_multilock_target();
	/* Where a capture buffer's copy goes inside the device frame `target`;
	 * null when it would not fit the device frame. */
	char *get_copy_destination(char *target, int top, int bufferindex);
	void *acquire_transfertarget(int frameindex, int multilock);
	int giveback_transfertarget(void *target, int multilock);
	/* Stamps of one grabber metadata entry into the rings. */
	void do_copy_grabmeta_entry(int entryindex);
	int do_confirm_grabmeta(int bufferindex);
	int prepare_replace_marker(framebuffer *fb) override;
	int is_prepared_replace_marker() override;
	int is_necessary_to_reload_devicebuffer() override;
	/* Stops a running reload of postponed frames (0x90000005). */
	void abort_reload_devicebuffer() { m_reload_abort = 1; }
	/* The host clock stamps a filled buffer (every frame of a bundle). */
	void stamp_filled_buffer();
	/* A family that stamps at a frame-valid hook (its stamp timing) takes
	 * the host time here; the frame's filled buffer then gets that time
	 * instead of its own arrival's. A time never claimed (a lost frame)
	 * is replaced by the next hook's. */
	void hold_framevalid_stamp();
	/* Buffer ready in frame-event scheme 13: the records and the code. */
	void on_bufferready_scheme13(int index);
	int support_footer_in_padding_data(int frameindex, int bufferindex);
	/* Bits and packing of the stream for the IIDC footer index. */
	static int footer_packed_of(uint32_t word);
	/* Footer of a frame written in place: offset and the ZELO footer(s). */
	void store_inplace_zelofooter(int frameindex, int bufferindex, int &skipped);
	/* Attach steps that only configure: LUT, image format, data-reduction
	 * record; split of the application's frames into bundle frames. */
	void setup_imageprocess_on_attach(const streamtype &st, const GRABAREA &main_area);
	int send_datareduction_zelometa();
	void **make_bundle_framelist(void **frames, int count, int n);
	int alloc_onecamera_multiview(GRABAREAUNIT &unit, GRABAREA &main_area, const GRABAREA &copy_area,
				      const streamtype &st, int framecount);

protected:
	int32_t m_frame_records_on = 0; /* keep per-frame records in scheme 13 */
	int32_t m_footer_in_padding = 0; /* camera footer in a local primary buffer */
	int32_t m_footer_type = 0; /* 1 camera footer LE, 2 BE, other: IIDC index */
	std::atomic<int32_t> m_reload_abort{ 0 }; /* set from another thread */
	/* Lost frames the grabber reported (its capture thread counts them). */
	std::atomic<int32_t> m_lostframes{ 0 };
	/* Grabber frames the copy path took without delivering them in this
	 * capture (the family swallowed them): a delivered frame's grabber
	 * frame, and so its stamps, lies this many past its device number. */
	std::atomic<int32_t> m_swallowed{ 0 };
	/* The running capture's frame bytes and frame-bundle count (0: none
	 * latched); the frame and copy threads read them instead of the
	 * properties a refresh rewrites. */
	std::atomic<int32_t> m_capture_framebytes{ 0 };
	std::atomic<int32_t> m_capture_bundlenumber{ 0 };
	/* 1 when the running capture's frame footers carry the image
	 * attributes in their last part instead of the camera stamps. */
	std::atomic<int32_t> m_capture_footerattributes{ 0 };

	/* Frame access: copies in pieces, the old interface's whole-frame data
	 * and bitmap conversions, frames with the maker's header, and the
	 * bytes in front of the image of a raw frame (viewgrab_lockdata). */
public:
	using viewbase::copy_lockdata;
	using viewbase::copy_bitmap;
	int copy_lockdata(void *dst, void *src, int frameindex) override;
	int copy_lockdata(void *dst, void *src, void *replaced, int replaced_offset, int replaced_bytes,
			  int frameindex) override;
	int copy_lockdata(void *dst, void *src, void *replaced, const MARKERINFO *markers, int markercount,
			  int frameindex) override;
	int copy_lockdata_proc(void *dst, void *src, int frameindex, int option) override;
	int copy_lockdata_encodeddata(void *dst, void *src) override;
	int copy_lockdata_multiview_single(void *dst, void *src, int option) override;
	int get_topdummy_datasize(int &bytes) override;
	int copy_bitmap(unsigned char *dst, int dst_rowbytes, int dst_bytes, const void *src, void *replaced,
			int replaced_offset, int replaced_bytes) override;
	/* The pieces a copy of the record's rectangle is made of (one per
	 * view and bundle frame), or a failure code. */
	int plan_copypieces(const ZELOBUF_FRAME &rec, std::vector<VIEWGRAB_COPYPIECE> &pieces);
	/* Which neighbours of a piece the source has (VIEWGRAB_EDGE_*). */
	static int copypiece_edgeflags(int left, int top, int width, int height, int srcwidth, int srcheight);

protected:
	/* Copies in pieces, putting back the first data of every entry of
	 * `replaced` (restoring: a marker form, which fills no camera stamp). */
	int copy_by_pieces(void *source, const std::vector<VIEWGRAB_REPLACED> &replaced, int restoring,
			   ZELOBUF_FRAME &rec);
	int copy_lockdata_restoring(void *dst, void *src, const std::vector<VIEWGRAB_REPLACED> &replaced,
				    int frameindex);
	static std::vector<VIEWGRAB_REPLACED> replaced_list(void *replaced, const MARKERINFO *markers, int count);
	/* Top row of a region read out the other way (counted from the bottom
	 * of the `fullheight` rows, or of one bundle frame's share of them). */
	int lockdata_mirrored_top(int top, int height, int fullheight);
	int lockdata_device_rowbytes();
	int lockdata_bundlecount();
	int lockdata_bundle_framestep(int n);
	int lockdata_dst_rowbytes();
	int lockdata_view_offset(int view);
	/* 0x20000 (mirror the rows) when frame `frameindex` was read out the
	 * other way, else 0. */
	int lockdata_readoutdir_flag(long long frameindex);
	void lockdata_copyregion(int &left, int &top, int &width, int &height);
	/* Sets the processing's image format; answers samples per pixel. */
	int lockdata_samples(int processtype, int pixeltype);
	/* Options 0x10 and 0x20 of a frame record; strict: a view without
	 * high-contrast parameters refuses (0x80000F03). */
	int lockdata_set_processing(int option, int strict);
	int lockdata_copy(char *dst, int dst_rowbytes, const char *src, int src_rowbytes, int type, int height);
	/* n bundle frames of `height` rows, each side advancing by its step. */
	int lockdata_copybundle(char *dst, int dst_rowbytes, long long dststep, const char *src, int src_rowbytes,
				long long srcstep, int type, long long frameindex, int n, int height);
	int lockdata_copyframes(char *dst, const char *src, int frameindex, long long dststep_views);
	/* Bitmap of a 12-bit packed frame, through 16-bit rows. */
	int lockbits_packed(unsigned char *dst, int dst_rowbytes, char *src, int src_rowbytes, int type, int left,
			    int top, int width, int height);
};
