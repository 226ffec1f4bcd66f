// One channel of a Phoenix or FireBird board: the unit that owns a Phoenix
// handle. The channel table, how channels are found, opened and closed, the
// logged parameter access and the image geometry (myPHX_open.cpp); what the
// channel learns of its board at each open (myPHX_board.cpp); acquisition
// (myPHX_acquire.cpp); the serial line and the CoaXPress register port
// (myPHX_comm.cpp); triggers and control lines (myPHX_trigger.cpp). All
// state lives in the channel's record var_myPHX.
#pragma once

#include <stdint.h>

#include <atomic>

#include "RootUserBuff.h"
#include "myPHXcallback.h"
#include "phxapi.h"
#include "streamtype.h"
#include "syncMutex.h"
#include "zeloapi4.h"

class myPHX;
class timestamp;

// The image geometry a grabber gives its channel: 23 words.
struct imagegeometry
{
	int32_t areascan;		// 1 area scan, 0 line scan
	int32_t colorsource;		// 1 mono, 3 RGB
	int32_t activexoffset;
	int32_t activeyoffset;
	int32_t srcdepth;		// bits
	int32_t dstselector;		// 0..9
	int32_t htaps;			// 5 for an 8-tap deca mode
	int32_t vtaps;
	int32_t htaptype;		// 1 linear, 2 span, else offset
	int32_t vtaptype;		// non-zero linear, 0 offset
	int32_t htapdir;		// 1 converge, 2 right, else left
	int32_t vtapdir;		// 1 converge, 2 bottom, 3 diverge, else top
	int32_t activexlength;
	int32_t activeylength;
	int32_t roisrcxoffset;
	int32_t roisrcyoffset;
	int32_t roixlength;
	int32_t roiylength;
	int32_t roidstxoffset;
	int32_t roidstyoffset;
	int32_t dstrowbytes;
	int32_t dstrows;
	int32_t imagesperbuffer;
};
static_assert(sizeof(imagegeometry) == 92, "imagegeometry is 23 words");

// Row of the CoaXPress bootstrap register table.
struct CXPBOOTSTRAP
{
	int32_t row;
	uint32_t attribute;
	uint32_t address;
	const char *name;
	int32_t group;
	int32_t word;
	int32_t access;			// 1 read-only, 2 write-only, 3 read-write
	int32_t bytes;
	int32_t type;			// 1 integer, 2 text
};
extern const CXPBOOTSTRAP cxp_bootstrap[];

// Rows of cxp_bootstrap by number.
enum {
	CXPBS_STANDARD = 0,
	CXPBS_IIDC2ADDRESS = 7,
	CXPBS_DEVICEVENDORNAME = 8,
	CXPBS_DEVICEMODELNAME = 9,
	CXPBS_DEVICEMANUFACTUREINFO = 10,
	CXPBS_DEVICEVENDORVERSION = 11,
	CXPBS_DEVICESERIALNUMBER = 12,
	CXPBS_ACQUISITIONSTARTADDRESS = 17,
	CXPBS_ACQUISITIONSTOPADDRESS = 18,
	CXPBS_CONNECTIONRESET = 22,
	CXPBS_CONTROLPACKETSIZEMAX = 25,
	CXPBS_STREAMPACKETSIZEMAX = 26,
	CXPBS_CONNECTIONCONFIG = 27,
	CXPBS_CONNECTIONCONFIGDEFAULT = 28,
};

struct var_myPHX
{
	var_myPHX();
	~var_myPHX();
	var_myPHX(const var_myPHX &) = delete;
	var_myPHX &operator=(const var_myPHX &) = delete;

	var_myPHX *next;
	myPHX *owner;

	// Identity and open state.
	int32_t board_number;
	int32_t channel_position;
	int32_t board_variant;
	int32_t phx_board_number;
	int32_t is_slave;
	int32_t channel_id;
	uint32_t rev_hw, rev_sw, rev_fwlib;
	void *phx_handle;
	void *slave_handle;
	myPHX *slave;
	int32_t created;
	int64_t open_pending;
	int32_t acq_only;
	char identifier[16];
	char port_name[16];
	char *model_name;
	char device_properties[2048];
	syncMutex api_mutex;
	syncMutex buffer_mutex;
	syncMutex control_mutex;
	int32_t deferral_enabled;
	int32_t deferral_count;
	uint32_t deferral_ids[8];
	uint32_t pending_param;
	uint32_t pending_value;

