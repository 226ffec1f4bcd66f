/*
 * The camera view of the flat-panel sensor (FPS) cameras.
 *
 * viewfps knows no model by itself: new_viewfps identifies the camera over
 * the serial line, looks it up in the model table and hands the view a model
 * number and three options; the model's setup then builds the sensor
 * information object, whose command set (FPS_COMMAND) and output records
 * drive everything the view does. Commands are CR-ended texts with one-line
 * answers; geometry and trigger timing go to the grabber's FPS operations;
 * frames come through viewgrab's callback and pass the view's frame gate.
 *
 * Sources by concern: viewfps.cpp (life, initialisation, open and close,
 * predicates), viewfps_exchange.cpp (one exchange, submits, queries, the
 * initial command sequence), viewfps_models.cpp (the model table and
 * new_viewfps), viewfps_setups.cpp (the per-model setups and default
 * values), viewfps_geometry.cpp (grab areas, FDH/FDV windows, stream type),
 * viewfps_capture.cpp (frame gate, software trigger, trigger timing, device
 * buffer), viewfps_groups.cpp (trigger, exposure, cooler, contrast and
 * system groups, the group protocol), viewfps_readout.cpp (sensor mode,
 * binning, subarray, image information).
 *
 * Threads: the frame-valid handlers and process_copied_frame run on the
 * grabber's callback and copy threads, captureex and firetrigger on the
 * application's; what they share (gate counters, the pending trigger, the
 * ticks) is atomic, and the events carry the hand-over to firetrigger.
 */
#pragma once

#include <stdint.h>

#include <atomic>

#include "viewgrab.h"

class fpssensorinfo;
class fpscommand;
class fcmd_long;
class fcmd_char;
class fcmd_FDHV;
class fcmd_real;
class syncEvent;
class syncTimer;
class syncMutex;
struct CAMERA_REGPARAM;
struct VIEWFACTORY_ARGS;

/* The creator's identification record. */
struct VIEWSTRINGINFO {
	char model[128];
	char version[64];
	int32_t modelnumber;
};

/* The options of a model table row, as the view takes them. */
struct FPSOPTPARAM {
	int32_t interface_bits;	   /* grabber kinds the model runs on */
	int32_t sensor_option;	   /* model variant option of some setups */
	int32_t sensormode_option; /* sensor-mode option (the setups take its low two bits) */
};

/* The frame gate's record. The callback and copy threads count, the
 * application's thread arms: every field is atomic. */
struct CTRLIMG {
	explicit CTRLIMG(int vvalidend);
	~CTRLIMG() {}
	void reset_param();
	int wait_capturestart() const;
	void on_ignore_vvalidbegin();
	int on_ignore_vvalidend();

	std::atomic<int32_t> use_vvalidend;
	std::atomic<int32_t> active;
	std::atomic<int32_t> count_vvalidbegin;
	std::atomic<int32_t> count_vvalidend;
};

/* Property group bits of the FPS view. */
enum : uint32_t {
	FPSGROUP_SENSORMODE = 0x1,
	FPSGROUP_TRIGGER = 0x2,
	FPSGROUP_EXPOSURE = 0x4,
	FPSGROUP_SENSORCOOLER = 0x80,
	FPSGROUP_CONTRASTENHANCE = 0x100,
	FPSGROUP_READOUTAREA = 0x400,
	FPSGROUP_ALU = 0x1000,
	FPSGROUP_IMAGEINFORMATION = 0x20000,
	FPSGROUP_SYSTEM = 0x40000,
	FPSGROUP_CAMERASTATUS = 0x100000,
};

/* Waits and clock of the view, replaceable by tests: the monotonic clock (ms),
 * the sleep, and the factor every exchange time-out and pause is scaled by. */
struct viewfps_clock {
	uint64_t (*tick)();
	void (*sleep)(int ms);
	double scale;
};

class viewfps : public viewgrab
{
public:
	explicit viewfps(grabbase3 *grabber);
	~viewfps() override;

