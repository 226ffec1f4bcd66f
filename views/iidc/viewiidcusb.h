/*
 * The view of the IIDC cameras on USB3.
 *
 * viewiidcusb adds to viewiidc what the USB camera families need: a model
 * table that picks one of twelve setups from the camera's model string, the
 * model's timing object, the camera's byte order switch, the defect-column
 * list the grabber corrects, the per-frame footers and stamps, the frame
 * readout time of the split-readout models and the pause one model needs
 * between software triggers. Camera discovery makes it through
 * new_viewiidcusb for every grabber of camera type 11.
 *
 * Sources: viewiidcusb.cpp (life, settings, open, byte order, defect
 * columns, the small answers), viewiidcusb_models.cpp (the model table, as
 * data), viewiidcusb_setups.cpp (the setups and the dark offset table),
 * viewiidcusb_frame.cpp (capture preparation and the frame path),
 * viewiidcusb_timing.cpp (frame readout time, trigger recovery),
 * viewiidcusb_groups.cpp (the USB property groups and the camera defaults),
 * viewiidcusb_later.cpp (footers and presets of the later steps).
 */
#pragma once

#include <stdint.h>

#include <atomic>

#include "viewiidc.h"

class _timinginfo;
class syncTimer;
struct IIDCUSB_PROPERTY;
struct VIEWFACTORY_ARGS;
class viewiidcusb;

/* The footer stamps of one frame: microsecond counter and two stamp words. */
struct STAMPINFO
{
	uint32_t counter;
	uint16_t stamp1;
	uint16_t stamp2;
	uint8_t reserved[12];
};

/* One row of the model table: the patterns (a null ends them), the setup,
 * and what the row does besides. An empty row ends the table. */
struct viewiidcusb_modelrow
{
	enum {
		AFTER_SETUP = 0,	/* byte order and frame bundles after the setup */
		INTERNAL_ON_AREAIDLE = 1, /* also "force.internal.on.area.idle" */
		HOST_ORDER = 2,		/* byte order taken as the host's; no register */
		IIDC2_BASED = 3,	/* no setup; an IIDC2-based camera */
	};
	const char *patterns[5];
	int (viewiidcusb::*setup)();
	int kind;
};

extern const viewiidcusb_modelrow viewiidcusb_models[];

/* A row of the USB view's refresh order (as viewiidc_grouprow). */
struct viewiidcusb_grouprow
{
	uint32_t bits;
	int (viewiidcusb::*update)(int values, int attributes);
	const char *name;
};

extern const viewiidcusb_grouprow viewiidcusb_grouporder[];

/* The factory of the camera discovery; null when the camera is not offered. */
viewiidcusb *new_viewiidcusb(const char *name, grabbase3 *grabber);
viewbase *new_viewiidcusb(const VIEWFACTORY_ARGS &args);

class viewiidcusb : public viewiidc
{
public:
	viewiidcusb();
	~viewiidcusb() override;

	/* The one virtual operation this class adds. */
	virtual int set_propertyvalue_presetfeature(zelo_property *p, double v);

	/* Initialisation, model setups, byte order, defect columns. */
	int initialize_iidcusb(const CAMERA_REGPARAM &regparam);
	/* Index of the first model row matching `model`; -1 for none. */
	static int find_model(const char *model);
	int setup_K30910_22();
	int setup_K30910_42();
	int setup_K30910_52();
	int setup_K30910_62();
	int setup_K30910_50();
	int setup_K30910QX();
	int setup_K31557();
	int setup_K57813();
	int setup_K30910_36();
	int setup_K43896();
	int setup_K78178();
	int setup_K30910_57();
	int make_darkoffsettable();
	int setup_softwarecorrectionparam(unsigned short *positions, unsigned short *values, int &count, int &kind);
	int iidc_setendianmode(unsigned mode);
	int getpropertyparam(IIDCUSB_PROPERTY *p);

	/* Open and the frame path. */
	int open(callback_fromview *callback) override;
	int preparecapture(int mode, int frames) override;
	int attachbuffer(void **frames, int count, int kind) override;
	int releasebuffer() override;
	int on_prepare_captureex(int &count) override;
	int on_vvalidend(int index) override;
	int set_updated_childframeinfo(int index, void *info) override;
	int process_copied_frame(void *frame) override;
	int idle() override;
	int on_start_capture(int frames) override;
	int on_stop_capture(int flag) override;

	/* Frame readout time and trigger recovery. */
	int iidc_getframereadouttime(double &t) override;
	int tickcount_for_recover_trigger();
	void update_trigger_available();
	int firetrigger(int kind, int param) override;
	int wait_until_recover_trigger() override;
	/* The milliseconds the recovery counts with, the monotonic clock's
	 * (tests give their own). */
	void set_ticksource(uint64_t (*tick)()) { ticksource = tick; }

