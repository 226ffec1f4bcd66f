/*
 * The camera view of the IIDC register cameras.
 *
 * viewiidc drives an IIDC camera through the grabber's IIDC operations
 * (binning, sub-array, colour coding, triggers, features) and the camera's
 * vendor registers. It is never made by itself: the camera search makes its
 * USB subclass viewiidcusb. Its own virtual operations follow the last slot
 * of viewgrab in the order below; the USB view and the later property
 * groups rely on that order.
 *
 * Sources by concern: viewiidc.cpp (life, settings, OEM modes, open,
 * messages, small answers), viewiidc_engine.cpp and viewiidc_grouptable.cpp
 * (the property-group engine and its refresh order), viewiidc_datatype.cpp
 * (data type, colour coding, camera output type, capabilities, support
 * lists), viewiidc_capture.cpp (capture life cycle), viewiidc_geometry.cpp,
 * viewiidc_splitview.cpp, viewiidc_grabarea.cpp, viewiidc_sensormode.cpp,
 * viewiidc_readoutarea.cpp and viewiidc_harmonious.cpp (readout geometry),
 * viewiidc_imageinfo.cpp (image information), and one file per group of the
 * later steps (trigger, output trigger, exposure, sensor controls,
 * calibration registers, ALU and frame bundle, back focus, timing).
 */
#pragma once

#include <stdint.h>

#include <atomic>
#include <vector>

#include "array.h"
#include "viewgrab.h"

class qThreadCalc;
class syncEvent;
struct CAMERA_REGPARAM;

/* The parameter set two paired cameras must share (in this order). */
struct viewiidc_harmonious_parameters
{
	int32_t binning;
	int32_t hpos, vpos, hsize, vsize; /* camera units */
	int32_t colorcoding;
	int32_t triggercode, triggertype;
	int32_t triggerpolarity;
	double exposure;
};

/* Connectors of the output triggers, and how many have programmable timers. */
struct viewiidc_numberof_outputtrigger
{
	int32_t connectors;
	int32_t programmable;
};

/* One group refresh as the engine ran it (the engine's trace, for tests). */
struct viewiidc_grouprun
{
	const char *name;
	int values;
	int attributes;
};

class viewiidc;

/* A row of the refresh order: the mask bits that select the group and its
 * update operation. The table ends with a row without an operation. */
struct viewiidc_grouprow
{
	uint32_t bits;
	int (viewiidc::*update)(int values, int attributes);
	const char *name;
};

extern const viewiidc_grouprow viewiidc_grouporder[];

/* Property group bits. */
enum : uint32_t {
	IIDCGROUP_SENSORMODE = 0x1,
	IIDCGROUP_TRIGGER = 0x2,
	IIDCGROUP_EXPOSURE = 0x4,
	IIDCGROUP_OUTPUTTRIGGER = 0x8,
	IIDCGROUP_SENSITIVITY = 0x10,
	IIDCGROUP_MECHANICALSHUTTER = 0x20,
	IIDCGROUP_LIGHTMODE = 0x40,
	IIDCGROUP_SENSORCOOLER = 0x80,
	IIDCGROUP_CONTRASTENHANCE = 0x100,
	IIDCGROUP_READOUTAREA = 0x400,
	IIDCGROUP_READOUTSPEED = 0x800,
	IIDCGROUP_ALU = 0x1000,
	IIDCGROUP_OUTPUTDATAMODE = 0x2000,
	IIDCGROUP_FRAMEBUNDLE = 0x4000,
	IIDCGROUP_EMGAINWARNING = 0x8000,
	IIDCGROUP_SYNCHRONOUSTIMING = 0x10000,
	IIDCGROUP_IMAGEINFORMATION = 0x20000,
	IIDCGROUP_SYSTEM = 0x40000,
	IIDCGROUP_CAMERASTATUS = 0x100000,
	IIDCGROUP_STAGE = 0x200000,
	IIDCGROUP_SEQUENTIALTRIGGER = 0x1000000,
	IIDCGROUP_DIAGNOSTIC = 0x8000000,
};

/* Per-view copies of the split-view readout properties (index of the kind). */
enum {
	IIDCCOPY_EXPOSURETIME,
	IIDCCOPY_SUBARRAYHPOS,
	IIDCCOPY_SUBARRAYVPOS,
	IIDCCOPY_READOUTDIRECTION,
	IIDCCOPY_IMAGEFRAMEBYTES,
	IIDCCOPY_IMAGETOPOFFSETBYTES,
	IIDCCOPY_BUFFERFRAMEBYTES,
	IIDCCOPY_BUFFERTOPOFFSETBYTES,
	IIDCCOPY_SUBARRAYVSIZE,
	IIDCCOPY_KINDS
};

/* The members of viewiidc, zero when the view is built: the constructor
 * value-initialises this block at once. */
struct viewiidc_data
{
	/*
	 * Identification texts.
	 */
	char bus_text[64];
	char busdetail_text[64];
	char busmanufacturer_text[64];
	char driverversion_text[64];
	char cameraversion_text[64];
	char vendor_text[64];
	char model_text[64];
	char cameraid_text[32];