	// Board facts.
	int32_t camera_link, trust_datavalid, phoenix_serial;
	int32_t channel_count, max_bitsperpixel;
	uint32_t max_input_pixelrate, max_output_datarate;
	int32_t input_type, allow_tap_variant, allow_2tap_8bit, lut_bypass_over3taps, dual_2stream;
	int32_t board_lanes, board_row;
	int32_t dst_hsize_unit, deca_hpos, timestamp_mode, timestamp_support, linetrigger_fixed, blocking_allowed;
	int32_t firmware_mismatch, cxp_link_used, cxp_master_link;
	uint32_t cxp_bitrate, cxp_linkmode;
	int32_t cxp_links, connection_status, cxp_mono12p, framebundle, cxp_order_notify, cxp_order_restart;
	int32_t global_buffer_lock, no_output_mirror, trigger_negonly;

	// Geometry kept from the last set_imagegeometry, and the switches it reads.
	int32_t areascan, horz_onetap, vert_onetap, colortype, decamode, msb_alignment, taps;
	int32_t images_per_buffer, first_line;
	uint32_t buffer_get_op;

	// Capture. The counters and state words are shared with the event thread.
	stImageBuff *user_buffers;
	int32_t buffer_count, buffer_bytes, frames_per_buffer;
	std::atomic<myPHXcallback *> callback;
	std::atomic<int32_t> capturing, busy_state, capture_suspended, stopped_to_recover, continuous;
	/* Set by a start (also the recovery's short run on a stop), read by the
	 * event thread when it gives a frame back. */
	std::atomic<int32_t> blocking_mode;
	/* The event thread writes these on every event: on a cache line of
	 * their own, so that a copy taking and giving back buffers on another
	 * thread does not fetch its buffer state from the event thread's core
	 * for every frame. */
	alignas(64) std::atomic<int32_t> framestart_count;
	std::atomic<int32_t> frameend_count, bufferready_count;
	std::atomic<int32_t> missingframe_check, missingframe_trouble;
	std::atomic<uint64_t> last_event_tick; // the module clock's tickcount64
	// The copy's side: the buffer it holds, under buffer_mutex.
	alignas(64) void *acquired_buffer;
	void *stream_buffer;
	/* Whether a stream buffer is held, readable without buffer_mutex: a
	 * frame given back while none is held (and not blocking) has nothing
	 * to release. Written with stream_buffer. */
	std::atomic<int32_t> stream_held;
	void *stream_address;
	uint64_t *stream_timestamps;
	int32_t timestamp_index;
	// The destination rows, which bound a buffer's line stamps, as last
	// read from the library: the count of parameter writes when it was
	// read (upper half) and the rows (lower half); any write since (one
	// may change the geometry) has it read again. The writes counted
	// start at 1, so 0 is no rows read yet.
	std::atomic<uint32_t> param_writes;
	std::atomic<uint64_t> dst_rows_read;
	int32_t ignore_frameevent, ignore_acqblocking, captflag_control, disable_capture_mutexlock, datarate_test;
	int32_t keep_userlock, userlock_disabled;
	RootUserBuff userlocks;
	int32_t lut_given, lut_on;
	uint16_t *lut_table;
	char cfg_dump_folder[260], img_dump_folder[260], firstlast_folder[260];
	int32_t cfg_dump_tick;
	uint8_t *first_frame_copy, *last_frame_copy;

	// Triggers.
	int32_t trigger_polarity, trigger_syncmode, trigger_suspended;
	double trigger_interval;
	int32_t trigger_interval_us;
	double trigger_period;
	int32_t trigger_period_us;
	int32_t interfacetrigger_on;
	int32_t dataclock_polarity;

	// CoaXPress bootstrap and register access.
	int32_t bootstrap_read;
	uint32_t iidc2_address, control_packet_max, stream_packet_max, connection_default;
	uint32_t acqstart_address, acqstop_address;
	char device_vendor[33], device_model[33], device_manufacture[49], device_version[33], device_serial[17];
	std::atomic<uint64_t> protect_start; // the module clock's tickcount64
	std::atomic<int32_t> protect_ms;
	int32_t ackto_sleep_ms;
};

class myPHX
{
public:
	myPHX();
	~myPHX();
	myPHX(const myPHX &) = delete;
	myPHX &operator=(const myPHX &) = delete;

	int32_t index;
	var_myPHX *var;
	timestamp *stamps;

	// Shared with the module object.
	static char szConfigFile[4096];
	static int bUseDefaultPhxErrorHandle;
	static int g_nUseAcqOnly;
	static int g_bInitialized;

