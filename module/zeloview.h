/*
 * Device object of one camera: a zelobase over one view.
 *
 * It owns the view and everything needed to serve the application's calls
 * for that camera: the module's frame set and data set, the display bitmap,
 * per-thread scratch copies, the wait hub, the trigger emulation thread,
 * four mutexes, the status gate that status readers wait on while a stop
 * changes the state, and the API block that serialises capture start and
 * stop.
 *
 * Lock order (a thread holding one takes only those after it):
 *   device close mutex (zelobase; a close lets the calls inside leave
 *     first) -> capture mutex -> API block -> attach mutex
 *     -> frame-access mutex -> the view's property lock
 *     -> the view's session lock -> the recording session's locks
 *     (operation lock, then its store and marker locks and its writer's);
 *   the view's other locks (stamps, stamp targets, recording margin and
 *   markers), the grabber's send/receive lock of one serial exchange and
 *   the wait objects' lock are taken for moments under any of these. The
 *   trigger mutex is only tried, under the property lock. A capture start
 *   sets m_starting under the capture mutex and runs under the API block
 *   only, and the buffer changes (allocate, attach, free, release) refuse
 *   while it is set; the stops the view asks for only try the capture
 *   mutex.
 *   The status gate is an event that status reads wait for, also those
 *   made under the capture mutex (the buffer changes, the start's check)
 *   and under the attach and frame-access mutexes (a release). A stop
 *   shuts it for its run, under the capture mutex and the API block, and
 *   opens it at its end; the view's frame path shuts it with the capture
 *   mutex taken for that moment, before it asks for its own stop.
 *   The view's frame path (framepath.h), which every report of the grabber
 *   is inside while it runs (a grabber's stop need not wait for the report
 *   its event thread is making), is shut by the buffer changes (allocate,
 *   attach, free, release) with the capture mutex alone held, before any
 *   other lock: they wait there for the reports under way, and those wait
 *   for no lock the change holds (their status change gives up while the
 *   path is shut, their stops only try the capture mutex, the locks they
 *   take for moments are never held by a thread that waits for the capture
 *   mutex); the reports that come until the change ends are not taken, but
 *   for those of the camera's connection.
 *   The view's property lock comes after every lock of the device: the
 *   application's property calls hold it alone from the device's dispatch
 *   on (a cached read only passes its reader gate), and so does every
 *   property update, also one a capture start makes under the capture
 *   mutex; its holder reaches the capture mutex only through those tries.
 *   The TAVO view's delay thread finishes a camera-side calibration under
 *   it too (its commands and its refresh, as a property call's), taken
 *   with no other lock held, and sends the frame event that follows after
 *   letting it go.
 *   The view's session lock is held while the view hands a frame to a
 *   recording and while it lets a session go; a recording that closes
 *   lets its own locks go before it tells the device (which takes the
 *   property lock, then the session lock). A recording's session start
 *   and resume read the view's properties: they take the property lock
 *   before the recording's operation lock, as a capture start holds it
 *   when it refreshes the session; a session start closes a session that
 *   still records before that, under the operation lock alone, so that
 *   its wait for the writer's thread is not made under the property lock.
 *   Waits: the device waits for the view's threads (the grabber's, the copy
 *   threads) and for its trigger emulation thread (which fires under the
 *   property lock) only after letting the property lock go, and the gen-2
 *   line-scan views' calibration polls (whose end of a run may stop the
 *   capture, taking the property lock) are only told to end under it and
 *   joined by the device's wait for the view. The starts of the gen-2 and
 *   gen-1 line-scan and IIDC2-USB views wait for no poll of the run before
 *   (one still running is set aside, told to end once past its run's end
 *   and joined later, and the new run gets a thread of its own:
 *   pollthreads). The status reads of the gen-1 line-scan and TAVO views
 *   (which every start makes first, also under the capture mutex, and
 *   their own property writes make under the property lock) wait, up to
 *   two seconds in short pauses, while a calibration poll of theirs is
 *   making the end of its run, so that the next run starts after that
 *   whole end; those polls take none of the locks held there (below).
 *   Besides those, two waits happen under the property lock: a stop that
 *   lets a recording session go waits for the session's writer thread to
 *   write out its queue (the writer reads frames through the attach
 *   mutex, the frame set and the view's recording margin and marker locks
 *   and reports to the session under its store and marker locks, none of
 *   which the stop holds), and the other
 *   views with a calibration thread wait for it in their hooks: the stops
 *   of the gen-1 line-scan, IIDC2-USB and GenICam views join the thread of
 *   the run they end, the starts of the TAVO and GenICam views join the
 *   thread of the run before, and TAVO's stop waits up to a second for the
 *   thread of a calibration it cancels to see the cancel. Those threads
 *   take none of the locks held there: their steps take the camera port's
 *   and the register map's locks, the grabber's send/receive lock, their
 *   view's own calibration or status lock (which the hooks let go before
 *   the join) and the wait objects' lock, and their end of a run reports
 *   the capture end as an event and leaves the property refresh to the
 *   next property call.
 */
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "zelobase.h"