	/*
	 * Members of the view core.
	 */
	int32_t devicebuffer_number, devicebuffer_number_oem;
	int32_t syncmode;
	int32_t internal_uses_softstart;
	int32_t multiline_binning;
	int32_t line_direct;
	int32_t model_family;
	uint16_t capture_start_delay;
	array_long support_avn, support_rcn, support_bgn, support_bgd, support_bgp, support_shn, support_shd,
		support_shp;
	int32_t capturemode_kind;
	int32_t viewoem_mode;
	int32_t oem_cutoff;
	int32_t calib_capture;
	viewiidc_harmonious_parameters harmonious;
	int32_t *darkoffset_table;
	int32_t darkoffset_tablecount; /* entries of darkoffset_table */
	syncEvent *vvalid_event;

	/* The camera's own software start: read again from its trigger
	 * inquiry by an attribute refresh, so a byte of its own: the refresh
	 * writes no storage of the option bits below, which the copy thread
	 * reads for every frame. */
	uint8_t opt_camera_softstart;
	/* Model option bits (four option bytes). */
	uint8_t opt_mono12_at_bin1 : 1;
	uint8_t opt_no_auto_cornerreadout : 1;
	uint8_t opt_auto_cornerreadout : 1;
	uint8_t opt_delay_multigate_only : 1;
	uint8_t opt_viewoem_0x80 : 1;
	uint8_t opt_feature_access : 1;
	uint8_t opt_splitview_handling : 1;
	uint8_t opt_area_as_splitview : 1;
	uint8_t opt_ingaas : 1;
	uint8_t opt_internal_on_areaidle : 1;
	uint8_t opt_external_on_idle : 1;
	uint8_t opt_diagnostic : 1;
	uint8_t opt_acquirenumber : 1;
	uint8_t opt_crop_in_sync : 1;
	uint8_t opt_sequential_trigger : 1;
	uint8_t opt_outputtrigger_kindinquiry : 1;
	uint8_t opt_reapply_exposure : 1;
	uint8_t opt_hdr_by_gain : 1;
	uint8_t opt_direct_gain : 1;
	uint8_t opt_readoutspeed_by_mode : 1;
	uint8_t opt_readoutspeed_1_3 : 1;
	uint8_t opt_fan_default_off : 1;
	uint8_t opt_framebundle : 1;
	uint8_t opt_luvari_alu : 1;
	uint8_t opt_pixelcorrection_off : 1;
	uint8_t opt_darkcalib_force_on : 1;
	uint8_t opt_backfocus_status : 1;	/* back-focus runs report CAMERA STATUS CALIBRATION */

	/*
	 * What the view base and the grab base keep in the full design but
	 * this tree's bases do not yet: the view keeps them itself.
	 */
	double pixel_width, pixel_height;		/* metres */
	int32_t oemcutoff_width, oemcutoff_height;
	int32_t digitalbinning_support;		/* "support.digital.binning" */
	uint8_t binning_option;			/* 0x10 independent available, 0x40 in use */
	int32_t binning_resets_subarray;
	uint32_t camerasetting_option;			/* 0x1, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80 */
	int32_t footer_count;
	int32_t footerinfo_mode;			/* 2: update_footerinfo after each copied frame */
	uint32_t imageinfo_footer_option;		/* 0x40 */
	uint32_t pixeltype_capability;
	uint32_t timestamp_capability;
	int32_t colorkind;
	int32_t restore_bits;				/* 0x1 dark, 0x2 shading, 0x4 calibration capture */
	int32_t local_primarybuffer;			/* the grab base may use a local primary buffer */
	int32_t frame_footer;				/* frames carry the camera's footer */
	int32_t backfocus_frame;			/* a back-focus capture runs (set by captureex) */
	int32_t rotation_option;
	int32_t internal_emulation;
	uint32_t open_option;				/* 0x1: the grabber's data mask at open */
	uint32_t lostframe_option;			/* 0x1 */
	int32_t sensorwidth_bin1, sensorheight_bin1;	/* sensor size at binning 1 */

	/*
	 * Readout geometry.
	 */
	int32_t multiline_active;
	int32_t readoutgeometry_method;
	uint16_t shrink_setting;
	uint16_t adjustment_setting;
	int32_t subarray_unit_kind;
	int32_t sensor_category;
	/* Per-view copies (slot indexes into the view base's copies; -1 none). */
	int32_t viewcopy_base[IIDCCOPY_KINDS];

	/*
	 * Trigger control.
	 */
	int32_t triggertype_area, triggertype_line, triggertype_corner, triggertype_split;
	int32_t in_triggermode_set;
	int32_t softstart_emulation;
	int32_t softstart_wait_by_software;
	/* Written by the fire on the application's thread and by the frame
	 * start on the grabber's. */
	std::atomic<int32_t> starttrigger_armed;
	std::atomic<int32_t> starttrigger_fired;
	std::atomic<int32_t> trigger_fired;
	/* The capture was started in START trigger mode (set by captureex,
	 * read by the frame start). */
	std::atomic<int32_t> capture_starttrigger;
	double last_triggerdelay;
	int32_t triggerdelay_step_override;
	double triggerdelay_step;

	/*
	 * Output triggers.
	 */
	viewiidc_numberof_outputtrigger numberof_outputtrigger;
	int32_t outputtrigger_connectors, outputtrigger_programmable;
	int32_t default_outputtrigger_source;
	double outputtrigger_step;
	int32_t programmable_per_channel;

	/*
	 * Exposure and frame timing.
	 */
	double minimum_exposure;
	int32_t invalidexposure_method;
	int32_t framereadout_method;
	int32_t framebundle_method;
	double triggerblanking_margin;