	// Channel table (myPHX_open.cpp).
	static int preinitialize();
	static void all_create_and_open(int variant);
	static myPHX *get_handle(int index);
	static myPHX *find_phoenix(void *handle);
	// Closes every channel and forgets the records: an empty table.
	static void reset_table();
	static void enable_abortcontrol(const char *path);

	// Open and close.
	void setup(int board, int variant, int board_id, int position);
	int create_open(int variant, uint32_t &board_id, int position);
	int initialize_phoenix();
	void uninitialize_phoenix();
	int is_opened() const;
	void on_open();

	// Logged parameter access; 1 or 0.
	int phx_parameterset(uint32_t param, uint32_t value, uint32_t options);
	int phx_parameterget(uint32_t param, void *value);
	int phx_parameterget_text(uint32_t param, const char *&text);
	int phx_parameterset_ptr(uint32_t param, void *pointer, uint32_t options);
	int phx_buffer_parameterget(uint32_t param, void *value);

	// Geometry and stream types.
	int set_imagegeometry(const imagegeometry &g);
	int support_streamtype(const streamtype &st);
	int get_dst_hsize_unit();
	int get_dst_vsize_unit();
	int get_hpos_unit(const streamtype &st);
	int get_vpos_unit();

	// Names and facts.
	int get_driver_version(char *buffer, int size);
	void getportname(char *buffer, int size);
	void getregentry(char *buffer, int size);
	const char *get_identifier() const;
	const char *get_modelname() const;
	const char *get_fgdevice_properties() const;
	int get_iPhoenix() const;
	int get_phx_iChannel() const;
	myPHX *get_slave_myPHX() const;
	void set_slave_myPHX(myPHX *slave);
	int is_slave_channel() const;
	void set_slave_channel(int flag);
	int get_countofchannel() const;
	int has_2nd_channel() const;
	int get_max_bitsperpixel() const;
	uint32_t get_max_input_pixelrate() const;
	uint32_t get_max_output_datarate() const;
	int query_support_inputtype(int bits) const;
	int is_interface_cameralink() const;
	int is_interface_lvds() const;
	int is_interface_coax() const;
	int is_prefer_dst_y12() const;
	int is_support_dual_2stream() const;
	int is_triggerpolarity_negonly() const;
	int is_support_framebundle() const;
	int is_support_cxp_mono12p() const;
	int is_firmware_mismatch() const;
	int is_support_outputdata_orientation_mirror() const;
	int is_support_timestamp() const;
	int is_support_notify_coaxmissorder() const;
	int is_support_recover_coaxmissorder_by_restart() const;

	// Switches read by the geometry and the acquisition.
	int set_onetap(int horizontal, int vertical);
	int is_horz_onetap() const;
	int is_vert_onetap() const;
	int set_colortype(int flag);
	int set_decamode(int flag);
	int is_decamode() const;
	int use_bitdepth_alignment_msb(int flag);
	int trust_datavalid_signal(int flag);
	int set_luttable(uint16_t *table);
	int set_captflag_control(int value);
	int is_use_bypasslut() const;

	// Board facts (myPHX_board.cpp).
	int on_attached();
	int get_camera_connect_status(int &result);

	// Acquisition (myPHX_acquire.cpp).
	int set_userbuffer(void **addresses, int count, int bytes);
	int release_userbuffer();
	int get_userbuffer(void **addresses, int n);
	int get_allocated_framecount() const;
	int fill_userframe(int index, int bytes, int value);
	int lock_usermemory(void *address, uint64_t size);
	int unlock_usermemory(void *address, uint64_t size);
	int on_start_capture(myPHXcallback *callback, int frames);
	int on_abort_capture();
	int is_busy();
	int on_suspend_capture();
	int on_resume_capture();
	int on_stop_to_recover();
	int on_restart_to_recover();
	int abandon_frame();
	// Gives back the stream buffer a stamp read holds, and nothing else.
	int giveback_streambuffer();
	void *acquire_buffer_get();
	void *streamread_buffer_get();
	void acquire_buffer_release();
	// With a buffer taken (the buffer lock held by the caller).
	int acquire_timestamp_get(int line, ZELO_TIMESTAMP &stamp);
	// The same when no buffer is taken: under the buffer lock.
	int confirm_timestamp_get(int line, ZELO_TIMESTAMP &stamp);
	int check_missingframe_trouble();
	int get_missingframe_trouble() const;
	int is_required_delayed_idle() const;
	int get_first_line() const;
	void set_ignoreframeevent(int flag);
	int is_ignore_frameevent() const;
	void set_ignoreacqblocking(int flag);
	void set_disable_capture_mutexlock(int flag);
	void keep_userlock(int flag);
	void debug_userlock_disable();
	void enable_datarate_test(int flag);
	int get_datarate_test() const;
	void set_folder_for_debug_phxcfg(const char *folder);
	void set_folder_for_debug_phximg(const char *folder);
	void set_folder_for_debug_phximgfirstlastBuffCache(const char *folder);
	static void entry_eventcallback(void *handle, uint32_t events, void *context);
	void on_event_callback(uint32_t events);
	static int store_phximg(const char *path, int bytes, int value, void **buffers, int count);