class viewbase;
class framebuffer;
class bitmapbuffer;
class zelowait;
class qThreadInternalEmulation;
class callback_fromview_zeloview;
class zeloview_scratch;

/* Manual-reset event with a timed wait. */
class zeloview_event
{
public:
	explicit zeloview_event(bool set = false) : m_set(set), m_valid(true) {}
	void set();
	void reset();
	/* timeout_ms < 0 waits without end; true when set, false once closed. */
	bool wait(int timeout_ms);
	/* A closed event answers every wait at once with false; opening resets it. */
	void close();
	void open();

private:
	std::mutex m_mutex;
	std::condition_variable m_cond;
	bool m_set;
	bool m_valid;
};

class zeloview : public zelobase
{
public:
	/* Buffer states. */
	enum {
		BUFSTATE_NONE = 0,
		BUFSTATE_PRIMARY = 2,
		BUFSTATE_ATTACHED_COPY = 3,
		BUFSTATE_ATTACHED_PRIMARY = 4,
		BUFSTATE_ALLOC_COPY = 5,
		BUFSTATE_ALLOC_LOCALPRIMARY = 6,
		BUFSTATE_ALLOC_DIRECT_COPY = 7,
		BUFSTATE_ALLOC_DIRECT = 8,
	};

	explicit zeloview(viewbase *view);
	~zeloview() override;

	int32_t dispatch(ZELOMSG *msg) override;

protected:
	void wake_calls() override;
	propertylock *property_lock() override;
	int read_cached_propertyvalue(int id, double &value) override;
	void calls_resumed() override;

public:
	int on_open(const char *name, int by_application) override;
	int on_close(int mode, int by_application) override;
	int usermemory(int lock, void *first, void *last) override;
	int allocframe(int frames) override;
	int attachbuffer(void **frames, int bytes, int kind) override;
	int freeframe() override;
	int buf_release(int kind) override;
	int releasebuffer() override;
	int precapture(int mode) override;
	int capture() override;
	int _captureex(int frames) override;
	int captureex(int frames) override;
	int cap_start(int sequence) override;
	int cap_bufrecord() override;
	int idle() override;
	int wait(uint32_t *events, int timeout, void *cond) override;
	int firetrigger(int from_emulation, int param) override;
	int lockdata(void **pointer, int32_t *rowbytes, int index) override;
	int lockbits(char **pointer, int32_t *rowbytes, int index) override;
	int unlockdata() override;
	int unlockbits() override;
	int query_propertyvalue(int flag, int id, double &value, int option) override;
	int set_propertyvalue(int flag, int id, double value, int option) override;
	int get_propertyvalue(int flag, int id, double &value, int option) override;
	int setget_propertyvalue(int flag, int id, double &value, int option) override;
	int propertyattr(int flag, ZELOPROP_ATTR *attr, int bytes) override;
	int propertyvaluetext(int flag, void *rec, int bytes) override;
	int propertyname(int flag, void *rec, int bytes) override;
	int getnextpropertyid(int flag, int id, int32_t &next, int option) override;
	int queryparamcount(int32_t &count) override;
	int queryparamid(int32_t *ids, int count) override;
	int getvaluemap(int id, int32_t &kind, const void *&map, int32_t &count) override;
	int refreshbackfocusposini() override;
	int devsetdata(ZELODATA_HDR *hdr, int bytes) override;
	int devgetdata(ZELODATA_HDR *hdr, int bytes) override;
	bool is_opened(int strict) override;
	bool is_busy() override;
	int getvalue_status(int32_t &status, int option) override;
	int set_harmonious_parameters(void *params, int status) override;
	void set_xml(void *xml) override;
	void set_relation(zelobase *related) override;
	int getstring(int id, char *text, int bytes) override;
	int getvalue_capability_functions() override;
	int getvalue_capability_datatype() override;
	int getvalue_capability_bitstype() override;
	int getvalue_capability_event() override;
	int setvalue_bitstype(int type) override;
	int setvalue_datatype(int type) override;
	int getvalue_bitstype(int32_t &type) override;
	int getvalue_datatype(int32_t &type) override;
	int queryupdate(uint32_t &flags, int option) override;
	int setvalue_triggermode(int mode) override;
	int getvalue_triggermode(int32_t &mode) override;
	int getvalue_framecount(int32_t &frames) override;
	int getvalue_dataframebytes(int32_t &bytes) override;
	int setvalue_lutbitsinputrange(int top, int bottom) override;
	int setvalue_lutbitsoutputrange(uint8_t top, uint8_t bottom) override;
	int getvalue_transferinfo(int32_t &newest, int32_t &count) override;
	int getvalue_transferinfo(ZELOCAP_TRANSFERINFO *info) override;
	int getvalue_framereadouttime(double &seconds) override;
	int getvalue_scanspeed(int32_t &speed) override;
	int setvalue_scanspeed(int speed) override;
	int getvalue_scanspeedmax(int32_t &max) override;
	int get_subarrayinq(int hbin, int vbin, int &r1, int &r2, int &r3, int &r4, int &r5, int &r6) override;
	int get_gatingattr(void *attr) override;
	int set_gatingvalue(void *value) override;
	int get_gatingvalue(void *value) override;
	int set_ipaddr(void *addr) override;
	int get_ipaddr(void *addr) override;
	int devsetdata_region(void *rec, int bytes) override;
	int devsetdata_lut(void *rec, int bytes) override;
	int devsetdata_directcomm(void *rec, int bytes) override;
	int devsetdata_directio(void *rec, int bytes) override;
	int devgetdata_directio(void *rec, int bytes) override;
	int devgetdata_auxdata(void *rec, int bytes) override;
	int devgetdata_ipaddrv4(void *rec, int bytes) override;
	int devsetdata_ipaddrv4(void *rec, int bytes) override;
	int devgetdata_directgrab(void *rec, int bytes) override;
	int devsetdata_directgrab(void *rec, int bytes) override;
	int devgetdata_directcommode(void *rec, int bytes) override;
	int devsetdata_directcommode(void *rec, int bytes) override;
	int devgetdata_directgenicam(void *rec, int bytes) override;
	int devsetdata_directgenicam(void *rec, int bytes) override;
	int update_properties(int option) override;

