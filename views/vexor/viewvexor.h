/*
 * viewvexor: the view of the first-generation line-scan X-ray cameras
 * (VEXOR). A grabber-backed view whose camera is reached only through the
 * text commands of its command table VEXOR_COMMAND, sent over the grabber's
 * serial line.
 *
 * The class is split by concern:
 *   viewvexor.cpp           construction, factories, identification,
 *                           initialisation, report interpreters, capabilities
 *   viewvexor_exchange.cpp  the command exchange: send, submit, inquire and
 *                           the stacked commands sent before capture
 *   viewvexor_capture.cpp   open, capture life cycle, frame hooks, software
 *                           trigger and its recovery time
 *   viewvexor_dispatch.cpp  property dispatch to the property groups
 *   viewvexor_status.cpp    camera status, camera-side corrections and the
 *                           status polling thread
 *   viewvexor_gm.cpp        the acquisition mode code of the GM command
 *
 * Threads: the application's thread runs everything but the status thread's
 * poll (get_result_SR, set_camerastatus, process_correction_finish) and the
 * frame hooks of the grabber's and copy threads. Exactly one of the status
 * thread's finish and the application's abort ends a correction: both take
 * the correction flag with one atomic exchange. Serial exchanges are
 * serialised by the grabber's send/receive lock, one exchange at a time.
 */
#pragma once

#include <stdint.h>

#include <atomic>
#include <mutex>

#include "VEXORCMD.h"
#include "pollthreads.h"
#include "viewgrab.h"
#include "viewstringinfo.h"

class qRegistry;
class qThreadGetStatus;
class syncTimer;
class framebuffer;
struct CAMERA_REGPARAM;

/* Milliseconds and sleeps of the view's waits (readiness, polls, retry
 * pauses, trigger recovery). Tests hand in their own clock; a sleep of the
 * status thread must end there when the thread is being stopped, as the
 * library's sleep does. */
class vexorclock
{
public:
	virtual ~vexorclock() {}
	/* Milliseconds of the monotonic clock. */
	virtual uint64_t tick();
	virtual void sleep(int ms);
	/* The library's clock, the view's default. */
	static vexorclock &library();
};

/* The last result of an exchange step. */
struct VEXOR_VIEWERR
{
	int32_t code;
};

/* What an "SR" status code writes into the status properties (-1: the
 * property is left) and what it does to a running correction (1 ends it
 * as succeeded, 0 as failed, -1 lets it go on). */
struct VEXOR_SRROW
{
	int32_t code;
	int32_t inputtrigger;
	int32_t intensity;   // only while a correction runs
	int32_t calibration; // only while a correction runs
	int32_t ending;
};
enum { VEXOR_SR_END = -2 };
/* The codes the view reads, then the row of VEXOR_SR_END, which every
 * other code is given. */
extern const VEXOR_SRROW vexor_srtable[];

/* Camera identification (serial probing or the grabber's strings): 1 when a
 * gen-1 model was identified. */
int inquire_cameramodel_vexor(qRegistry &registry, grabbase3 *grabber, VIEWSTRINGINFO &info, const char *suffix,
			      int seven_bits);
/* The settings section "CAMERA\<model>\<version>" of an identified camera:
 * 1, or 0 (dst empty) when either text cannot name a section file. */
int vexor_camera_section(char *dst, int size, const char *model, const char *version);

/* The property API version new_viewvexor hands to the view's
 * initialisation, from the settings "enable.property2" and
 * "disable.property2". */
int vexor_requested_apiversion(qRegistry &registry);

/* Factories (discovery's rows VIEWFACTORY_VEXOR and VIEWFACTORY_QUERYVEXOR). */
viewbase *new_viewvexor(const char *regpath, grabbase3 *grabber);
viewbase *query_and_new_viewvexor(const char *regpath, const CAMERA_REGPARAM *settings, grabbase3 *grabber,
				  int seven_bits);

class viewvexor : public viewgrab
{
public:
	viewvexor();
	~viewvexor() override;

	/* Identification and initialisation (viewvexor.cpp). */
	void set_interfacetype(VEXOR_INTERFACETYPE type) { command.interface_type = type; }
	int initialize_vexor(const char *regpath, const VIEWSTRINGINFO &info, int apiversion, const char *suffix);
	int initial_inquire(int modelflags);
	int check_optiontype(const char *pattern) const;
	void interpret_XCB(const char *text, int flag);
	void interpret_XMR(const char *text);
	void interpret_XMR2(const char *text);
	void interpret_XNR(const char *text);
	void interpret_XTL(const char *text, int flag);
	void interpret_CameraName(const char *name);
	int get_PixelCount() const { return command.element_count * command.element_pixels; }
	static int make_modearray(array_long &list, int first, int last, int step);
	static void translate_attributes(zelo_property *prop, const xcommand *cmd);
	int update_capabilities() override;
	int setvalue_scanspeed(int speed) override;
	void set_clock(vexorclock *clock) { m_clock = clock ? clock : &vexorclock::library(); }