	/* The eight operations after viewgrab's slots, in this order. */
	virtual int set_propertyvalue_sensormode(zelo_property *prop, double value);
	virtual int set_propertyvalue_trigger(zelo_property *prop, double value);
	virtual int set_propertyvalue_exposure(zelo_property *prop, double value);
	virtual int set_propertyvalue_contrastenhance(zelo_property *prop, int channel, double value);
	virtual int set_propertyvalue_readoutarea(zelo_property *prop, double value);
	virtual int set_propertyvalue_system(zelo_property *prop, double value);
	virtual int inquire_propertyvalue_sensorcooler(zelo_property *prop);
	virtual int sendrecv(int timeout_ms, const char *text, char *reply, int replysize);

	/* Initialisation; 1 when the view is usable, 0 when the creator must delete it. */
	int initialize_fps(const CAMERA_REGPARAM &regparam, const VIEWSTRINGINFO &strings, const FPSOPTPARAM &options);
	void initialize_sensorinfo_default();

	/* Command exchange. */
	int _submit_common(VIEWERR &err, fpscommand *cmd, const char *text);
	int _submit_long(fcmd_long *cmd, int value);
	int _submit_char(fcmd_char *cmd, int letter);
	int _submit_fdhv(fcmd_FDHV *cmd, int a, int b, int c, int d);
	int inquire_fpscmd(VIEWERR &err, fpscommand *cmd);
	int translate_support_values(zelo_property *prop, const fcmd_long *cmd);
	int send_all_fpscmd_at_initialize();
	int setup_fpscmd_default(VIEWERR &err, fpscommand *cmd);

	/* Open, close, life. */
	int open(callback_fromview *device) override;
	int close(int mode) override;
	int check_camera_requestversion() override;

	/* Property groups. */
	int on_set_propertyvalue(zelo_property *prop, int channel, double value) override;
	int on_inquire_propertyvalue(zelo_property *prop, int channel) override;
	int on_update_properties() override;
	int needs_property_update() override { return 1; }
	int update_capabilities() override;
	int update_properties_sensormode(int value_changed, int attribute_changed);
	int update_properties_trigger(int value_changed, int attribute_changed);
	int update_properties_exposure(int value_changed, int attribute_changed);
	int update_properties_sensorcooler(int value_changed, int attribute_changed);
	int update_properties_contrastenhance(int value_changed, int attribute_changed);
	int update_properties_readoutarea(int value_changed, int attribute_changed);
	int update_properties_alu(int value_changed, int attribute_changed);
	int update_properties_imageinformation(int value_changed, int attribute_changed);
	int update_properties_system(int value_changed, int attribute_changed);
	int inquire_propertyvalue_system(zelo_property *prop) override;
	int reset_subarray_parameter();

	/* Exposure. */
	double get_exposurestep() const;
	double get_exposuremax();
	int get_exposurerange(double &min, double &max, double &step);

	/* Predicates and small answers. */
	int is_camera_freerun() override { return 1; }
	int is_extra_primary_buffer() override { return extra_primary_buffer; }
	int is_extra_primary_buffer_with_totalbytes() override;
	int is_using_devicebuffer();
	int is_necessary_attach_to_framebuffer() override;
	int set_used_devicebuffercount(int n) override;
	int setvalue_datatype(int type) override;
	int setvalue_scanspeed(int speed) override;
	int setvalue_triggermode(int mode) override;
	int getvalue_triggermode(int &mode) override;
	int get_stamptype() override;
	int get_timestamp_type(int &type) override;
	int get_timestamp_timing(int &timing) override;