	int setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode) override;
	int setvalue_binning(int binning) override;
	int dev_getcapability(ZELODEV_CAPABILITY &cap) override;
	int cap_record(void *hrec) override;
	int on_closed_zelorec() override;
	int buf_lockframe(ZELOBUF_FRAME &rec) override;
	int buf_copyframe(ZELOBUF_FRAME &rec) override;
	int buf_getmetadata(ZELO_METADATAHDR &hdr) override;
	int get_targetbuffer(int newest, int index, void **frame) override;
	int get_targetbuffer(int newest, int index, void **frame, uint32_t &bytes) override;
	int get_recording_src(int index, void **frame) override;
	int get_recording_src(int index, void **frame, uint32_t &marker) override;
	int get_recording_marker(int index, uint32_t &marker) override;
	viewbase *get_view() override;

	/* Status gate. */
	void make_zelostatus_unreadable();
	void set_readable_zelostatus(int readable);
	bool wait_readable_zelostatus();

	/* Stops capture; internal 1 for the view's own stop requests. */
	int do_idle(int internal);
	/* The stop itself, under the capture mutex. */
	int stop_capture(int internal);

	/* Events the view reports (callback code: event | argument << 16). */
	void on_callback_fromview(viewbase *view, int code);

	int get_replace_marker(int index, void **marker, void **saved);

	/* Recording source (the recording side asks while it writes frames). */
	int get_recording_src(int index, void **frame, int &bytes, uint32_t &marker);
	int get_recording_srcmarker(int index, uint32_t &marker);
	int get_allocframecount() const { return m_framecount; }
	bool check_needs_of_idle() const { return m_buffermode == 0 && m_framecount == 1; }

	/* Buffer state and frame counts, for the events and the tests. */
	int get_bufferstate() const { return m_bufferstate; }
	int get_allocatedframes() const { return m_allocatedframes; }
	bool is_attached() const { return m_bufferstate == BUFSTATE_ATTACHED_COPY || m_bufferstate == BUFSTATE_ATTACHED_PRIMARY; }
	bool is_allocated() const;
	/* The application's frame for a ring index, under the attach mutex; null when none. */
	void *get_attachedframe(int index);
	framebuffer *get_frameset() const { return m_frameset; }
	framebuffer *get_dataset() const { return m_dataset; }
	int get_dataframecount() const { return m_dataframecount; }
	zelowait *get_waithub() const { return m_waithub; }
	callback_fromview_zeloview *get_callback() const { return m_callback; }