	/* Command exchange (viewvexor_exchange.cpp). */
	int sendrecv(int timeout, const char *text, char *reply, int size);
	int _submit_common(VEXOR_VIEWERR &err, xcommand *cmd, const char *text);
	int _submit_noparam(cmd_xnoparam *cmd);
	int _submit_long1(cmd_xlong1 *cmd, int v);
	int _submit_long2(cmd_xlong2 *cmd, int a, int b);
	int _submit_long3(cmd_xlong3 *cmd, int a, int b, int c);
	int _submit_long4(cmd_xlong4 *cmd, int a, int b, int c, int d);
	int _submit_real_1(cmd_xreal_1 *cmd, double x);
	int _submit_real_3(cmd_xreal_3 *cmd, double x);
	int _submit_longreal(cmd_xlongreal *cmd, int n, double x);
	int _submit_rangearray(cmd_xrangearray *cmd, int count, const int32_t *starts, const int32_t *ends);
	int _submit_CM(cmd_xCM *cmd, int mode, int value);
	int _submit_LS(cmd_xLS *cmd, int mode, double x);
	int _submit_ET(cmd_xET *cmd, int mode, double x);
	int _submit_SS(cmd_xSS *cmd, int mode, double x);
	int _submit_TP(cmd_xTP *cmd, int a, int b, int c, int d);
	int _submit_GM(cmd_xGM *cmd, int v);
	int inquire_vexorcmd(VEXOR_VIEWERR &err, xcommand *cmd);
	/* Field operations of the old interface's line-scan parameter block:
	 * each acts only when `bit` is in the request mask (else answers 1)
	 * and sets it in the done mask when the field was handled. */
	int getex(const cmd_xlong1 *cmd, int32_t &v, uint32_t request, uint32_t &done, uint32_t bit);
	int getex(const cmd_xlong2 *cmd, int32_t &a, int32_t &b, uint32_t request, uint32_t &done, uint32_t bit);
	int getex(const cmd_xlong3 *cmd, int32_t &a, int32_t &b, int32_t &c, uint32_t request, uint32_t &done,
		  uint32_t bit);
	int getex(const cmd_xrangearray *cmd, int32_t &count, int32_t *starts, int32_t *ends, uint32_t request,
		  uint32_t &done, uint32_t bit);
	int getex_CM(const cmd_xCM *cmd, int32_t &mode, int32_t &value, uint32_t request, uint32_t &done, uint32_t bit);
	int getex_LS(const cmd_xLS *cmd, int32_t &mode, double &x, uint32_t request, uint32_t &done, uint32_t bit);
	int getex_SR(cmd_xSR *cmd, int32_t &status, uint32_t request, uint32_t &done, uint32_t bit);
	/* The view's own fields (bits 0x10, 0x20, 0x40, 0x80000000); the
	 * caller asks only for requested bits. */
	int getex(int32_t &value, uint32_t &done, uint32_t bit);
	int setex(cmd_xnoparam *cmd, uint32_t request, uint32_t &done, uint32_t bit);
	int setex(cmd_xlong1 *cmd, int v, uint32_t request, uint32_t &done, uint32_t bit);
	int setex(cmd_xlong2 *cmd, int a, int b, uint32_t request, uint32_t &done, uint32_t bit);
	int setex(cmd_xlong3 *cmd, int a, int b, int c, uint32_t request, uint32_t &done, uint32_t bit);
	int setex(cmd_xrangearray *cmd, int count, const int32_t *starts, const int32_t *ends, uint32_t request,
		  uint32_t &done, uint32_t bit);
	int setex_CM(cmd_xCM *cmd, int mode, int value, uint32_t request, uint32_t &done, uint32_t bit);
	int setgetparam(_ZELO_HDR_PARAM *block, int bytes, int kind) override;
	int flush_stackedcmd();
	int flush_XTP_stack();
	int flush_defectcorrect_stack();
	int flush_XDF_stack();
	int flush_imagesize_stack();