	// Serial line and CoaXPress registers (myPHX_comm.cpp).
	int CommsTransmit(const char *text, int &count);
	int CommsReceive(char *buffer, int &count);
	void clear_commsreceive();
	int parameterget_commsincoming(int &count);
	int parameterset_commsspeed(int baud);
	int parameterset_commsdata(int bits);
	int parameterset_commsstop(int any);
	int parameterset_commsparity(int any);
	int parameterset_commsflow(int any);
	int32_t read_coaxreg_value(uint32_t address, uint32_t *words, uint32_t bytes, int timeout);
	int32_t read_coaxreg_string(uint32_t address, void *buffer, uint32_t bytes, int timeout);
	int32_t write_coaxreg_value(uint32_t address, const uint32_t *words, uint32_t bytes, int timeout);
	int32_t write_coaxreg_string(uint32_t address, const void *buffer, uint32_t bytes, int timeout);
	int read_cxpbootstrap();
	uint32_t get_cxpbootstrap_iidc2address() const;
	const char *get_cxpbootstrap_device_vendorname() const;
	const char *get_cxpbootstrap_device_modelname() const;
	const char *get_cxpbootstrap_device_serialnumber() const;
	const char *get_cxpbootstrap_device_version() const;
	int is_connectionconfig_mismatch_to_default();
	int reset_connectionconfig();
	int is_cxp_masterlink() const;
	int is_cxp_extensionlink() const;
	int is_happen_crcerror();
	void set_protectiontime_for_recovery(int ms);
	void wait_until_recover_reconfig();
	void set_ignore_cxp_acktimeout(int ms);

	// Triggers and control lines (myPHX_trigger.cpp).
	int interfacetrigger_disable();
	int interfacetrigger_enable();
	int interfacetrigger_oneshot();
	int interfacetrigger_repeat();
	int set_triggerpolarity(int p);
	int support_triggerpolarity(int p);
	int set_triggersyncmode(int m);
	int get_triggersyncmode() const;
	int set_triggerinterval(double seconds);
	double get_triggerinterval() const;
	int set_triggerperiod(double seconds);
	double get_triggerperiod() const;
	int on_suspend_trigger();
	int on_resume_trigger();
	int firetrigger(int line);
	int set_cameracontrolline(int line, uint32_t mode);
	uint32_t get_cameracontrolline(int line);
	int set_dataclock_polarity(int p);
	int set_fps_binning(int b);
	int set_fps_triggermode(int m);
	int set_fps_sensormode(int m);
	// The trigger writes of a capture start and of an abort.
	void trigger_on_start();
	void trigger_on_abort();
	void trigger_after_abort();

private:
	int phx_create_open(void *&handle, int variant, uint32_t &board_id, int acq_only, int position);
	int phx_open();
	void phx_close();
	int locked_write(uint32_t param, uint32_t value, uint32_t options);
	int write_and_retry(uint32_t param, uint32_t value, uint32_t options);
	int32_t control_access(bool write, uint32_t address, void *buffer, uint32_t &bytes, int timeout);
	int32_t chunked(bool write, uint32_t address, uint8_t *buffer, uint32_t bytes, int timeout);
	int read_bootstrap_value(int row, uint32_t &value);
	int read_bootstrap_text(int row, char *text, int room);
	void restart_after_error(int cxperror);
	void refresh_triggerinterval();
	uint32_t trigger_off_value() const;
	uint32_t trigger_driven_value() const;
	uint32_t cxp_trigger_mode() const;
	uint32_t flush_when_capturing() const;
	int attach_firebird_cxp(const char *properties, uint32_t version);
	int attach_firebird_cl(const char *properties, uint32_t version, int &next);
};

// The channel table: 32 channels, the number found and the boards found.
extern myPHX g_myPHX[32];
extern int g_n_myPHX;
extern int g_n_Phoenix;

// The Phoenix library's error handler given when the module's switch asks.
void myPHX_errhandler(const char *function, int32_t status, const char *text);