	/* Geometry. */
	int get_grabareaunit(GRABAREAUNIT &unit, int hb, int vb) override;
	int get_subarray_areaunit(GRABAREAUNIT &unit, int &hb, int &vb) override;
	int get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user) override;
	int get_FDH_parameters(int offset, int width, int &a, int &b, int &c, int &d);
	int get_FDV_parameters(int offset, int height, int &a, int &b, int &c, int &d);
	int get_cameraoutput_type(streamtype &st, int frameindex) override;
	streamtype get_cameraoutput_type();
	double get_framereadouttime();

	/* Capture, gate and software trigger. */
	int on_prepare_captureex(int &count) override;
	int captureex(int count) override;
	int on_start_capture(int frames) override;
	int on_stop_capture(int mode) override;
	int on_vvalidbegin(int flags) override;
	int on_vvalidend(int index) override;
	int process_copied_frame(void *frame) override;
	int firetrigger(int type, int param) override;
	int tickcount_for_recover_trigger() const;
	int wait_until_recover_trigger() override;
	double get_estimated_bufferfilled() override { return firetrigger_wait_ms.load() / 1000.0; }
	int refresh_triggertiming(int busy);
	int get_transfered_framecount(int &count, int &pending);
	/* Takes the host stamp of the next filled buffer when the stamp timing
	 * is this edge's (8 frame-valid begin, 1 its end). */
	void hold_edge_stamp(unsigned timing);
	/* A frame-valid edge's host stamp waits for its buffer. */
	int is_edge_stamp_held() const { return m_framevalid_stamp.load() != 0 ? 1 : 0; }
	int is_busy() override;
	int process_before_captureend() override;
	int cancel_captureend_process() override;

	/* Defaults. */
	int setup_default_propertyvalues() override;

	/* The model setups; each builds sensorinfo. */
	void setup_K62293D();
	void setup_K7093SK_06();
	void setup_K8426CA_09();
	void setup_K4317CA_02();
	void setup_K4317SK_25();
	void setup_K2145CA_02();
	void setup_K72585D();
	void setup_K72585D_40(int o);
	void setup_K72585D_42A();
	void setup_K72585D_42B();
	void setup_K72585D_42C();
	void setup_K22374D();
	void setup_K22374D_42(int memory);
	void setup_K22374D_70(int model, int memory);
	void setup_K77486D();
	void setup_K77486D_42(int memory);
	void setup_K77486D_71(int model, int memory);
	void setup_K22374D_71(int model, int memory);
	void setup_K74773D_56(int memory);
	void setup_K74773D_57(int memory);
	void setup_K43929D_57(int memory);
	void setup_K91016CK_40(int model, int o);
	void setup_K91016CK_40SPL();
	void setup_K91016DK_44();
	void setup_K91016DK_44v31();
	void setup_K78425DK_44();
	void setup_K61594DK_44();
	void setup_K91016DK_41(int o);
	void setup_K91016DK_40F(int o);
	void setup_K91016DK_40L(int o);
	void setup_K78425DK_41(int o);
	void setup_K78425DK_41M(int o);
	void setup_K78425DK_41v130(int model);
	void setup_K78425DK_51(int model, int memory);
	void setup_K59289DK_51(int model, int memory);
	void setup_K31243DK_50(int model, int memory);
	void setup_K13021DK_80(int model);
	void setup_K82193DK_80(int model);
	void setup_K82193DK_81(int model);
	void setup_K24579CK_40(int o);
	void setup_K51350DK_40E(int o);
	void setup_K24579DK_40R();
	void setup_K24579DK_40Rv33();
	void setup_K24579DK_63();
	void setup_K24579DK_41(int o);
	void setup_K44632DK_41(int o);
	void setup_K44632DK_41M(int o);
	void setup_K44632DK_41v130(int model);
	void setup_K44632DK_41R(int model);
	void setup_K93550DK_41E(int o);
	void setup_K51350DK_40U(int o);
	void setup_K70995D_48B(int model, int o);
	void setup_K61439D_40R();
	void setup_K25495D_40(int o);
	void setup_K91526D_40();
	void setup_K91526D_40v2(int model);
	void setup_K91526D_40Y();
	void setup_K60543D_40();
	void setup_K60543D_48K();
	void setup_K60543D_48B(int model);
	void setup_K61439D_40(int model);
	void setup_K61439D_40P();
	void setup_K98952D_48U();
	void setup_K98952D_48F(int o);
	void setup_K98952D_48Fv700(int o, int memory);
	void setup_K98952D_48K(int o);
	void setup_K61430SK_51(int o, int memory);
	void setup_K61430SK_51_CEG(int o, int memory);
	void setup_PROB_TEST(int model, int memory);
	/* Runs the setup of a model number; 0 when the number has none. */
	int run_setup(int model, const FPSOPTPARAM &options);

	/* State the tests and the creator read. */
	fpssensorinfo *get_sensorinfo() const { return sensorinfo; }
	const char *get_model_name() const { return model_name; }
	const CTRLIMG &get_capture_ctrl() const { return capture_ctrl; }
	int get_cameramodel() const { return m_cameracode; }
	void set_clock(const viewfps_clock &c) { clock = c; }

	/* The first grabber kind bit shared with the model's interface bits. */
	int grabber_kind() const { return (int)m_grabspec.word[0]; }

	/* Members, in declaration order (see the class comment of the view). */
	char model_name[256];
	char camera_version[256];
	char bus_detail[64];
	fpssensorinfo *sensorinfo;
	CAMERA_REGPARAM *regparam;
	CTRLIMG capture_ctrl;
	std::atomic<int32_t> count_copied;
	std::atomic<int32_t> gate_target;
	int32_t capture_framecount;
	double triggerinterval_applied, triggerperiod_applied;
	double triggerinterval_target, triggerperiod_target;
	int32_t narrow_grabarea;
	int32_t extra_primary_buffer;
	int32_t digitizedsize_set;
	int32_t cai_t_answered;
	char answer_cai_t[128];
	char answer_cai_m[128];
	char answer_ver[128];
	char answer_cai_n[128];
	char answer_cai_d[128];
	std::atomic<int32_t> swtrigger_mode;
	std::atomic<int32_t> exttrigger_mode;
	std::atomic<int32_t> swtrigger_pending;
	std::atomic<double> firetrigger_wait_ms;
	syncEvent *event_vvalidbegin;
	syncEvent *event_vvalidend;
	std::atomic<uint64_t> tick_fired, tick_triggerdone;
	std::atomic<int32_t> recovertrigger_ms;
	syncTimer *timer_recovertrigger;
	syncMutex *mutex_command;
	char command_suffix[16];

	/* Runtime version text the view asks of the module ("310"). */
	char required_runtime[16];
	int32_t required_runtime_number;
	viewfps_clock clock;
	int32_t captureend_cancel;
	/* Identification texts the grabber gives. */
	char bus_text[64];
	char driverversion_text[64];
	char cameraid_text[32];
	/* Capture end reports the grabber's lost frames (interface 0x1000000). */
	int32_t lostframe_at_captureend;
	/* Binnings of the old capability query (2 and 4). */
	uint32_t capability_binning;