	/* Capture life cycle (viewvexor_capture.cpp). */
	int open(callback_fromview *callback) override;
	int preparecapture(int mode, int framepercycle) override;
	int on_prepare_captureex(int &count) override;
	int captureex(int count) override;
	int on_start_capture(int frames) override;
	int on_stop_capture(int flag) override;
	int attachbuffer(void **frames, int count, int kind) override;
	int releasebuffer() override;
	int do_copy_frame(void *dst, int frameindex, int bufferindex, int cycle_last) override;
	int process_copied_frame(void *frame) override;
	int on_vvalidend(int index) override;
	void on_lostframe() override;
	int is_busy() override;
	/* A correction's end that the status thread is making (its SP, the
	 * results, the capture end) belongs to that correction: the status
	 * waits for it, bounded, and reads busy while it lasts, so that the
	 * next start, which reads the status first, comes after the whole
	 * end. */
	int getvalue_status(int &status, int quiet) override;
	int firetrigger(int type, int param) override;
	int wait_until_recover_trigger() override;
	double get_estimated_bufferfilled() override;
	int is_triggersource_internal() override;
	int is_triggersource_software() override;
	int is_oneframe_finish_camera() override;
	void on_firetrigger();
	int tickcount_for_recover_trigger();
	void update_trigger_available();
	int set_xtriggermode(int mode);