	/* Stream format and small answers. */
	int get_cameraoutput_type(streamtype &st, int frameindex) override;
	int datatype2colorcoding(int datatype) override;
	int is_primary_subarray_too_coarse() override;
	int is_interface_usb() override;
	int is_sensormode_area() override;
	int get_maxblocksize() override;
	int is_support_primaryallocframe() override;
	int is_support_primaryattachbuffer() override;
	int is_support_localprimarybuffer() override;
	int is_necessary_prepare_lostframe_timer_before_firetrigger() override;

	/* The USB groups (viewiidcusb_groups.cpp), footers and presets
	 * (viewiidcusb_later.cpp). */
	int on_update_properties() override;
	int on_set_propertyvalue(zelo_property *p, int option, double value) override;
	int setup_default_propertyvalues() override;
	double get_estimated_bufferfilled() override;
	int set_propertyvalue_alu(zelo_property *p, double value) override;
	int iidc_writereg__vxq_focusmode(int on) override;
	int set_propertyvalue_sensormode(zelo_property *p, int option, double v) override;
	int set_propertyvalue_outputtrigger(zelo_property *p, double v) override;
	int set_propertyvalue_readoutspeed(zelo_property *p, double v) override;
	int set_propertyvalue_readoutarea(zelo_property *p, int option, double v) override;
	int set_propertyvalue_framebundle(zelo_property *p, double v) override;
	int set_propertyvalue_imageinformation(zelo_property *p, double v) override;
	int set_propertyvalue_sequentialtrigger(zelo_property *p, double v) override;
	int iidc_getsupportsequentialtrigger_numberofpreset(double &min, double &max, double &step, double &def) override;
	int iidc_getsequentialtrigger_numberofpreset(double &n) override;
	int iidc_setsequentialtrigger_numberofpreset(double n) override;
	int iidc_getsequentialtrigger_onoff(double &v) override;
	int iidc_setsequentialtrigger_onoff(double v) override;
	int iidc_getsequentialtrigger_startindex(double &i) override;
	int iidc_setsequentialtrigger_startindex(double i) override;
	int iidc_getsequentialtrigger_status() override;
	int is_framebundle_effective() override;
	int update_footerinfo() override;
	int get_multilock_optionsize(int &bytes) override;
	int get_multilock_optiondata(int index, void *block, int bytes) override;
	int interpret_optiondata(const void *block, void *info) override;
	int get_append_footerinfo(int &footer, int &offset) override;
	int is_footertype_array() override;
	void *get_footer_pointer(int index) override;
	int attach_footerarray(int count);
	int release_footerarray();
	int get_iidcusb3_stampinfo(STAMPINFO &s, int slot);
	int get_camerastamps(long long frame, int bufferindex, VIEWGRAB_CAMERASTAMPS &s) override;
	/* Footer slot `slot`'s counter into the time-stamp object; the next
	 * frame's footer (footerindex) is then due. */
	void take_footerstamps(int slot);
	int setup_presetfeature_map(zelo_property *first, int base, double v, int n);
	int iidc_getsequentialtrigger_regvalue(zelo_property *p, unsigned &raw);
	int iidc_setsequentialtrigger_regvalue(zelo_property *p, unsigned raw);
	int update_properties_presetfeature(int values, int attributes, int n);
	int update_properties_sequentialtrigger(int values, int attributes);
	int get_stamptype() override;
	/* Frames per bundle as the grabber runs it (1 outside the bundle mode). */
	int bundled_frames();
	/* The groups the USB view refreshes its own way (they hide the IIDC
	 * view's; only its refresh order calls them). */
	int update_properties_exposure(int values, int attributes);
	int update_properties_outputtrigger(int values, int attributes);
	int update_properties_alu(int values, int attributes);
	int update_properties_synchronoustiming(int values, int attributes);
	int update_properties_alu__vxqfocus(int values, int attributes);
	int update_properties_alu__calibration(int values, int attributes);
	int set_propertyvalue_alu__vxqfocus(zelo_property *p, double v);
	int reflect_imageinformation();

	/* Members. */
	uint8_t **footerarray;
	uint8_t *footerblock;
	int32_t footerbytes;
	int32_t footercount;
	int32_t footerindex;
	int32_t productfamily;
	int32_t shortestexposure_disabled;
	int32_t minexposure_is_linetime;
	int32_t lostframe_margin;
	int32_t iidc2based;
	int32_t longexposure_fix;
	int32_t triggerrecovery;
	int32_t endianmode;
	void *presetmap;
	int32_t presetcount;
	syncTimer *recover_event;
	int64_t lastfire_tick;
	int32_t appendfooter_offset;
	int32_t stampkind = 0;	/* 3 once footer slots hold the camera's stamps */
	_timinginfo *timing;

protected:
	uint64_t now();
	/* A copy path waiting for a calibration to finish gives up at stop. */
	std::atomic<int32_t> copywait_cancel{ 0 };
	uint64_t (*ticksource)();

private:
	viewiidcusb(const viewiidcusb &) = delete;
	viewiidcusb &operator=(const viewiidcusb &) = delete;
};