protected:
	zelo_property *prop(int id) { return work_property(id); }
	static int readable(const zelo_property *p);
	static int writable(const zelo_property *p);
	/* The value of a readable property, else `fallback`. */
	double value_of(int id, double fallback);
	void raise_groups(uint32_t values, uint32_t attributes);
	uint64_t now() const;
	void pause(int ms) const;
	int scaled(int ms) const;
	/* The binning factors of a "BINNING" code. */
	static void binning_factors(int code, int &hb, int &vb);
	int current_binning();
	/* The command is queryable or settable. */
	static int usable(const fpscommand *cmd);
	/* Sends the window commands of one axis, size first when it shrinks. */
	int submit_window(fcmd_long *offset, fcmd_long *size, int o, int s);
	/* Drives the grabber binning (CC lines) and keeps it in the sensor information. */
	int drive_binning(int n);
	/* Targets of a sensor-mode change for the two control lines the
	 * sensor information keeps at index 2 (driven through
	 * set_fps_binning(target + 1)) and index 3 (set_fps_sensormode); -1
	 * leaves a line alone. */
	void drive_cclines(int cc2, int cc3);
	int set_digitizedsize_from_record();
	int get_status_code();
	/* Copies `text` into a buffer of `size` bytes, always terminated. */
	static void copy_text(char *dst, size_t size, const char *text);
	/* Sends one identification inquiry; the answer without `prefix`, or an
	 * empty text. 1 when the answer began with the prefix. */
	int inquire_identity(const char *command, const char *prefix, char *answer, size_t size);
};

/* The model table search: model number and options of a model text and a
 * version text; 1 when a row matched. */
int viewfps_find_model(const char *model, const char *version, int &number, FPSOPTPARAM &options);
/* Rows of the table (without the closing row). */
int viewfps_model_rowcount();

/* The factory of discovery's row VIEWFACTORY_FPS. */
viewbase *new_viewfps(const VIEWFACTORY_ARGS &args);
viewfps *new_viewfps(const char *section, const CAMERA_REGPARAM &regparam, grabbase3 *grabber);