	/*
	 * Sensor controls.
	 */
	int16_t convfactor_register;
	int32_t realemgain_supported;
	uint64_t diag_read_tick[256];

	/*
	 * Calibration register model.
	 */
	int32_t dark_supported, dark_caps, dark_on, dark_modebit;
	int32_t darkoffset_supported, darkoffset, darkoffset_max, darkoffset_scaled;
	int32_t darksamples, darksamples_max, darksamples_pow2;
	int32_t dark_datacount, dark_memorycount;
	int32_t dark_page, dark_store_page;
	int32_t req_dark_start, req_dark_store, req_dark_storepage, req_dark_selectpage;
	int32_t dark_timeout_ms;
	int32_t dark_datapresent;
	int32_t shading_supported, shading_caps, shading_on, shading_usetarget;
	int32_t shadingtarget_supported, shading_target, shadingtarget_min, shadingtarget_max, shadingtarget_scaled;
	int32_t shadingsamples, shadingsamples_max, shadingsamples_pow2;
	int32_t shading_datacount, shading_memorycount;
	int32_t shading_page, shading_store_page;
	int32_t req_shading_start, req_shading_store, req_shading_storepage, req_shading_selectpage;
	int32_t shading_timeout_ms;
	int32_t shading_status_register;
	int32_t shading_datapresent;
	int32_t calibration_option;
	int32_t imageop_supported, imageop_off, imageop_code;
	int32_t avn_supported, avn_code, rcn_supported, rcn_code;
	int32_t avn_flags, rcn_flags; /* bit i: 2 << i frames offered */
	int32_t emgain_supported, emgain_max, emgain, emccd_calib, lls_supported, lls_max, lls;
	int32_t pulse_supported;
	uint32_t pulse_last;

	/*
	 * ALU, footers and frame bundle.
	 */
	int16_t lut_register_present;
	int32_t footer_kind;
	int32_t backfocus_capable;			/* the camera has back-focus calibration */

	/*
	 * Back-focus calibration.
	 */
	double bfc_exposure;
	int32_t bfc_framebytes;
	int32_t bfc_copycount;
	uint8_t *bfc_store;
	int64_t bfc_storebytes;
	uint8_t *bfc_frames[100];
	int32_t bfc_stage_present, bfc_stage_min, bfc_stage_max, bfc_target, bfc_settle;
	int32_t bfc_fwd_count, bfc_fwd_pos[100];
	uint32_t bfc_fwd_tick[100];
	double bfc_fwd_metric[100];
	int32_t bfc_framecount;
	int32_t bfc_bwd_count, bfc_bwd_pos[100];
	uint32_t bfc_bwd_tick[100];
	double bfc_bwd_metric[100];
	int32_t bfc_lower, bfc_upper;
	double bfc_backlash;
	int32_t bfc_phase;
	int32_t bfc_savedcode, bfc_savedtype[4];
	int64_t bfc_savedexposure;
	int32_t bfc_colorcoding, bfc_width, bfc_height, bfc_rowbytes, bfc_saturation;
	void *bfc_worker;

	/*
	 * Synchronous timing.
	 */
	int32_t frameskip_mode;
	double frameskip_min, frameskip_max, frameskip_step, frameskip_default;
	int32_t framerate_step_override;
	double framerate_step;
	double invalidexposure_minimum;
	int32_t mintriggerinterval_by_model;

	/*
	 * Slide-scanner focus register model.
	 */
	int32_t vxq_active, vxq_fine, vxq_vardata, vxq_imaging;
	int32_t vxq_getfnum, vxq_getfnum_max, vxq_getfnum_min;
	int32_t vxq_outfnum, vxq_outfnum_max, vxq_outfnum_min;
	int32_t vxq_supported;
};

class viewiidc : public viewgrab, public viewiidc_data
{
public:
	viewiidc();
	~viewiidc() override;