private:
	bool is_oldinterface() const;
	int frames_from_device() const;
	/* The recording margin passes for frame `index` of the device's ring. */
	bool recording_frame_held(int newest, int index);
	void *recording_frame(int index);
	int harmonise_related();
	int bundle_count();
	int prepare_allocbuffer();
	void cleanup_allocbuffer();
	int reset_precapture(int mode);
	int prepare_temporary_buffer();
	int restore_original_buffer();
	void start_emulation();
	void stop_emulation(int mode = 0);
	void forget_frames();
	/* Releases the device's frames: the application's attached ones when
	 * `attached`, else the allocated ones (refused when the frames are of
	 * the other kind). */
	int release_frames(bool attached);
	void close_view(int mode);
	int refreshed(int r);
	void apiblock_enter();
	void apiblock_leave();
	int read_status_direct(int32_t &status);
	/*
	 * Holds the capture mutex for a scope; a thread that holds it already
	 * (a capture start re-making its buffers) passes without locking again.
	 */
	class capturehold
	{
	public:
		explicit capturehold(zeloview &device);
		~capturehold();
		capturehold(const capturehold &) = delete;
		capturehold &operator=(const capturehold &) = delete;

	private:
		zeloview &m_device;
		bool m_nested;
	};
	/*
	 * Holds the view's property lock alone for a scope: buffer and capture
	 * calls read the geometry, value lists and snapshots that a property
	 * write or refresh on another thread changes. Taken after every other
	 * lock of the device, and never held while the device waits for the
	 * view's threads (the grabber's, the copy threads, the gen-2 line-scan
	 * calibration poll); the waits that do happen under it are listed with
	 * the lock order at the top of this file.
	 */
	class modelhold
	{
	public:
		explicit modelhold(zeloview &device);
		~modelhold();
		modelhold(const modelhold &) = delete;
		modelhold &operator=(const modelhold &) = delete;

	private:
		zeloview &m_device;
	};
	/*
	 * Holds the view's frame path shut for a scope (framepath.h): waits
	 * for the grabber's reports under way to leave it, and turns away the
	 * frame reports that come meanwhile. Taken under the capture mutex
	 * alone (a report waits for no lock the holder has then: its status
	 * change gives up while the path is shut, its stop only tries).
	 */
	class framepathhold
	{
	public:
		explicit framepathhold(zeloview &device);
		~framepathhold();
		framepathhold(const framepathhold &) = delete;
		framepathhold &operator=(const framepathhold &) = delete;

	private:
		zeloview &m_device;
	};
	/* The internal stop's try: false when the capture mutex is busy, also by this thread. */
	bool try_capturelock();
	void capture_unlock();
	/* Under the capture mutex: the code that refuses a buffer change now (0 lets it go on). */
	int buffer_change_refused(bool refuse_ready);
	int frame_slot(int32_t &index, int &slot);
	int frame_common(int32_t &index, void *&frame, int &slot);
	void *scratch_pointer();
	int lock_prepare(ZELOBUF_FRAME &rec, int &view, int &proc, bool &encoded);
	void restore_markers(void *copy, int slot);
	int marker_copy(void *target, void *frame, int slot, int index);
	void debug_record(const void *frame, int rowbytes);

	zelowait *m_waithub;
	qThreadInternalEmulation *m_emulation;
	framebuffer *m_frameset;
	bitmapbuffer *m_bitmap;
	zeloview_scratch *m_scratch;
	framebuffer *m_dataset;
	std::mutex *m_attachmutex;
	std::mutex *m_triggermutex;
	std::mutex *m_capturemutex;
	/* The thread that holds the capture mutex. */
	std::atomic<std::thread::id> m_captureowner;
	/* A stop or a close holds the capture mutex, waits for the view's
	 * threads and keeps the status gate itself. */
	std::atomic<int> m_stopping;
	std::mutex *m_frameaccessmutex;
	zeloview_event *m_statusgate;
	viewbase *m_view;
	zelobase *m_related;
	/* Read by every call's open check, on any thread. */
	std::atomic<int> m_openedbyrelated;
	int m_captureprepared;
	int m_preparedmode;
	std::atomic<int> m_buffermode;
	std::atomic<int> m_framecount;
	std::atomic<int> m_allocatedframes;
	std::atomic<int> m_dataframecount;
	void **m_attachedframes;
	std::atomic<int> m_bufferstate;
	int m_copythreadcount;
	int m_temporarybuffer;
	void **m_savedframes;
	int m_savedstate;
	int m_savedframecount;
	callback_fromview_zeloview *m_callback;
	std::mutex m_apiblockmutex;
	zeloview_event m_apiblock;
	/* A capture start is past its status check: buffers stay as they are. */
	std::atomic<int> m_starting;
	void *m_lockedframe;
	int m_lockedslot;
};