	/* Frame geometry and segment correction (viewvexor_geometry.cpp). */
	int get_cameraoutput_type(streamtype &st, int frameindex) override;
	int setvalue_datatype(int datatype) override;
	int get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin) override;
	int get_subarray_areaunit_channel(int channel, GRABAREAUNIT &unit, int &hbin, int &vbin) override;
	int get_grabareaunit(GRABAREAUNIT &unit, int hbin, int vbin) override;
	int get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user) override;
	int reconfirm_support_streamtype(int) override { return 1; }
	int bufrecord() override { return ZELOERR_CODE_(0x80000F03); }
	int do_rec_bufframe(int) override { return ZELOERR_CODE_(0x80000F03); }
	/* The binning the camera runs: BG's values (horizontal doubled by OM
	 * 1 to 6), else 2 by OM alone; never below 1. */
	void get_current_binning(int &h, int &v) const;
	/* SENSOR MODE while it is readable, else the view's stored mode. */
	int sensormode();
	/* GM present with bit 0x8. */
	int is_areamode() const;
	/* The second MR, the 3-value GT or the 4-value BS: two energy channels. */
	int is_dualenergy() const;
	int get_device_vsize();
	int is_support_zigzagcorrect() const;
	int is_zigzagcorrect_necessary();
	/* The segment table from PS, PL, PY and the position table. */
	void build_zigzag_tables();
	void build_zigzag_position(int width);
	int set_zigzaginfo_to_grab(int enable);
	/* 0 for the first frame after the capture start (dropped), else 1. */
	int process_zigzag_correct(void *frame);
	/* The kept buffer the next raw frame goes to, when the copy area
	 * fits it; null otherwise. */
	void *zigzag_rawtarget(int64_t rowbytes, int64_t rows);

	/* Exposure and pace control (viewvexor_exposure.cpp). Exposure
	 * command types: 1 ET, 2 SS, 3 LS. */
	int set_exposuretime(int type, int mode, double value);
	int set_propertyvalue_exposure(zelo_property *prop, double value);
	int get_exposuretime(double &value);
	int exposuretime_to_fb(double seconds, int &count);
	int update_ExposureValue(int flag);
	int update_ExposureCommandRange();
	/* The camera's trigger mode the trigger properties ask for. */
	int camera_triggermode_by_props();
	/* Sensor lines over vertical binning in TDI (integer quotient), else 1. */
	int get_tdi_factor();
	int on_query_propertyvalue_exposuretime(double &value, int option);
	/* The line rate (or line speed) query over the SS (LS) range. */
	int query_rate(double &value, int option, bool speed);
	int set_propertyvalue_pacecontrol(zelo_property *prop, double value);
	int is_exposuretime_effective() override;
	int update_properties_exposure(const VEXOR_COMMAND &cmd, int update, int init);
	int update_properties_pacecontrol(const VEXOR_COMMAND &cmd, int update, int init);
	int pace_entrycount();
	int get_DF_total_line();
	int get_IL_total_line(int &lines);
	/* 1, or the failure of the IL send. */
	int set_IL_value_by_prop();
	void make_DF_param(double seconds, int &ticks);
	void calc_pacecontrol_exposure(double &seconds);
	int get_PaceContorlBufferSize();

	/* Readout area and regions (viewvexor_readoutarea.cpp). */
	int set_propertyvalue_readoutarea(zelo_property *prop, double value);
	int set_binning_tail();
	int set_subarray_horz(int hpos, int hsize);
	int set_subarray_vert(int, int) { return 1; }
	int change_pixelpos_to_correctedpos(int pixelpos, int count, int &pos, int &size);
	int change_correctedpos_to_pixelpos(int pos, int size, int &pixelpos, int &count);
	void keep_calibregion(int index, int pos, int count, int corrected);
	void keep_maskregion(int index, int pos, int count, int corrected);
	int get_keep_calibregion(int index, int &pos, int &count, int corrected);
	int get_keep_maskregion(int index, int &pos, int &count, int corrected);
	/* The two energy channels of a sub-array (h, n): (h1, n1), (h2, n2). */
	void split_dualenergy(int hpos, int hsize, int &h1, int &n1, int &h2, int &n2) const;
	/* Channel `channel` (from 1) of a property kept per energy channel,
	 * null while it has no channel copies. */
	zelo_property *channel_property(int id, int channel);
	/* Makes `id` a property of `channels` channels with read-only copies
	 * per channel (the copies made when `remake` or when there are none). */
	void separate_channels(int id, int channels, bool remake);
	void store_channel(int id, int channel, double value);
	int set_correct_region();
	void update_properties_readoutarea(const VEXOR_COMMAND &cmd, int values, int attributes);
	/* The binning factors offered: 1, and on a line-rate camera those of
	 * the CAI binning word unless the output is aligned. */
	void binning_factors(array_long &list, int aligned) const;
	/* Image information (viewvexor_imageinfo.cpp): the full-update flag
	 * in force, 0 without a grab area. */
	int update_properties_imageinformation(const VEXOR_COMMAND &cmd, int values, int attributes);
	int get_pixelSize(double &size) const;
	void infoproperty(int id, int attribute, double min, double max, double step);

	/* Processing and contrast (viewvexor_alu.cpp); channel 0 writes both
	 * channels of a two-channel property. */
	int update_properties_alu(const VEXOR_COMMAND &cmd, int values, int attributes);
	using viewgrab::set_propertyvalue_alu;
	int set_propertyvalue_alu(zelo_property *prop, int channel, double value);
	int set_propertyvalue_contrastenhance(zelo_property *prop, int channel, double value);
	void mark_defect_pending();
	int update_properties_contrastenhance(const VEXOR_COMMAND &cmd, int values, int attributes);

	/* System group and parameter block (viewvexor_system.cpp). */
	int update_properties_system(const VEXOR_COMMAND &cmd, int update, int init);
	int set_propertyvalue_system(zelo_property *prop, double value);
	int inquire_propertyvalue_system(zelo_property *prop) override;
	/* Polarity and pattern code of a TEST PATTERN KIND value; 0 for others. */
	static int break_testpatternkind(int kind, int &polarity, int &pattern);
	/* The detector pixel in micrometres (0 for an unknown index). */
	int get_pixelsize_um() const;
	void getparam_Vexor(_ZELO_HDR_PARAM *block, int size);
	void setparam_Vexor(_ZELO_HDR_PARAM *block, int size);

	/* Sensor mode, trigger and synchronous timing (viewvexor_trigger.cpp). */
	int set_propertyvalue_sensormode(zelo_property *prop, double value);
	int set_propertyvalue_trigger(zelo_property *prop, double value);
	int set_propertyvalue_synchronoustiming(zelo_property *prop, double value);
	int get_triggernumber_forfirstimage(int &count) override;
	int get_triggernumber_fornextimage(int &count) override;
	int update_properties_sensormode(const VEXOR_COMMAND &cmd, int update, int init);
	int update_properties_trigger(const VEXOR_COMMAND &cmd, int update, int init);
	/* The trigger properties offered and set from the derived state of GM
	 * (or of the camera trigger mode). */
	int update_properties_triggersource(const VEXOR_COMMAND &cmd, int update, int init);
	int update_properties_synchronoustiming(const VEXOR_COMMAND &cmd, int update, int init);
	/* Line rate and speed, frame interval and rate from the commands. */
	int update_synchronoustiming_values();

	/* Marks groups pending in the value mask only. */
	void mark_valueupdate(uint32_t bits) { m_groupupdate[0] |= bits; }

	/* Property dispatch (viewvexor_dispatch.cpp). */
	int on_update_properties() override;
	int needs_property_update() override { return 1; }
	int on_set_propertyvalue(zelo_property *prop, int id, double value) override;
	int on_query_propertyvalue(zelo_property *prop, double &value, int option) override;
	int on_inquire_propertyvalue(zelo_property *prop, int id) override;
	int setup_default_propertyvalues() override;

	/* Camera status and corrections (viewvexor_status.cpp). */
	int get_result_SR(int force);
	void set_camerastatus(int code);
	int inquire_propertyvalue_camerastatus(zelo_property *prop) override;
	int process_correction_start();
	void process_correction_finish(int succeeded);
	void process_correction_abort();
	int update_properties_camerastatus(const VEXOR_COMMAND &cmd, int update, int init);
	int set_darkcorrect_flag(int valid);
	int initialize_camerastatus(int model);
	/* Whether a camera-side correction runs (the correction flag). */
	int is_correcting() const { return m_correcting.load() != 0; }
	/* The status thread's body (qThreadGetStatus::main). */
	void run_status_poll(qThreadGetStatus *thread);

	/* Acquisition mode code (viewvexor_gm.cpp). */
	int make_GM_param(int &code);
	void interpret_GM_value(int &source, int &mode, int &active);
	void interpret_GM_value(int &sensormode, int &pace, int &source, int &mode, int &active);
	void interpret_GM_value(int &sensormode, int &pace, int &source, int &mode, int &active, int &enable);

	/* The view's property of an id (array elements: base id + 16 x i). */
	zelo_property *vexor_property(int id);
	/* The value of a readable property, else the fallback. */
	double property_value(int id, double fallback);
	int is_property_readable(int id);
	/* Stores a value into a property as the camera reported it. */
	void store_property(int id, double value, int channel = 0);

	/* Members (names as the rest of the family uses them). */
	int32_t calibration_required;
	/* 1 after switching SUBTRACT or SHADING CORRECTION off started a
	 * camera-side correction. */
	int32_t correction_running;
	int32_t darkcorrect_flag;
	int32_t start_pending;
	char model_text[128];
	VEXOR_COMMAND command;
	/* The status threads (qThreadGetStatus), one per correction. */
	pollthreads status_threads;
	char port_suffix[16];
	int32_t sensor_kind;
	int32_t model_field3;
	int32_t output_bits;
	int32_t pace_linerate_max;
	int32_t pace_linerate_min;
	syncTimer *trigger_available;
	uint64_t last_fire_tick;
	int32_t trigger_recovery_ms;
	int32_t estimated_bufferfilled_ms;
	int32_t alu_pending;
	int32_t disable_zigzagcorrection;
	int32_t lineunit_divisor;
	int32_t exposure_command;
	framebuffer *zigzag_buffers;
	int32_t zigzag_framebytes, zigzag_height, zigzag_rowbytes;
	int32_t zigzag_width;
	int32_t zigzag_framecount;
	/* 1 while the raw frame the next correction takes was copied by the
	 * grabber straight into its kept buffer (not into the application's
	 * frame); the correction then builds the output in one pass. */
	int32_t zigzag_rawready;
	int32_t zigzag_count;
	struct segment
	{
		int32_t start, length, line_offset;
	} zigzag_segments[8];
	struct region
	{
		int32_t mask_start, mask_count, calib_start, calib_count;
	} keep_regions[4];
	int32_t *zigzag_position;
	int32_t zigzag_position_count;

protected:
	/* The grabber that carries the serial line. */
	grabbase3 *comm_grabber() const { return m_commgrabber != nullptr ? m_commgrabber : m_grabber; }
	/* Restores the user's tap gains in the camera after a failed or stopped
	 * tap gain calibration. */
	void restore_tapgains();
	/* The abort's work once the caller took the correction flag. */
	void end_correction_abort();
	/* Taps a correction loop may touch: the camera's count, bounded by the
	 * property slots and the GL table. */
	int tap_loop_count(const cmd_xGL *gl) const;
	/* Sends a command up to three times until one send succeeds. */
	void send_CP_retry();
	void keep_region(int index, int q, int n, int corrected, bool calib);
	/* A command is present (supported or ranged). */
	static int present(const xcommand *cmd) { return cmd != nullptr && cmd->is_present(); }

	std::atomic<int32_t> m_correcting;
	/* Held while the status properties are written: the status thread and
	 * the capture stop both write them. Never held across an exchange or
	 * a wait. */
	std::mutex m_statuslock;
	vexorclock *m_clock;
	VIEWSTRINGINFO m_info;
	char m_str_bus[32];
	char m_str_driver[32];
	char m_str_cameraid[80];
	char m_str_model[128];
	char m_str_version[64];
};