	/*
	 * The virtual operations of this class, in slot order.
	 */
	virtual int iidc_writereg__vxq_focusmode(int on);				/* 1 */
	virtual void on_canceltrigger();						/* 2 */
	virtual int set_propertyvalue_sensormode(zelo_property *p, int option, double v);	/* 3 */
	virtual int inquire_propertyvalue_sensormode(zelo_property *p);		/* 4 */
	virtual int set_propertyvalue_trigger(zelo_property *p, double v);		/* 5 */
	virtual int inquire_propertyvalue_trigger(zelo_property *p);			/* 6 */
	virtual int set_propertyvalue_exposure(zelo_property *p, int option, double v);	/* 7 */
	virtual int inquire_propertyvalue_exposure(zelo_property *p);			/* 8 */
	virtual int set_propertyvalue_outputtrigger(zelo_property *p, double v);	/* 9 */
	virtual int set_propertyvalue_outputtriggerex(zelo_property *p, double v);	/* 10 */
	virtual int set_propertyvalue_lightmode(zelo_property *p, double v);		/* 11 */
	virtual int inquire_propertyvalue_lightmode(zelo_property *p);			/* 12 */
	virtual int set_propertyvalue_sensitivity(zelo_property *p, double v);		/* 13 */
	virtual int inquire_propertyvalue_sensitivity(zelo_property *p);		/* 14 */
	virtual int set_propertyvalue_emgainwarning(zelo_property *p, double v);	/* 15 */
	virtual int inquire_propertyvalue_emgainwarning(zelo_property *p);		/* 16 */
	virtual int set_propertyvalue_sensorcooler(zelo_property *p, double v);	/* 17 */
	virtual int inquire_propertyvalue_sensorcooler(zelo_property *p);		/* 18 */
	virtual int set_propertyvalue_mechanicalshutter(zelo_property *p, double v);	/* 19 */
	virtual int inquire_propertyvalue_mechanicalshutter(zelo_property *p);	/* 20 */
	virtual int set_propertyvalue_contrastenhance(zelo_property *p, double v);	/* 21 */
	virtual int inquire_propertyvalue_contrastenhance(zelo_property *p);		/* 22 */
	virtual int set_propertyvalue_readoutspeed(zelo_property *p, double v);	/* 23 */
	virtual int inquire_propertyvalue_readoutspeed(zelo_property *p);		/* 24 */
	virtual int set_propertyvalue_readoutarea(zelo_property *p, int option, double v);	/* 25 */
	virtual int inquire_propertyvalue_readoutarea(zelo_property *p);		/* 26 */
	virtual int set_propertyvalue_framebundle(zelo_property *p, double v);		/* 27 */
	virtual int set_propertyvalue_synchronoustiming(zelo_property *p, double v);	/* 28 */
	virtual int set_propertyvalue_imageinformation(zelo_property *p, double v);	/* 29 */
	virtual int inquire_propertyvalue_imageinformation(zelo_property *p);		/* 30 */
	virtual int set_propertyvalue_sequentialtrigger(zelo_property *p, double v);	/* 31 */
	virtual int inquire_propertyvalue_diagnostic(zelo_property *p);		/* 32 */
	virtual int get_conversionfactor_gain(double &gain);				/* 33 */
	virtual int iidc_getsupportsequentialtrigger_numberofpreset(double &min, double &max, double &step,
								     double &def);		/* 34 */
	virtual int iidc_getsequentialtrigger_numberofpreset(double &n);		/* 35 */
	virtual int iidc_setsequentialtrigger_numberofpreset(double n);		/* 36 */
	virtual int iidc_getsequentialtrigger_onoff(double &v);			/* 37 */
	virtual int iidc_setsequentialtrigger_onoff(double v);				/* 38 */
	virtual int iidc_getsequentialtrigger_startindex(double &i);			/* 39 */
	virtual int iidc_setsequentialtrigger_startindex(double i);			/* 40 */
	virtual int iidc_getsequentialtrigger_status();				/* 41 */
	virtual int iidc_getsupport_numberofmultitemperaturereading(int &n);		/* 42 */
	virtual int iidc_getmultitemperaturereading(double &t, int index);		/* 43 */
	virtual int iidc_getframereadouttime(double &t);				/* 44 */
	virtual int datatype2colorcoding(int datatype);				/* 45 */
	virtual int is_framebundle_effective();					/* 46 */
	virtual int is_primary_subarray_too_coarse();					/* 47 */
	virtual int is_interface_usb();						/* 48 */

	/*
	 * Life, settings and messages (viewiidc.cpp).
	 */
	int initialize_iidc(const CAMERA_REGPARAM &regparam);
	int set_viewoem_mode(int mode) override;
	int setup_K79991();
	int setup_K5101();
	int open(callback_fromview *callback) override;
	int on_open() override;
	int dispatch(ZELOMSG *msg) override;
	int getstring(int id, char *text, int bytes) override;
	int setgetparam(_ZELO_HDR_PARAM *param, int bytes, int mode) override;
	double get_estimated_bufferfilled() override;
	int is_support_primaryallocframe() override;
	int is_support_localprimarybuffer() override;
	int is_use_delayedframe() override;
	int is_necessary_alloc_direct(int flag) override;
	int is_nocopy_on_alloc_direct() override;
	int get_buffer_frameorder(int &order) override;
	int get_output_cameraaddress(void *address);
	int getvalue_localbuffer_byteperframe(int &bytes, int withfooter) override;

	/*
	 * The property-group engine (viewiidc_engine.cpp).
	 */
	int on_update_properties() override;
	/* Its update runs the refresh order over the groups: every read takes
	 * it under the lock held alone. */
	int needs_property_update() override { return 1; }
	int on_set_propertyvalue(zelo_property *p, int option, double value) override;
	int on_query_propertyvalue(zelo_property *p, double &value, int option) override;
	int on_inquire_propertyvalue(zelo_property *p, int option) override;
	void on_init_multiprop() override;
	int setup_default_propertyvalues() override;
	/* Raises group bits in the value-update and attribute-update masks. */
	void raise_groups(uint32_t values, uint32_t attributes);
	/* The engine records each group refresh here while a trace is set. */
	void set_grouptrace(std::vector<viewiidc_grouprun> *trace) { grouptrace = trace; }

	/*
	 * Data type, colour coding, output type, capabilities (viewiidc_datatype.cpp).
	 */
	int getvalue_datatype(int &type, int newapi) override;
	int setvalue_datatype(int type) override;
	int is_datatype_mono12();
	int get_cameraoutput_type(streamtype &st, int frameindex) override;
	int update_capabilities() override;
	int update_support_array();
	int is_support_framebundle();

	/*
	 * Capture life cycle (viewiidc_capture.cpp).
	 */
	int preparecapture(int mode, int frames) override;
	int on_prepare_captureex(int &count) override;
	int captureex(int mode) override;
	void on_pre_start_capture() override;
	int on_start_capture(int frames) override;
	int on_stop_capture(int flag) override;
	int recover_from_calibration_mode();
	int idle() override;
	void on_multiview_abortcapture() override;
	int process_copied_frame(void *frame) override;

	/*
	 * Readout geometry (viewiidc_geometry.cpp, viewiidc_splitview.cpp,
	 * viewiidc_grabarea.cpp, viewiidc_sensormode.cpp,
	 * viewiidc_readoutarea.cpp, viewiidc_harmonious.cpp).
	 */
	int get_binning(int &h, int &v) override;
	static int binning_code(int h, int v) { return h == v ? v : v + h * 65536; }
	static void binning_of_value(int value, int &h, int &v);
	int update_capability_binning(unsigned attributes);
	int get_hmax_vmax(int code, int &hmax, int &vmax);
	int get_grabareaunit(GRABAREAUNIT &unit, int h, int v) override;
	int get_subarray_areaunit(GRABAREAUNIT &unit, int &h, int &v) override;
	int property2subarrayparam(int &hpos, int &vpos, int &hsize, int &vsize);
	int property2splitviewparam(int *hpos, int *vpos, int &hsize, int &vsize);
	int _set_subarrayparam(int hpos, int vpos, int hsize, int vsize);
	int get_propertyvalue_multiple_subarray(int bin, int *hpos, int *vpos, int &hsize, int &vsize);
	int set_propertyvalue_multiple_subarray(int bin, int *hpos, int *vpos, int hsize, int vsize);
	static int decode_readoutdirection(int code, int &view1, int &view2);
	static int encode_readoutdirection(int view1, int view2, int &code);
	int get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user) override;
	int get_grabarea_splitview(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user, int view);
	int get_copyrect_eachview(const GRABAREAUNIT &unit, const GRABAREA &raw, GRABAREA *users) override;
	int set_dimension_param(const streamtype &st, const GRABAREA &raw, const GRABAREA &user, int offset) override;
	int update_properties_sensormode(int values, int attributes);
	int update_ccdmode();
	int setup_auto_sensormode_cornerreadout();
	int setup_auto_sensormode_cornerreadout(int hpos, int vpos, int hsize, int vsize);
	int update_properties_readoutarea(int values, int attributes);
	int set_propertyvalue_readoutarea_splitview(zelo_property *p, int option, double v);
	int is_sensormode_splitview() override;
	int is_tavo_sensormode_area() override;
	int is_support_sensormode_line();
	int is_support_sensormode_tdi();
	int is_use_multiline_required();
	int is_unuse_multiline_required();
	int is_use_binning_independent();
	int is_outputdata_shrinked();
	int is_necessary_zelo_crop();
	int get_sensormode_linebundleheight();
	int _get_harmonious_parameters(viewiidc_harmonious_parameters &p);
	void *get_harmonious_parameters() override;
	int _set_harmonious_parameters(viewiidc_harmonious_parameters &p, int type);
	int set_harmonious_parameters(void *params, int type) override;
	int are_properties_consistent() override;
	int make_properties_consistent() override;
	int make_properties_consistent(int type);

	/*
	 * Image information (viewiidc_imageinfo.cpp).
	 */
	int update_properties_imageinformation(int values, int attributes);
	int update_property_imagepixeltype(int values, int attributes) override;
	/* Bytes of a row of `width` pixels of the camera output record (the
	 * rule the image information and the frame bundle share). */
	static int rowbytes_of(const streamtype &st, int width);

	/*
	 * Trigger control (viewiidc_trigger.cpp; filled by a later step).
	 */
	int32_t &triggertype_slot();
	int iidc_getfgtrigger(int &code, int &type);
	int iidc_setfgtrigger(int code, int type);
	int property2fgtrigger(int &code, int &type, int &keep);
	int update_iidctrigger(unsigned fire);
	int enter_setvalue_triggermode() override;
	int leave_setvalue_triggermode() override;
	int setup_sequentialtrigger(int code, int type);
	void use_triggersoftstart_emulate(unsigned on) override;
	int firetrigger(int kind, int param) override;
	int is_starttrigger_fired(int code, int type);
	int getvalue_triggermode(int &mode) override;
	int property2trigpol(int &pol);
	int getvalue_gating_supporttrigger(int &bits) override;
	int getvalue_timing_integout() override;
	int update_pulse_interval();
	int set_syncmode(int mode) override;
	int wait_until_recover_trigger() override;
	int update_properties_trigger(int values, int attributes);
	int update_properties_sequentialtrigger(int values, int attributes);
	int is_triggeractive_level() override;
	int is_triggermode_multiframe();
	int is_support_trigger_softwarestart();
	int is_triggertimes_effective();
	int is_exposuretime_effective() override;
	int is_not_changed_triggerparam_in_busystate();
	int is_enable_internal_on_areaidle();
	int get_gatingattr(_GATINGATTR &attr) override;
	int get_gatingvalue(void *value) override;
	int set_gatingvalue(void *value) override;

	/*
	 * Output triggers (viewiidc_outputtrigger.cpp; filled by a later step).
	 */
	int iidc_getnumberofoutputtriggerconnector(viewiidc_numberof_outputtrigger &n);
	int iidc_getsupportoutputtriggersourceex(int &bits, int n);
	int iidc_getdefaultoutputtriggersourceex(int &code, int n);
	int iidc_getoutputtriggersourceex(int &code, int n);
	int iidc_setoutputtriggersourceex(int code, int n);
	int iidc_getsupportoutputtriggerpolarityex(int &bits, int n);
	int iidc_getdefaultoutputtriggerpolarityex(int &pol, int n);
	int iidc_getoutputtriggerpolarityex(int &pol, int n);
	int iidc_setoutputtriggerpolarityex(int pol, int n);
	int iidc_getsupportrangeoutputtriggerdelayex(double &min, double &max, double &step, double &def, int n);
	int iidc_getoutputtriggerdelayex(double &v, int n);
	int iidc_setoutputtriggerdelayex(double v, int n);
	int iidc_getsupportrangeoutputtriggerperiodex(double &min, double &max, double &step, double &def, int n);
	int iidc_getoutputtriggerperiodex(double &v, int n);
	int iidc_setoutputtriggerperiodex(double v, int n);
	int iidc_getsupportoutputtriggerkindex(int &bits, int n);
	int iidc_getdefaultoutputtriggerkindex(int &code, int n);
	int iidc_getoutputtriggerkindex(int &code, int n);
	int iidc_setoutputtriggerkindex(int code, int n);
	int iidc_getsupportoutputtriggerbasesensor(int &bits, int n);
	int iidc_getdefaultoutputtriggerbasesensor(int &code, int n);
	int iidc_getoutputtriggerbasesensor(int &code, int n);
	int iidc_setoutputtriggerbasesensor(int code, int n);
	int iidc_getsupportchannelsync(int &bits, int index);
	int iidc_getdefaultchannelsync(int &code, int index);
	int iidc_getchannelsync(int &code, int index);
	int iidc_setchannelsync(int code, int index);
	int iidc_getsupportprogramablestart(int &bits, int index);
	int iidc_getdefaultprogramablestart(int &code, int index);
	int iidc_getprogramablestart(int &code, int index);
	int iidc_setprogramablestart(int code, int index);
	int is_using_multichannelsync();
	int is_assigned_as_multichannelsync(int n);
	int setup_default_propertyvalue_outputtrigger();
	int update_properties_outputtrigger(int values, int attributes);
	int update_properties_outputtriggerex(int values, int attributes, int connectors, int programmable);
	int is_threeconnector_model();
	double outputtrigger_stepsize();
	zelo_property *outputtrigger_element(int base, int n, int connectors);
	int set_channelsync(zelo_property *p, int value);

	/*
	 * Exposure (viewiidc_exposure.cpp; filled by a later step).
	 */
	int get_iidcfeatureinfo(int feature, int &flags, double &min, double &max, double &step, double &def);
	int get_iidcfeaturevalue(int feature, double &v);
	int set_iidcfeaturevalue(int feature, double v);
	int get_idfeature_exposuretime();
	static int format_of_colorcoding(int coding);
	void refresh_splitview_exposures();
	int get_idprop_for_idfeaturemode_exposuretime() override;
	int get_idprop_for_idfeaturemode_temperature() override;
	int get_propertyvalue_multiple_exposuretimerange(double &min, double &max, int kind);
	int get_propertyvalue_multiple_exposuretime(double &v, int kind);
	int set_propertyvalue_multiple_exposuretime(double v, int kind);
	int get_exposuretime_range(int &flags, double &min, double &max, double &step, double &def);
	int update_properties_exposure(int values, int attributes);
	int update_exposuretimecontrol();
	int is_overwrite_exposuretime_necessary();
	int reflect_userset_lastvalue_exposuretime(double v);
	int iidc_gettransfertime(double &t);
	int iidc_gettriggerblanking(double &t);
	int get_invalidexposureperiod(double &t);
	int get_delayed_frametime(double &t) override;
	int get_timestamp_timing(int &timing) override;
	int get_timestamp_type(int &type) override;
	int setvalue_scanspeed(int speed) override;
	int getvalue_frameinterval(double &t) override;
	int on_vvalidbegin(int index) override;
	int on_vvalidend(int index) override;
	int reset_stamp() override;
	void on_blocked_vvalidbegin() override;

	/*
	 * Sensor controls (viewiidc_sensor.cpp; filled by a later step).
	 */
	int update_properties_sensitivity(int values, int attributes);
	int update_properties_sensitivity_directemgain(int attributes, int values);
	int get_propattr_real_emg(int &attr, double &min, double &max);
	int get_propvalue_real_emg(double &v);
	int update_properties_emgainwarning(int values, int attributes);
	int update_properties_sensorcooler(int values, int attributes);
	int update_properties_diagnostic(int values, int attributes);
	int update_properties_mechanicalshutter(int values, int attributes);
	int update_properties_lightmode(int values, int attributes);
	int update_properties_contrastenhance(int values, int attributes);
	int update_properties_contrastenhance_gain(int attributes, int values);
	int update_properties_readoutspeed(int values, int attributes);
	int iidc_checkconversionfactor();
	int update_properties_conversionfactor_kelto40(int values, int attributes);
	int update_properties_conversionfactor_luvarix2(int values, int attributes);
	int update_properties_system(int values, int attributes);
	int inquire_propertyvalue_system(zelo_property *p) override;
	int inquire_propertyvalue_camerastatus(zelo_property *p) override;
	int iidc_getsoftwaredipsw(int &word);

	/*
	 * Calibration and image-processing registers (viewiidc_calibration.cpp;
	 * filled by a later step).
	 */
	int get_support_tavo_bgc(int &modes) override;
	int get_propvalue_tavo_bgc(int &v) override;
	int set_propvalue_tavo_bgc(int v) override;
	int get_propattr_tavo_bgo(int &attr, int &min, int &max, int &step, int &def) override;
	int get_propvalue_tavo_bgo(int &v) override;
	int set_propvalue_tavo_bgo(int v) override;
	int get_propattr_tavo_bgp(int &attr, const array_long *&list) override;
	int get_propvalue_tavo_bgp(int &v) override;
	int set_propvalue_tavo_bgp(int v) override;
	int get_propattr_tavo_bgn(int &attr, int &min, int &max, int &step, int &def) override;
	int get_propattr_tavo_bgn(int &attr, const array_long *&list) override;
	int get_propvalue_tavo_bgn(int &v) override;
	int set_propvalue_tavo_bgn(int v) override;
	int get_propattr_tavo_bgd(int &attr, const array_long *&list) override;
	int set_propvalue_tavo_bgd(int v) override;
	int is_tavo_bgs_writable() override;
	int is_tavo_bgm_writable() override;
	int fire_tavo_bgs() override;
	int fire_tavo_bgm() override;
	int get_support_tavo_shc(int &modes) override;
	int get_propvalue_tavo_shc(int &v) override;
	int set_propvalue_tavo_shc(int v) override;
	int is_support_tavo_shc_method() override;
	int get_propvalue_tavo_shc_method(int &v) override;
	int set_propvalue_tavo_shc_method(int v) override;
	int get_propattr_tavo_shc_target(int &attr, int &min, int &max, int &step, int &def) override;
	int get_propvalue_tavo_shc_target(int &v) override;
	int set_propvalue_tavo_shc_target(int v) override;
	int get_propattr_tavo_shp(int &attr, const array_long *&list) override;
	int get_propvalue_tavo_shp(int &v) override;
	int set_propvalue_tavo_shp(int v) override;
	int get_propattr_tavo_shn(int &attr, int &min, int &max, int &step, int &def) override;
	int get_propattr_tavo_shn(int &attr, const array_long *&list) override;
	int get_propvalue_tavo_shn(int &v) override;
	int set_propvalue_tavo_shn(int v) override;
	int get_propattr_tavo_shd(int &attr, const array_long *&list) override;
	int set_propvalue_tavo_shd(int v) override;
	int is_tavo_shs_writable() override;
	int is_tavo_shm_writable() override;
	int fire_tavo_shs() override;
	int fire_tavo_shm() override;
	int is_tavo_bgp_initialize_inhibit() override;
	int is_tavo_shp_initialize_inhibit() override;
	int get_propattr_tavo_avn(int &attr, const array_long *&list) override;
	int get_propvalue_tavo_avn(int &v) override;
	int set_propvalue_tavo_avn(int v) override;
	int get_propattr_tavo_rcn(int &attr, const array_long *&list) override;
	int get_propvalue_tavo_rcn(int &v) override;
	int set_propvalue_tavo_rcn(int v) override;
	int set_value_tavo_ipr(char kind, unsigned on) override;
	int get_propattr_tavo_emg(int &attr, int &min, int &max);
	int get_propvalue_tavo_emg(int &v);
	int set_propvalue_tavo_emg(int v);
	int get_support_tavo_emc(int &modes);
	int get_propvalue_tavo_emc(int &v);
	int set_propvalue_tavo_emc(int v);
	int get_propattr_tavo_lls(int &attr, int &min, int &max);
	int get_propvalue_tavo_lls(int &v);
	int set_propvalue_tavo_lls(int v);
	int iidc_writereg_darkcalib();
	int iidc_writereg_darkdata();
	int iidc_writereg_shadingcalib();
	int iidc_writereg_shadingdata();
	int iidc_writereg_imageprocess();
	int iidc_writereg_recursive();
	int iidc_writereg_frameaveraging();
	int iidc_writereg_emgain();
	int iidc_writereg_lowlightsensitivity();
	int iidc_writereg_pulse_generate(unsigned force);
	int wait_to_complete_darkdata_command();
	int wait_to_complete_shadingdata_command();
	int calc_propvalue_from_darkoffset(int offset);
	int calc_darkoffset_from_propvalue(int value);
	int calc_propvalue_from_shadingtarget(int target);
	int calc_shadingtarget_from_propvalue(int value);
	/* The clock of the command waits (tests give their own). */
	void set_calibclock(uint64_t (*tick)(), void (*pause)(int)) { calib_tick = tick; calib_sleep = pause; }

	/*
	 * ALU, capture mode, output data mode and frame bundle
	 * (viewiidc_alu.cpp; filled by a later step).
	 */
	int set_propertyvalue_alu_capturemode(int mode) override;
	int set_propertyvalue_alu_intensitylut(zelo_property *p, int value) override;
	int get_propertyvalue_alu_intensitylut(int &white, int &black);
	int set_propertyvalue_alu_defectcorrect_mode(int mode) override;
	int update_properties_alu(int values, int attributes);
	int update_inhibit_properties_alu() override;
	int inquire_propertyvalue_alu(zelo_property *p) override;
	int is_support_luvari_alu() override;
	int get_support_imageop(int &bits) override;
	int get_value_imageop(int &v) override;
	int is_enable_dsp();
	int set_propertyvalue_outputdatamode(zelo_property *p, double v) override;
	int update_propertyvalue_autorounding(zelo_property *p, double &v);
	int setvalue_lutbitsinputrange(int top, int bottom) override;
	int setvalue_lutbitsoutputrange(uint8_t top, uint8_t bottom) override;
	int get_restricted_framebundlenumbermax();
	int update_properties_framebundle(int values, int attributes);

	/*
	 * Back-focus calibration (viewiidc_backfocus.cpp; filled by a later step).
	 */
	int captureex_setup_backfocuscalib();
	int restore_original_setting();
	/* 1 good, 31 too bright, 32 too dark, 35 unsupported coding. */
	int backfocuscalib_check_intensityrange(const void *frame, double ratio);
	/* The focus metric of a frame of the run's geometry (-1 unsupported). */
	double backfocuscalib_process(const void *frame);
	void do_backfocuscalib_calculate();
	void backfocuscalib_forward_begin();
	void backfocuscalib_forward_finish(int first);
	void backfocuscalib_backward_finish();
	int is_backfocuscalib_finish_calculate();
	int backfocuscalib_set_stage_speed(int speed);
	int backfocuscalib_set_stage_position(int pos);
	int backfocuscalib_check_stage_currentpos();
	int backfocuscalib_get_stage_pos(int &pos);
	int backfocuscalib_setup_stagecalib_range();
	int track_stagepos_forward();
	int track_stagepos_backward();
	/* One step of the run for a copied frame. */
	int process_backfocus_frame(const void *frame);
	int backfocus_store_frame(const void *frame);
	/* The worker, made and started when there is none (null on failure). */
	qThreadCalc *backfocus_worker();
	void delete_backfocus_worker();
	int update_properties_stage(int values, int attributes);
	int set_propertyvalue_stage(zelo_property *p, double v);
	int inquire_propertyvalue_stage(zelo_property *p);
	int get_numberof_tdistage();

	/*
	 * Synchronous timing and frame rate (viewiidc_timing.cpp; filled by a
	 * later step).
	 */
	int update_properties_synchronoustiming(int values, int attributes);
	int on_query_propertyvalue_internalframerate(double &v, int option);
	int on_query_propertyvalue_internalframeinterval(double &v, int option);
	int update_internal_maximumframerate(double rate);
	double frameskip_unit();
	int frameinterval2frameskip(double interval, int roundup);
	int framerate2frameskip(double rate);
	double frameskip2frameinterval(int skip, int noclamp);
	double get_actualframerate_from_interval(double interval);
	int frameinterval_to_exposure(double interval, double &exposure);
	int exposure_to_frameinterval(double exposure, double &interval);

protected:
	/* Polls register `address` every 100 ms until none of `mask` is set
	 * (the read's result) or more than `limit` ms passed (time-out). */
	int wait_for_command(uint32_t address, uint32_t mask, uint32_t limit);
	uint64_t calib_now();
	void calib_pause(int ms);
	/* The camera sends 8 bits per sample (offsets then count in 16s). */
	int is_output_8bit();
	/* The property is inhibited (its writes only change the model). */
	int is_inhibited(int id);
	uint64_t (*calib_tick)() = nullptr;
	void (*calib_sleep)(int) = nullptr;
	/* Property access by id on the working properties. */
	zelo_property *prop(int id) { return work_property(id); }
	/* Element n of the array property whose first element is `firstid`;
	 * null beyond its elements. */
	zelo_property *array_element(int firstid, int n);
	static int readable(const zelo_property *p);
	static int writable(const zelo_property *p);
	static int effective(const zelo_property *p);
	/* The value of a readable property, else `fallback`. */
	double value_of(int id, double fallback = 0);
	int readable_is(int id, double v);
	/* Per-view copy `copy` (0..3) of a split-view property kind; null when
	 * the view has none. */
	zelo_property *viewcopy(int kind, int copy);
	int has_viewcopies();
	/* The copy of a kind in use: 1 in the split-view sensor mode, else 0. */
	zelo_property *viewcopy_inuse(int kind);
	/* The engine's trace of group refreshes (tests). */
	std::vector<viewiidc_grouprun> *grouptrace = nullptr;
	/* Runs a refresh order (rows of `view`'s class ending with a row
	 * without an operation): every group while the view opens, else the
	 * groups whose bits were raised; then the capabilities when the
	 * trigger group's attributes were raised again, and the base view's
	 * refresh. The engine and the USB view each run their own order. */
	template <class View, class Row>
	int run_grouporder(View &view, const Row *order);

private:
	/* The delay and the width of the device's gating value record at
	 * `value`, read from (`write` false) or written to the trigger delay
	 * and the exposure time; its flags come back as the parts served. */
	int serve_gatingvalue(void *value, bool write);

	viewiidc(const viewiidc &) = delete;
	viewiidc &operator=(const viewiidc &) = delete;
};

template <class View, class Row>
int viewiidc::run_grouporder(View &view, const Row *order)
{
	const bool all = m_opening != 0;
	const uint32_t values = m_groupupdate[0], attributes = m_groupupdate[1];
	// Bits the refreshes raise themselves wait for the next round.
	m_groupupdate[0] = m_groupupdate[1] = 0;
	for (const Row *row = order; row->update != nullptr; row++) {
		const int v = all ? 1 : (int)(values & row->bits);
		const int a = all ? 1 : (int)(attributes & row->bits);
		if (grouptrace != nullptr && (v || a))
			grouptrace->push_back({ row->name, v, a });
		(view.*(row->update))(v, a);
	}
	if (m_groupupdate[1] & IIDCGROUP_TRIGGER)
		update_capabilities();
	viewgrab::on_update_properties();
	return 1;
}
