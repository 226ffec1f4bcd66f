/*
 * The camera view of the TAVO line: one object per opened camera (per port
 * of a two-port camera). It drives the camera through the text commands of
 * its embedded command set (TAVO_COMMAND) over the serial line of its
 * command grabber, and adapts the grabber's frame path of viewgrab.
 *
 * Built by the detection (query_and_new_viewtavo, new_fake_viewtavo):
 * construct, viewgrab::initialize, then initialize_tavo; a failing step
 * deletes the view. The exchange with the camera (sendrecv), the setups,
 * queries, submits, stacks and the flush are viewtavo_submit.cpp and
 * viewtavo_flush.cpp; the bring-up and closing sequences
 * viewtavo_bringup.cpp; initialisation viewtavo_init.cpp; the legacy
 * parameter records viewtavo_param.cpp.
 *
 * Threads: the application's thread runs everything here; the grabber's
 * capture thread reaches the command set's frame-event members only.
 * port_mutex serialises the exchanges of one view.
 */
#pragma once

#include <stdint.h>

#include <atomic>
#include <mutex>

#include "TAVOCMD.h"
#include "command.h"
#include "qThreadPoll.h"
#include "tavoprocess.h"
#include "viewgrab.h"
#include "viewstringinfo.h"

class grabbase3;
class portbase3;
class qRegistry;
class softtrigemulation;
class syncMutex;
class viewtavo;
struct CAMERA_REGPARAM;
struct TAVOPARAM_FIELD;
struct TAVOPARAM_RECORD;
struct _ZELO_HDR_PARAM;
struct TAVOGROUPROW;
struct TAVOALUFAMILY;
struct TAVOGAINTABLE;
struct VALUEMAP;
struct VALUEMAP_STRING;

/* The property groups: every property of the table carries one bit. */
enum : uint32_t {
	TAVOGROUP_SENSORMODE = 0x1,
	TAVOGROUP_TRIGGER = 0x2,
	TAVOGROUP_EXPOSURE = 0x4,
	TAVOGROUP_OUTPUTTRIGGER = 0x8,
	TAVOGROUP_SENSITIVITY = 0x10,
	TAVOGROUP_MECHANICALSHUTTER = 0x20,
	TAVOGROUP_LIGHTMODE = 0x40,
	TAVOGROUP_SENSORCOOLER = 0x80,
	TAVOGROUP_CONTRASTENHANCE = 0x100,
	TAVOGROUP_COLORBALANCE = 0x200,
	TAVOGROUP_READOUTAREA = 0x400,
	TAVOGROUP_READOUTSPEED = 0x800,
	TAVOGROUP_ALU = 0x1000,
	TAVOGROUP_OUTPUTDATAMODE = 0x2000,
	TAVOGROUP_FRAMEBUNDLE = 0x4000,
	TAVOGROUP_EMGAINWARNING = 0x8000,
	TAVOGROUP_SYNCHRONOUSTIMING = 0x10000,
	TAVOGROUP_IMAGEINFORMATION = 0x20000,
	TAVOGROUP_SYSTEM = 0x40000,
	TAVOGROUP_CAMERASTATUS = 0x100000,
	TAVOGROUP_RECORDINFO = 0x400000,
	TAVOGROUP_MASTERPULSE = 0x800000,
	TAVOGROUP_DATAREDUCTION = 0x2000000,
};

/* Property attribute bits the commands give beside the header's. */
enum : uint32_t {
	PROPATTR_VOLATILE = 0x80000,	// the value changes without a write
	PROPATTR_ACTION = 0x400,
	PROPATTR2_SETTABLE = 0x1,	// second word: the command may be set now
};

/* The calibration status thread: polls the camera's calibration status
 * every 100 ms until it finishes, then tells the view; the finish is marked
 * as its run's end (qThreadPoll). */
class qThreadCalibStatusTAVO : public qThreadPoll
{
public:
	explicit qThreadCalibStatusTAVO(viewtavo *view) : m_view(view) {}

	int main() override;
	void on_create() override;

private:
	viewtavo *m_view;
};

class viewtavo : public viewgrab
{
public:
	viewtavo();
	~viewtavo() override;

	/* 1: property attributes and values of commands (the property engine's). */
	virtual int get_propattr(const command *cmd);
	virtual int get_propattr(const cmd_long *cmd, int &attr, int &min, int &max, int &step, int &valuedefault);
	virtual int get_propattr(const cmd_long *cmd, int &attr, const array_long *&values);
	virtual int get_propvalue(const cmd_long *cmd, int &value);

	/* 2: refreshes of the property groups (values, capabilities). */
	virtual int update_properties_sensormode(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_trigger(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_exposure(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_outputtrigger(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_masterpulse(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_lightmode(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_sensitivity(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_emgainwarning(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_sensorcooler(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_mechanicalshutter(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_contrastenhance(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_colorbalance(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_readoutspeed(const TAVO_COMMAND &cmd, int values, int capabilities);
	using viewgrab::update_properties_outputdatamode;
	virtual int update_properties_outputdatamode(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_readoutarea(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_alu(const TAVO_COMMAND &cmd, int values, int capabilities);
	using viewgrab::update_properties_datareduction;
	virtual int update_properties_datareduction(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_synchronoustiming(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_imageinformation(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_framebundle(const TAVO_COMMAND &cmd, int values, int capabilities);
	// The view base's two-word form stays callable beside this one.
	using viewgrab::update_properties_recordinfo;
	virtual int update_properties_recordinfo(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int update_properties_system(const TAVO_COMMAND &cmd, int values, int capabilities);

	/* 3: setters of the property groups. */
	virtual int set_propertyvalue_sensormode(zelo_property *prop, int id, double value);
	virtual int set_propertyvalue_trigger(zelo_property *prop, double value);
	virtual int set_propertyvalue_exposure(zelo_property *prop, int id, double value);
	virtual int set_propertyvalue_outputtrigger(zelo_property *prop, double value);
	virtual int set_propertyvalue_masterpulse(zelo_property *prop, double value);
	virtual int set_propertyvalue_lightmode(zelo_property *prop, double value);
	virtual int set_propertyvalue_sensitivity(zelo_property *prop, double value);
	virtual int set_propertyvalue_emgainwarning(zelo_property *prop, double value);
	virtual int set_propertyvalue_sensorcooler(zelo_property *prop, double value);
	virtual int set_propertyvalue_mechanicalshutter(zelo_property *prop, double value);
	virtual int set_propertyvalue_contrastenhance(zelo_property *prop, int id, double value);
	virtual int set_propertyvalue_colorbalance(zelo_property *prop, double value);
	virtual int set_propertyvalue_readoutarea(zelo_property *prop, int id, double value);
	virtual int set_propertyvalue_readoutspeed(zelo_property *prop, double value);
	virtual int set_propertyvalue_synchronoustiming(zelo_property *prop, double value);
	virtual int set_propertyvalue_imageinformation(zelo_property *prop, double value);
	virtual int set_propertyvalue_framebundle(zelo_property *prop, double value);
	virtual int set_propertyvalue_system(zelo_property *prop, double value);

	/* 4: inquiries of the property groups. */
	virtual int inquire_propertyvalue_sensormode(zelo_property *prop);
	virtual int inquire_propertyvalue_trigger(zelo_property *prop);
	virtual int inquire_propertyvalue_exposure(zelo_property *prop);
	virtual int inquire_propertyvalue_outputtrigger(zelo_property *prop);
	virtual int inquire_propertyvalue_lightmode(zelo_property *prop);
	virtual int inquire_propertyvalue_sensitivity(zelo_property *prop);
	virtual int inquire_propertyvalue_emgainwarning(zelo_property *prop);
	virtual int inquire_propertyvalue_sensorcooler(zelo_property *prop);
	virtual int inquire_propertyvalue_mechanicalshutter(zelo_property *prop);
	virtual int inquire_propertyvalue_contrastenhance(zelo_property *prop);
	virtual int inquire_propertyvalue_colorbalance(zelo_property *prop);
	virtual int inquire_propertyvalue_readoutarea(zelo_property *prop);
	virtual int inquire_propertyvalue_readoutspeed(zelo_property *prop);
	virtual int inquire_propertyvalue_masterpulse(zelo_property *prop);
	virtual int inquire_propertyvalue_synchronoustiming(zelo_property *prop);
	virtual int inquire_propertyvalue_outputdatamode(zelo_property *prop);
	virtual int inquire_propertyvalue_imageinformation(zelo_property *prop);
	virtual int inquire_propertyvalue_framebundle(zelo_property *prop);

	/* 5: trigger source, timing values and the exchange. */
	virtual int update_properties_triggersource(const TAVO_COMMAND &cmd, int values, int capabilities);
	virtual int get_framereadouttime(double &seconds);
	virtual int get_exposuretime_default(double &seconds);
	/* One exchange: the text, the port suffix and "\r" out, the reply up to
	 * "\r" in (at most replysize - 1 characters). 1 or a negative code. */
	virtual int sendrecv(int timeout, int resets_timing, const char *text, char *reply, int replysize);

	/* Life. */
	int open(callback_fromview *owner) override;
	int close(int how) override;
	int initialize_tavo(const CAMERA_REGPARAM &settings, const VIEWSTRINGINFO &identity, const char *portsuffix);
	int set_viewoem_mode(int mode) override;
	int set_initoption(int *options) override;
	int check_camera_requestversion() override;
	int setup_default_propertyvalues() override;
	int update_capabilities() override;
	int on_reset_TG() override;
	int setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode) override;

	/* The property engine (viewtavo_engine.cpp). */
	int on_set_propertyvalue(zelo_property *p, int idbits, double value) override;
	int on_update_properties() override;
	int on_reflect_viewprop() override;
	int getvaluemap(int id, int &count, const void *&map, int &bytes) override;
	/* The trigger properties a view change reflects (the trigger group's). */
	int reflect_propertyvalue_trigger();

	/* Commands as properties (viewtavo_translate.cpp). */
	void translate_attributes(zelo_property *p, const command *cmd);
	void translate_support_values(zelo_property *p, const cmd_long *cmd);
	void translate_support_values(zelo_property *p, const cmd_real *cmd);
	void translate_support_values(zelo_property *p, const cmd_char *cmd, const VALUEMAP *map);
	void translate_support_values(zelo_property *p, const cmd_textlist *cmd, const VALUEMAP_STRING *map);
	void translate_support_values(zelo_property *p, const double *values, int n);
	/* 1 or the submit's result on success, else a negative code. */
	int set_propertyvalue_long(zelo_property *p, int idbits, cmd_long *cmd, double value, int sendnow);
	int set_propertyvalue_real(zelo_property *p, int idbits, cmd_real *cmd, double value);
	int set_propertyvalue_char(zelo_property *p, cmd_char *cmd, double value, char letter);
	int set_propertyvalue_char(zelo_property *p, cmd_char *cmd, double value, const VALUEMAP *map);
	int set_propertyvalue_text(zelo_property *p, cmd_textlist *cmd, double value, const char *text);
	int set_propertyvalue_text(zelo_property *p, cmd_textlist *cmd, double value, const VALUEMAP_STRING *map,
				   int idbits);
	int set_propertyvalue_mappedreal(zelo_property *p, int idbits, cmd_long *cmd, const double *table, int n,
					 double value, int sendnow);
	/* The working property of an id (null when the table has none). */
	zelo_property *get_work_property(int id) { return work_property(id); }

	/* The camera output and its stamps (viewtavo_output.cpp). */
	/* Read under the property lock: the copy thread asks it per frame. */
	int get_cameraoutput_type(streamtype &st, int frameindex) override;
	/* Bytes of n pixels of the stream: three components for the colour
	 * kinds, half for the half kinds, 3 per 2 pixels packed 12-bit. */
	static long long bytes_for_pixels(const streamtype &st, long long n);
	/* Read under the property lock too. */
	int get_append_footerinfo(int &bytes, int &offset) override;
	int getvalue_capability_lut_linearpointmax() override;
	int devsetdata_lut(void *rec, int size) override;
	int get_stamptype() override;
	int get_timestamp_timing(int &timing) override;
	int get_timestamp_type(int &type) override;
	int is_support_pixeltype_packedmono12() override;
	int is_delayed_unpack_12bitpack() override;
	/* The output word's packed kind for a grabber width between the
	 * model's threshold and twice it (1 when it applies), and the bit
	 * depth the grabber is to convert to (0x2000 when it cannot). */
	int packed_by_width(streamtype &st);
	void fit_grabber_bitdepth(streamtype &st);

	/* The capture's geometry (viewtavo_geometry.cpp): the unit in binned
	 * pixels, the grab area and the copy inside it (0: none can be
	 * captured), and the buffer layout made of them. */
	int get_grabareaunit(GRABAREAUNIT &unit, int bh, int bv) override;
	int get_grabarea(const GRABAREAUNIT &unit, GRABAREA &grab, GRABAREA &copy) override;
	int get_grabarea_onecamera_multiview(const GRABAREAUNIT &unit, GRABAREA &grab, GRABAREA &copy);
	int set_dimension_param(const streamtype &st, const GRABAREA &grab, const GRABAREA &copy, int offset) override;
	int is_onecamera_multiview_mode() override;
	/* The binning the areas use (vertical 1 in line and TDI modes); 0
	 * when the camera answers one below 1. */
	int get_view_binning(int &bh, int &bv);
	/* Bytes of n pixels in the grabber's buffer for a stream word. */
	static long long device_bytes_for_pixels(int32_t word, long long n);
	/* Where the copy starts in a primary buffer frame. */
	long long get_buffer_topoffset() const { return m_buffer_topoffset; }

	/* The sub-array command setters (viewtavo_subarray.cpp): a window in
	 * sensor pixels into the commands of the model's rules; 1 when done
	 * or nothing to do, else the first failing command's code. */
	int set_subarray_horz(int offset, int width);
	int set_subarray_vert(int offset, int height);
	int set_subarray_splitvert(int offset1, int offset2, int height1, int height2);
	int set_subarray_splithorz(int offset1, int offset2, int width1, int width2);
	int set_partialarea_vert(int offset, int height);
	int is_subarray_sendable(int horizontal);
	int is_subarray_step_maxbin();

	/* Readout-area helpers (viewtavo_readoutarea.cpp): the window
	 * properties that count now (none until the defaults are set up),
	 * the camera's own window cut (scan-mode type 31), and the horizontal
	 * window refitted to the packed 12-bit steps. */
	void update_properties_subarray_effective();
	int is_enable_camerasubarray();
	int adjust_horizontal_subarray_by_pixeltype();
	/* Writing a readout-area property (viewtavo_readoutareaset.cpp): the
	 * window checks, the binning scheme of the scan-mode type, the line
	 * interval's least count by the binning, the exposure re-expressed in
	 * the new window's counts. The four families of their own
	 * (viewtavo_readoutfamilies.cpp) take the write after the checks. */
	int update_exposuretime_on_changed_readoutarea();
	int check_readoutarea_window(zelo_property *prop, double value);
	int is_window_within_sensor(int width, int height);
	int run_binning_scheme(int type, int b, bool on, bool &windowreset);
	int run_binning_scheme_imageprocess(int b, bool on);
	void set_hln_minimum(int minimum);
	void set_hln_minimum_by_binning(int type, int factor);
	bool is_multiline_region_property(int id);
	void stack_full_sar(int binning);
	int set_propertyvalue_readoutarea_K1946(zelo_property *prop, double value);
	int set_propertyvalue_readoutarea_K5101_forYQJ(zelo_property *prop, double value);
	int set_propertyvalue_readoutarea_K30910_22(zelo_property *prop, int option, double value);
	int set_propertyvalue_readoutarea_K17816(zelo_property *prop, int option, double value);
	/* The two-view families' shared steps. */
	int readoutarea_twoview(zelo_property *prop, int option, double value, int type);
	int twoview_binning_scheme(bool split);
	/* Mask and multi-line regions (viewtavo_maskregion.cpp). */
	int setdata_maskregion(unsigned char *data, int size) override;
	int getvalue_capability_region_step(int &horizontal, int &vertical) override;

	/* Per-view copies of the two-view cameras (viewtavo_multiprop.cpp). */
	void on_init_multiprop() override;
	/* The number of copies of a property (0: none), and one of them. */
	int count_viewcopies(int id) const;
	zelo_property *get_viewcopy(int id, int copy);

	/* The frame bundle (viewtavo_framebundle.cpp): the frames per bundle
	 * the grabber's limits and a camera frame's bytes allow (0: none), the
	 * OMD letter the user's mode asks for, and the mode's value map. */
	struct FRAMEBUNDLELIMITS {
		int area;			// a grab area was found
		long long rowbytes, framebytes;	// one row and one frame step of the grab area
		long long min, max, valuedefault;
	};
	int get_framebundle_limits(FRAMEBUNDLELIMITS &limits);
	/* The latched answer while a capture runs (its frame and copy threads
	 * ask it per frame), else framebundle_emulation_setting's. */
	int is_framebundle_emulation() override;
	/* Whether the grabber bundles the frames: the bundle mode is on and the
	 * camera's own bundle format is not used (the command set's stream). */
	int framebundle_emulation_setting();
	int update_framebundle_mode();
	const VALUEMAP *framebundle_map();
	/* A window property as one view reads it (view 1 or 2). */
	zelo_property *view_property(int id, int view);

	/* The output data mode and the legacy data type
	 * (viewtavo_outputdata.cpp). */
	int set_propertyvalue_outputdatamode(zelo_property *prop, double value) override;
	int setvalue_datatype(int datatype) override;
	int get_buffer_frameorder(int &order) override;
	int reconfirm_support_streamtype(int flag) override;
	int is_support_bufproctype(int type) override;
	/* BIT PER CHANNEL by the model's colour rules; ADS with DXO and DCO
	 * switched off around it (restored when ADS is refused). */
	int set_bitperchannel(zelo_property *prop, int bits);
	int send_depth_packed(int bits, bool dxo, bool dco);
	/* The trigger bits of the legacy functions word: the kinds the
	 * model's trigger table has. */
	uint32_t trigger_functions();

	/* The readout-area refresh (viewtavo_readoutrefresh.cpp): the
	 * binning factors the grabber can take (ascending, no repeats), the
	 * capability and value phases; 0 from the binning part when SPX
	 * offers neither a list nor a range (the rest is left). */
	array_long filter_binning_factors(const array_long &factors, int taps_for_one, int taps_other);
	int update_readoutarea_binning();
	int update_readoutarea_capabilities();
	void update_readoutarea_values();
	/* Element `index` of a property array by its first id; null outside it. */
	zelo_property *array_property(int firstid, int index);
	/* The window part of that refresh (viewtavo_readoutwindow.cpp): the
	 * sub-array attributes, ranges and defaults (`tapmode`: the tap mode
	 * set the horizontal pair), partial area and slit height; the shifted
	 * ROI; the window at open and its hand-over to the setters. A pair is
	 * per view when it has copies and the view shows two views; its
	 * targets are the property, or copy 1 and the views' copies. */
	void declare_readoutwindow();
	void update_readoutwindow_capabilities(bool tapmode);
	void update_shiftroi_capabilities();
	void update_shiftroi_values();
	void update_readoutwindow_values();
	bool is_window_pair_perview(int id);
	void window_pair_targets(int id, zelo_property *out[3]);
	/* The legacy data-extraction capability word (update_capabilities). */
	uint32_t getvalue_capability_dataextraction() const { return m_capability_dataextraction; }

	/* The ranges of the image and buffer size copies of the two-view
	 * cameras (viewtavo_imageinfo.cpp): s the row step, F a frame's
	 * bytes without the footer. */
	void image_copy_ranges(long long s, long long F, long long footer, bool twoview, bool initial);
	void buffer_copy_ranges(long long s, long long F, long long footer, bool multiview);
	/* Model 97: the look-up window of its output at `bits` a pixel, to
	 * the grabber and the view's image processing. */
	void set_output_lutwindow(int bits, uint32_t layout);

	/* The family's answers to the frame path (the capture issue fills them). */
	int bufrecord() override;
	int wait_until_recover_trigger() override;
	/* When a fired frame is due in the buffer: the exposure, invalid
	 * period, readout and calibration the camera takes (kept at each
	 * update) plus the settings' lost-frame margin, and the rest of a
	 * bundle's frames (viewtavo_capture.cpp). */
	void update_estimated_buffefilled() override;
	double get_estimated_bufferfilled() override;
	int setvalue_scanspeed(int speed) override;
	int on_inquire_propertyvalue(zelo_property *prop, int id) override;
	int get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin) override;
	/* The sub-array's vertical unit in sensor pixels: the largest
	 * binning, the digital binning where that can be chosen, or the
	 * command's step where the model's split rule asks for it. */
	int get_subarray_vunit();
	/* A binning set through the old interface switches the sub-array
	 * off on the models that ask for it (viewtavo_readoutarea.cpp). */
	int on_setbinning(int binning) override;
	/* SPLIT VIEW, or a normal mode the camera settings read out as split
	 * view on a camera that splits (AMD 'W') or emulates it. */
	int is_sensormode_splitview() override;
	/* The binning the camera reads out, as its commands hold it, and the
	 * digital binning on top of it (1 where DIGITALBINNING HORZ or VERT
	 * cannot be read). */
	int get_binning(int &hbin, int &vbin) override;
	int get_digitalbinning(int &hbin, int &vbin) override;
	/* The sub-array unit stepping by the largest binning (viewtavo_geometry.cpp). */
	void apply_maxbin_step_horz(GRABAREAUNIT &unit, bool plain);
	void apply_maxbin_step_vert(GRABAREAUNIT &unit);
	int get_highcontrast_param(int &size, double *&weights, int &level, int &factor) override;
	int do_rec_bufframe(int index) override;

	/* Command submission: "1" is success or nothing to do. */
	int setup_tavocmd_default(VIEWERR &err, command *cmd, int force);
	int setup_tavocmd_ch_default(VIEWERR &err, command *cmd, int force);
	int inquire_tavocmd(VIEWERR &err, command *cmd);
	int _submit_common(VIEWERR &err, command *cmd, const char *text);
	int _submit_long(cmd_long *cmd, int value);
	int _submit_char(cmd_char *cmd, int letter, int force);
	int _submit_real(cmd_real *cmd, double value, int force = 0);
	int _submit_rgblong(cmd_rgblong *cmd, int a, int b, int c);
	int _submit_textlist(cmd_textlist *cmd, const char *text);
	int _submit(cmd_noparam *cmd);
	int _submit_MBS(cmd_MBS *cmd);
	int _submit_SDHV(cmd_SDHV *cmd, int a, int b, int c, int d);
	int _submit_SAR(cmd_SAR *cmd, int x, int y, int width, int height, int binning);
	int _submit_long2(cmd_long2 *cmd, int a, int b);
	int _submit_long4(cmd_long4 *cmd, int a, int b, int c, int d);
	/* Sends a checked command of several values and keeps them once the
	 * camera took it (viewtavo_submit.cpp). */
	template <class Cmd, class... Values>
	int submit_values(Cmd *cmd, Values... values);
	int _submit_DXS(cmd_DXS *cmd, unsigned char *mask);
	int _submit_LTD(cmd_LTD *cmd, int index, int count, LUTSEGMENT *segments);
	int _submit_DMX(cmd_DMX *cmd, int index, void *data, int length);
	void _stack_char(cmd_char *cmd, char letter);
	void _stack_long(cmd_long *cmd, int value);
	void _stack_sar(cmd_SAR *cmd, int x, int y, int width, int height, int binning);

	/* Get and set by request bits (the legacy parameter records). */
	int getex(cmd_long *cmd, int &value, unsigned requested, unsigned &done, unsigned bit, unsigned bit2 = 0);
	int getex(cmd_real *cmd, double &value, unsigned requested, unsigned &done, unsigned bit);
	int getex(cmd_time *cmd, double &value, unsigned requested, unsigned &done, unsigned bit, unsigned bit2);
	int getex(cmd_char *cmd, int &letter, unsigned requested, unsigned &done, unsigned bit);
	int getex(cmd_text *cmd, char *buffer, int size, unsigned requested, unsigned &done, unsigned bit);
	int getex(cmd_rgblong *cmd, int &a, int &b, int &c, unsigned requested, unsigned &done, unsigned bit);
	int getex(cmd_long *c1, cmd_long *c2, cmd_long *c3, int &a, int &b, int &c, unsigned requested,
		  unsigned &done, unsigned bit);
	int getex(cmd_SAR *cmd, int &x, int &y, int &width, int &height, int &binning, unsigned requested,
		  unsigned &done, unsigned bit);
	int getex(cmd_ADS *cmd, int &value, int &adjust, unsigned requested, unsigned &done, unsigned bit);
	int setex(cmd_long *cmd, int value, unsigned requested, unsigned &done, unsigned bit);
	int setex(cmd_char *cmd, int letter, unsigned requested, unsigned &done, unsigned bit);
	int setex(cmd_SAR *cmd, int x, int y, int width, int height, int binning, unsigned requested,
		  unsigned &done, unsigned bit);
	int setex(cmd_ADS *cmd, int value, int adjust, unsigned requested, unsigned &done, unsigned bit);
	int setex(cmd_long *c1, cmd_long *c2, cmd_long *c3, int a, int b, int c, unsigned requested,
		  unsigned &done, unsigned bit);
	int setex(cmd_real *cmd, double value, unsigned requested, unsigned &done, unsigned bit);
	int setex(cmd_time *cmd, double value, unsigned requested, unsigned &done, unsigned bit, unsigned bit2);
	int setex(cmd_text *cmd, const char *text, unsigned requested, unsigned &done, unsigned bit);
	int setex(cmd_noparam *cmd, unsigned requested, unsigned &done, unsigned bit);
	int setex_subarray_horz(int offset, int width, unsigned requested, unsigned &done, unsigned offsetbit,
				unsigned widthbit);
	int setex_subarray_vert(int offset, int height, unsigned requested, unsigned &done, unsigned offsetbit,
				unsigned heightbit);
	int set_subarray_sar(int x, int y, int width, int height, int binning);
	int flush_tavocmd();
	/* The view rebuilds and submits the multi-line pattern ("MBS"). */
	virtual int set_multiline_region();

	/* The legacy parameter records (viewtavo_param.cpp). */
	int refresh_K5006YGW(int all);

	/* Host-side correction data of the ALU type 10 cameras and the
	 * high-contrast emulation's kernels (viewtavo_calib.cpp). */
	int init_calibration_data();
	int uninit_calibration_data();
	void init_emulation_filter();
	int get_emulation_filter(int slot, const double *&kernel, int &size) const;

	/* The internal-trigger emulation mode ("internal.emulation" where the
	 * model allows it; bit 0 of the argument). The device's capture
	 * preparation asks it through the view base. */
	int get_internalemulation_mode() override { return tavocmd.internal_emulation; }
	void set_internalemulation_mode(int on) { tavocmd.internal_emulation = on & 1; }
	/* The emulation runs: its mode is on and TRIGGER SOURCE is INTERNAL.
	 * The device asks it when it starts a capture (the lost-frame timer
	 * of the first fire) and when its emulation thread fires. */
	int is_triggersource_internalemulation() override;
	/* The grabber makes the emulated internal trigger itself (its trigger
	 * generator, a bit of its GRABSPEC record's fourth word): the device
	 * then runs no emulation thread and the interface trigger repeats. */
	int is_support_internalemulation_selftrigger() override;
	/* What the model setup says of the device's open: the sensor reads
	 * out past its size (the old interface's full sub-array is the
	 * window's default, not its maximum), and the frame events are
	 * reported late by the delayed-frame time. */
	int is_use_overclock() override { return tavocmd.overclock(); }
	int is_use_delayedframe() override { return tavocmd.delayedframe_count; }

	/* The capture life cycle (viewtavo_capture.cpp), the model starts
	 * (viewtavo_starts.cpp) and the frame events (viewtavo_frames.cpp). */
	int preparecapture(int mode, int frames) override;
	int captureex(int count) override;
	int on_prepare_captureex(int &count) override;
	int on_start_capture(int count) override;
	int on_stop_capture(int stop) override;
	int idle() override;
	int firetrigger(int type, int param) override;
	/* Model 97: a software fire started this capture's calibration, so
	 * no other fire may reach the camera until the capture stops. */
	int is_capturing_calibration_with_softtrg_start() override;
	/* The view's interface-trigger option: the view has the grabber's
	 * interface trigger on (the kind it last gave is not 0); trigger
	 * notifications (fire type 4) are recorded only then. */
	int is_interfacetrigger_option() const { return m_interfacetrigger != 0; }
	/* Gives the grabber's interface trigger a kind and keeps it. */
	int set_grabber_interfacetrigger(int kind);
	int suspend_capture(int mode) override;
	int resume_capture() override;
	int is_busy() override;
	/* A calibration's finish that the status thread is making (ACT S, the
	 * corrections back on, the capture end) belongs to that calibration:
	 * the status waits for it, bounded, and reads busy while it lasts, so
	 * that the next start, which reads the status first, comes after the
	 * whole finish. */
	int getvalue_status(int &status, int quiet) override;
	int require_firetrigger_for_ccu(int on) override;
	int is_automatic_firetrigger_necessary(int code) override;
	/* Latches the capture kind and the bundle emulation too. */
	void latch_capture_settings(int on) override;
	int on_vvalidbegin(int frame) override;
	int on_vvalidend(int frame) override;
	/* The frame's host stamp held at the V-valid edge `timing` names. */
	void hold_vvalid_stamp(unsigned timing);
	int process_copied_frame(void *frame) override;
	void on_cycleend(int n) override;
	int on_start_capture_tavo(int count);
	int on_start_acquire_tavo2bt(int count);
	int on_start_acquire_k1946(int count);
	int on_start_acquire_K43896_11(int count);
	int on_start_capture_k50289();
	int on_start_capture_k50289_C01();
	int on_start_capture_k50289jig();
	int on_start_capture_k78561_01();
	int on_start_capture_k53110_10();
	int recover_missingframe_trouble();
	/* The capture's buffers (viewtavo_capturebuffers.cpp): frames written
	 * straight into the module's buffers, their markers and first-write
	 * offset, and the calibration's temporary buffers. */
	int is_necessary_alloc_direct(int flag) override;
	int is_extra_primary_buffer() override;
	/* One spare frame more in the module's set for a model with a point
	 * trigger (the external point of the area modes or of the lines). */
	int getcount_extraframe() override;
	/* Direct primary buffers, except for a two-tap line output, which
	 * the copy must put in pixel order. */
	int is_support_localprimarybuffer() override;
	int is_necessary_reset_alloc_on_capture() override;
	int is_necessary_replace_marker(int rec) override;
	int get_replace_markersize() override { return get_replace_markersize(0); }
	int get_replace_markersize(int rec);
	int get_firstwrite_bufferoffset() override;
	int is_necessary_to_capture_to_tempbuf() override;
	int prepare_temporary_buffer() override;
	int restore_original_buffer() override;
	/* Non-destructive readout's restart after a CDS cycle: the grabber
	 * held, "CAN", then running again ("MON" under the internal trigger). */
	int reset_non_destructive();
	/* Frame skipping of the bundle models: groups of n frames (0: off). */
	void arm_frameskip(int n);
	/* The calibration state (0x10000001 normal, 0x2000000x dark, 0x4000000x shading). */
	int32_t get_calibration_state() const { return m_cap.calibstate.load(); }
	int get_calibration_inprogress() const { return m_cap.calibrating.load(); }
	/* A frame between its V-valid begin and end. */
	int is_frame_in_readout() const { return m_cap.inreadout.load(); }
	/* Software-trigger emulation (the trigger-source setter switches it). */
	int is_softtrigger_emulation() const;
	void set_softtrigger_emulation(int on);
	softtrigemulation *get_softtrigemulation() const { return softtrig; }
	/* Host frame processing (viewtavo_process.cpp): 1 deliver, 0 drop. */
	int is_non_destructive_readout() const;
	int is_non_destructive_cds_process() const { return tavocmd.ndr_mode; }
	int process_non_destructive_readout(void *frame);
	int process_externalpoint_trigger(void *frame);
	int is_need_cmos_correct() const;
	int process_cmos_correct(void *frame, int already_subtracted);
	/* The CMOS correction data set of "CMOS MODE" 2 (1) or the others (0). */
	tavocmosdata &get_cmosdata(int set) { return m_cmosset[set & 1]; }
	void set_cmos_switches(unsigned bits) { m_cmosswitches.store(bits); }

	/* Bring-up and closing. */
	int setup_tavocmdwbl_default(VIEWERR &err, cmd_long *wbl);
	int send_all_tavocmd_at_initialize();
	int send_all_tavocmd_at_finalize();
	/* The camera's background and shading data ready after the bring-up's
	 * sampling commands; 1, or a negative code. */
	virtual int wait_backgrounddata_process(cmd_long *cmd);
	virtual int wait_shadingcorrectiondata_process(cmd_long *cmd);

	/* Calibration (the calibration status thread's calls). */
	virtual int get_calibrationstatus(int &status);
	virtual int process_correction_finish(int success);
	/* Calibration captures whose frames the camera samples (viewtavo_calibstatus.cpp). */
	int is_sampling_calibdata() override;
	/* The same for a capture of that kind (CAPKIND_*). */
	int samples_calibdata(int kind) const;
	int is_support_cancel_calibraiton_command(int mode);
	/* Whether the calibration status thread runs now. */
	int is_calibstatus_running();
	/* Ends a status thread still polling for an earlier calibration (its
	 * camera never left sampling after the cancel); before a new one starts.
	 * A thread that was finishing its calibration has finished by then:
	 * the start read the status first, which waited for that finish. */
	void end_stale_calibstatus();

	/* The ALU group's hooks behind viewgrab's dispatcher (viewtavo_alu.cpp):
	 * a negative result keeps the property's value, 4 means handled
	 * without storing it. */
	int set_propertyvalue_alu_capturemode(int mode) override;
	int set_value_tavo_ipr(char letter, unsigned on) override;
	int get_support_imageop(int &bits) override;
	int get_value_imageop(int &value) override;
	int set_propertyvalue_alu_imageop_mode(int mode) override;
	int set_propertyvalue_alu_imageop_frames(int n) override;
	int set_propertyvalue_alu_intensitylut(zelo_property *prop, int value) override;
	int set_propertyvalue_alu_analysisregion(zelo_property *prop, int value) override;
	int set_propertyvalue_alu_shadingcalib_capturechannel(int channel) override;
	int set_propertyvalue_alu_defectcorrect_mode(int mode) override;
	int set_propertyvalue_alu_hotpixelcorrect_level(int level) override;
	int get_propattr_tavo_avn(int &attr, const array_long *&values) override;
	int get_propvalue_tavo_avn(int &value) override;
	int set_propvalue_tavo_avn(int n) override;
	int get_propattr_tavo_rcn(int &attr, const array_long *&values) override;
	int get_propvalue_tavo_rcn(int &value) override;
	int set_propvalue_tavo_rcn(int n) override;
	/* The grabber spreads frames over its channels when every channel
	 * takes buffers and the window is full width; the grabber's result. */
	int update_channeldistribution();
	/* The high-contrast emulation (viewtavo_highcontrast.cpp): the mode's
	 * clip and kernel handed to the grabber's copy step. */
	int set_propertyvalue_alu_highcontrastmode(int mode) override;
	int set_highcontrast_emulation();
	int set_process_emulation_parameter() override;
	/* Data reduction (viewtavo_datareduction.cpp). */
	int get_support_datareduciton(int &bits) const override;
	int is_enable_combination_of_extraction_compression() override { return 0; }
	int is_enable_extraction() const override;
	int get_view2voffset_on_extraction(int &offset) const override;
	int get_propvalue_tavo_dxo(int &value) override;
	int set_propvalue_tavo_dxo(int value) override;
	int get_propvalue_tavo_dco(int &value) override;
	int set_propvalue_tavo_dco(int value) override;
	int set_datareduction_zelometa(const void *data, int length) override;
	/* The camera's background and shading calibration hooks behind
	 * viewgrab's dispatcher and calibration capture
	 * (viewtavo_calibhooks.cpp). */
	int get_support_tavo_bgc(int &kind) override;
	int get_propvalue_tavo_bgc(int &value) override;
	int set_propvalue_tavo_bgc(int value) override;
	int get_propattr_tavo_bgo(int &attr, int &min, int &max, int &step, int &valuedefault) override;
	int get_propvalue_tavo_bgo(int &value) override;
	int set_propvalue_tavo_bgo(int value) override;
	int get_propattr_tavo_bgn(int &attr, int &min, int &max, int &step, int &valuedefault) override;
	int get_propvalue_tavo_bgn(int &value) override;
	int set_propvalue_tavo_bgn(int value) override;
	int is_tavo_bgs_writable() override;
	int fire_tavo_bgs() override;
	int is_tavo_bgm_writable() override;
	int fire_tavo_bgm() override;
	int get_propattr_tavo_bgp(int &attr, const array_long *&pages) override;
	int get_propvalue_tavo_bgp(int &value) override;
	int set_propvalue_tavo_bgp(int page) override;
	int get_propattr_tavo_bgd(int &attr, const array_long *&pages) override;
	int set_propvalue_tavo_bgd(int page) override;
	int is_tavo_bgp_initialize_inhibit() override;
	int get_support_tavo_shc(int &kind) override;
	int get_propvalue_tavo_shc(int &value) override;
	int set_propvalue_tavo_shc(int value) override;
	int get_propattr_tavo_shc_target(int &attr, int &min, int &max, int &step, int &valuedefault) override;
	int get_propvalue_tavo_shc_target(int &value) override;
	int set_propvalue_tavo_shc_target(int value) override;
	int get_propattr_tavo_shn(int &attr, int &min, int &max, int &step, int &valuedefault) override;
	int get_propvalue_tavo_shn(int &value) override;
	int set_propvalue_tavo_shn(int value) override;
	int is_tavo_shs_writable() override;
	int fire_tavo_shs() override;
	int is_tavo_shm_writable() override;
	int fire_tavo_shm() override;
	int get_propattr_tavo_shp(int &attr, const array_long *&pages) override;
	int get_propvalue_tavo_shp(int &value) override;
	int set_propvalue_tavo_shp(int page) override;
	int get_propattr_tavo_shd(int &attr, const array_long *&pages) override;
	int set_propvalue_tavo_shd(int page) override;
	int is_tavo_shp_initialize_inhibit() override;
	/* The host-side calibration data loaders: no data set is known for
	 * any camera yet, so they find none (0). */
	int load_calibration_data(int page);
	int load_defectdata();
	int load_gainoffset_calibdata(const char *name);
	/* 1 when a calibration data set of this model pattern ('*' any rest,
	 * '?' any character, '#' a digit; null: any model) and this serial
	 * text (null: any) belongs to the camera (CAI T, CAI N); the second
	 * argument is not used. */
	int is_fit_calibdata(const char *model_pattern, const char *extra, const char *serial);
	/* SUBTRACT (1) or SHADING CORRECTION (0) switched on (2) or off. */
	int switch_correction(int value, int subtract);

	/* The ALU group's refresh (viewtavo_alufamily.cpp): one builder runs
	 * every camera family from its row (what it offers, its rules); the
	 * camera reads, the inter-frame processing's inhibit and the step
	 * after a calibration capture's last frame (viewtavo_aluinquire.cpp). */
	int is_support_luvari_alu() override;
	int is_tavo_sensormode_area() override;
	int inquire_propertyvalue_alu(zelo_property *prop) override;
	int inquire_propertyvalue_camerastatus(zelo_property *prop) override;
	int update_inhibit_properties_alu() override;
	/* Inhibits (1) or releases (0) one letter command; 1 or the send's code. */
	int update_inhibit_tavocmd(cmd_char *cmd, int inhibit);
	void do_make_delay(int code) override;
	/* do_make_delay's calibration finish, under the property lock. */
	void finish_calibration_capture(int mode);
	int alufamily_calibration_allowed(unsigned rules);
	int alufamily_outputunits(unsigned rules);
	void update_alufamily_support(const TAVOALUFAMILY &family);
	void update_alufamily_values(const TAVOALUFAMILY &family);
	void alufamily_samples(zelo_property *p, cmd_long *cmd, bool counts, unsigned rules);
	void alufamily_memory(zelo_property *page, zelo_property *store, int dark, bool allowed, bool accumulating,
			      unsigned rules);

	/* The system group's camera answer (viewtavo_system.cpp): SYSTEM ALIVE
	 * from the grabber, else from whether the camera answers "?VER". */
	int inquire_propertyvalue_system(zelo_property *prop) override;
	/* The test-pattern code TPS takes for a TEST PATTERN KIND. */
	static int testpattern_code(int kind);

	/* Exposure, synchronous timing, output trigger and master pulse
	 * (viewtavo_exposure.cpp, viewtavo_exposurerefresh.cpp,
	 * viewtavo_synctiming.cpp, viewtavo_outputtrigger.cpp,
	 * viewtavo_masterpulse.cpp). The trigger group meets them through
	 * update_lightsheet_perhsync_triggerdelay and
	 * calc_outputtrigger_delay_on_enable_hsync; the exposure setter reads
	 * the trigger group's grabber_pulse_exposure and trigger source. */
	int on_query_propertyvalue(zelo_property *p, double &value, int option) override;
	int on_query_propertyvalue_exposuretime(double &value, int option);
	/* Whether an exposure command type sends anything: one that refuses
	 * every value (or has no rule) leaves EXPOSURE TIME unwritable. */
	int is_exposure_settable(int type);
	int on_query_propertyvalue_internallinerate(double &value, int option);
	int on_query_propertyvalue_internallinespeed(double &value, int option);
	int on_query_propertyvalue_internallineinterval(double &value, int option);
	int _on_query_propertyvalue_internallineinterval(double &value, int option, int inverse);
	int on_query_propertyvalue_internalframerate(double &value, int option);
	int on_query_propertyvalue_internalframeinterval(double &value, int option);
	int on_query_propertyvalue_outputtriggerdelay(int channel, double &value, int option);
	int on_query_propertyvalue_outputtriggerperiod(int channel, double &value, int option);
	int on_query_propertyvalue_masterpulseinterval(double &value, int option);
	/* PGI for an interval in seconds, counted as MASTER PULSE INTERVAL
	 * counts it (the trigger group's pulse-generator set-up). */
	int submit_pulsegenerator_interval(double seconds);
	int get_delayed_frametime(double &seconds) override;
	int getvalue_vtransfertime(double &seconds) override;
	int getvalue_frameinterval(double &seconds) override;
	int setvalue_frameinterval(double seconds) override;
	/* The delay an HSYNC-sourced programmable output can take: below the
	 * line interval less the least period, on the delay's step. */
	static double calc_outputtrigger_delay_on_enable_hsync(double delay, double lineinterval, double minperiod,
							     double mindelay, double maxdelay, double step);
	/* "OPH" for the light-sheet readout; `p` may name INTERNAL FRAME
	 * INTERVAL with a value not stored yet. 1 or a negative code. */
	int update_lightsheet_perhsync_triggerdelay(zelo_property *p, double value);
	/* The exposure is held per view (copy 1 with copies 2 and 3). */
	int is_exposure_perview_holder();
	/* The exposure sent by the model's exposure command type. */
	int submit_exposure_by_type(int type, zelo_property *prop, int id, double value);
	int submit_exposure_rgb(zelo_property *prop, int channel, double r, double g, double b);
	int submit_exposure_lightsheet(zelo_property *prop, int id, double value);
	int finish_exposure_set(zelo_property *prop, int channel);
	void refresh_exposure_perview(zelo_property *prop);
	int update_exposure_attributes();
	void update_exposure_values();
	/* The exposure query's rounding of x (clamped) for an asked value. */
	int query_exposure_rounding(double &x, double asked, int option, double max, double step);
	/* A model whose timing tables are not known says so at its first
	 * exposure refresh only: it opens without EXPOSURE TIME. */
	int32_t m_exposure_unknown_told = 0;
	/* The bring-up's exposure command ("AET") got no reply the command
	 * took: the camera's exposure is not known. Until the camera answers,
	 * EXPOSURE TIME is asked of it before each read or write (volatile),
	 * so that no value stands in for the camera's. */
	int32_t m_exposure_unconfirmed = 0;
	int confirm_exposure();
	/* The trigger group: the source, mode and active model
	 * (viewtavo_triggermodel.cpp), the setter (viewtavo_triggerset.cpp),
	 * the refresh and queries (viewtavo_triggerrefresh.cpp); gating
	 * (viewtavo_gating.cpp). */
	/* A combination as the values of TRIGGER SOURCE, MODE and ACTIVE (0: none). */
	struct TRIGGERCOMBO {
		int source, mode, active;
	};
	/* The offers of one level: bit 1 << value of the sources, modes
	 * (PIV, START, MULTIGATE, SHIFTROI BURST) and actives. */
	struct TRIGGEROFFER {
		uint32_t sources, modes, actives;
	};
	/* The combination of a sensor trigger type by the slot table; 0 when
	 * no slot has the type. */
	static int triggercombo_of_type(int type, TRIGGERCOMBO &combo);
	/* The sensor mode the trigger model reads (AREA as PROGRESSIVE where
	 * the camera settings say so). */
	int get_trigger_sensormode();
	/* The present combination and the four offer levels L0-L3. */
	void get_trigger_offers(TRIGGERCOMBO &current, TRIGGEROFFER level[4]);
	int is_support_triggeractivepulse_on_interface() override;
	int is_support_triggeractivelevel_on_interface() override;
	void disable_softtrig_by_leveltrig() override;
	void use_triggersyncreadout_as_softtrig(int on) override;
	/* The same with the grabber's trigger-interval answer (1 when not asked). */
	int switch_softtrigger_syncreadout(int on);
	int getvalue_gating_supporttrigger(int &kinds) override;
	/* The camera setting "use.tdi.as.tdi_extended" where SENSOR MODE offers TDI EXTENDED. */
	int use_tdi_as_tdi_extend();
	/* The ESC letter of a connector position (see TAVO_COMMAND's trigger model). */
	char get_esc_letter(int position) const;
	int update_triggertimes_value();
	int on_query_propertyvalue_triggerdelay(double &value, int option);
	/* The light-sheet trigger delay, (first OPH value - max(second, the
	 * first's minimum)) x line interval; 0 without OPH or a line interval. */
	int get_lightsheet_triggerdelay(double &seconds);
	/* Sends OPH for a light-sheet delay in seconds (0: none); the send's result. */
	int send_lightsheet_triggerdelay(double seconds);
	int triggermode_to_triggerproperties(int mode, int &sensormode, int &source, int &triggermode,
					     int &active) override;
	int use_interfacetrigger(int kind) override;
	int get_gatingattr(_GATINGATTR &attr) override;
	int get_gatingvalue(void *value) override;
	int set_gatingvalue(void *value) override;
	int set_multigate_delay(double seconds);
	int set_multigate_width(double seconds);
	int submit_multigate_value(int &uso_sent, int &usw_sent);

	/* The sensor-mode group: the setter, its model branches and their
	 * letter tables (viewtavo_sensormode.cpp), the re-fits and the tail
	 * after a mode change (viewtavo_sensormodefollow.cpp), the companion
	 * properties (viewtavo_sensormodeprops.cpp) and the refresh
	 * (viewtavo_sensormoderefresh.cpp). */
	struct SENSORMODECHANGE;
	struct SENSORMODELETTERS;
	void sensormode_send_letters(SENSORMODECHANGE &c, const SENSORMODELETTERS &L);
	int set_sensormode_mode(SENSORMODECHANGE &c);
	int sensormode_branch_partialarea(SENSORMODECHANGE &c);
	int sensormode_branch_slitline(SENSORMODECHANGE &c);
	int sensormode_branch_esctdi(SENSORMODECHANGE &c);
	int sensormode_branch_splitview(SENSORMODECHANGE &c);
	int sensormode_branch_splitview_k102(SENSORMODECHANGE &c);
	int sensormode_branch_tabled(SENSORMODECHANGE &c);
	int sensormode_branch_generic(SENSORMODECHANGE &c);
	void sensormode_refit_area(SENSORMODECHANGE &c);
	void sensormode_refit_linetiming(SENSORMODECHANGE &c);
	void sensormode_refit_outputtrigger(SENSORMODECHANGE &c);
	int sensormode_tail(SENSORMODECHANGE &c);
	int set_sensormode_companion(zelo_property *p, int view, double value, const double *old, int copies);
	int set_sensormode_readoutdirection(zelo_property *p, int view, double value, const double *old, int copies);
	void update_sensormode_capabilities();
	void update_sensormode_values();
	char letter_of_amd() const;
	char letter_of_wrd() const;
	/* Readout speed, cooler, shutter, EM-gain warning, light mode, colour
	 * balance, sensitivity and contrast (viewtavo_readoutspeed.cpp,
	 * viewtavo_cooler.cpp, viewtavo_lightmode.cpp,
	 * viewtavo_sensitivity.cpp, viewtavo_contrast.cpp). */
	int set_readoutspeed_pair(int v);
	int set_readoutspeed_lightsheet(int v, uint32_t marks[2]);
	int get_idprop_for_idfeaturemode_temperature() override;
	int update_whitebalance_bank();
	int update_properties_sensitivity_directemgain(const TAVO_COMMAND &cmd, int capabilities, int values,
						       int initialising);
	int update_properties_contrast_directgain(const TAVO_COMMAND &cmd, int capabilities, int values,
						  int initialising);
	void update_tapcalib(cmd_long_ch &c, int firstid, int values, int capabilities);
	void update_contrast_perview(int capabilities, int values);
	int set_tapcalib(zelo_property *p, double v);
	/* The direct gains' tables (null: the model has none, or only part of
	 * it is known: no direct gain then). */
	void use_gaintables(const TAVOGAINTABLE *sensitivity, const TAVOGAINTABLE *contrast);

	/* Read access for the detection and the tests. */
	TAVO_COMMAND &get_tavocmd() { return tavocmd; }
	const char *get_port_suffix() const { return port_suffix; }
	const char *get_model_name() const { return model_name; }
	int get_inquire_interval() const { return inquire_interval_ms; }
	void set_inquire_interval(int ms) { inquire_interval_ms = ms; }
	/* The two property-update masks the accepted texts mark. */
	uint32_t get_updatemask(int i) const { return m_groupupdate[i & 1]; }
	const CAMERA_REGPARAM *get_regparam() const { return regparam; }
	/* What initialisation and open kept, for the tests. */
	int get_cmdattr_act() const { return cmdattr_act; }
	int get_stream_flags() const { return stream_flags; }
	int get_digitalbinning_support() const { return digitalbinning_support; }
	int get_driftbinning_offset() const { return driftbinning_offset; }
	int get_binning_resets_subarray() const { return binning_resets_subarray; }
	int get_recording_unsupported() const { return recording_unsupported; }
	int get_singlesnap_as_softtrigger() const { return singlesnap_as_softtrigger; }
	int get_capture_flags() const { return (int)capture_flags; }
	int get_model_flags2() const { return model_flags2; }
	int get_outputdatamode() const { return m_outputdatamode; }
	int get_storedsensormode() const { return m_storedsensormode; }
	int get_keepexposure_disabled() const { return m_keepexposure_disabled; }
	int get_cmos_switch(int i) const { return cmos_switches[i % 3]; }
	/* The interface level a property is offered from; 0 when the view has none. */
	int get_property_level(int id);
	grabbase3 *get_commgrabber() const { return m_commgrabber; }
	grabbase3 *get_grabber() const { return m_grabber; }

	/* Longest text a submit writes: the longer of a full multi-line pattern
	 * and a pixel mask, with the port suffix. */
	int get_submit_textcapacity() const;

protected:
	/* get_cameraoutput_type's work, its caller holding the property lock. */
	int cameraoutput_type(streamtype &st, int frameindex);
	static const TAVOGROUPROW *group_row(uint32_t bit);
	/* `copies` copies of a property; copy 1 of four gets the view
	 * information (two views, `viewflag`). */
	void add_viewcopies(int id, int copies, int viewflag);
	/* Sub-array helpers. */
	int effective_subarray_rule(int rule, int vertical);
	int set_subarray_by_sensormode(int offset, int size, int vertical);
	int set_subarray_horz_split(int offset, int width);
	int set_subarray_vert_split(int offset, int height);
	void stack_if_changed(cmd_long &cmd, int value);
	void mark_fbl_due();
	/* BIT PER CHANNEL's offered depths and attributes. */
	void update_bitperchannel_attributes(const streamtype &st);
	/* The mirrors the grabber undoes for this stream word. */
	void get_mirrors(uint32_t word, int &hmirror, int &vmirror);
	/* The tail both grab areas share: mirrors, planar colour, line modes,
	 * bundles, the grabber's say; `views` 2 for the two-view frame. */
	int finish_grabarea(const GRABAREAUNIT &u, GRABAREA &G, GRABAREA &C, const streamtype &st, int bh, int bv,
			    int W, int H, int hmirror, int vmirror, int e, int views);
	/* Marks the command's property groups in the update masks. */
	void mark_updated(const command *cmd);
	/* Exchange of one command text with the command's retries and
	 * time-out; `check` 1: check_response, 0: interpret_response. The
	 * retry rule: a read or write failure sleeps 100 ms and tries again, a
	 * refused reply tries again at once, any other failure stops (or
	 * tries again at once with `retry_other`). 1 or the last code. */
	int exchange_checked(VIEWERR &err, command *cmd, const char *text, int resets_timing, int check,
			     int retry_other, int notify);
	void copy_identity_strings(const VIEWSTRINGINFO &identity);
	/* The steps of initialize_tavo (viewtavo_init.cpp). */
	void apply_settings(const CAMERA_REGPARAM &settings);
	void read_grabber_spec();
	int check_clock();
	int read_grabber_feature(const char *name);
	int accepted_streamtype(int32_t type, int nonnegative);
	void probe_streamtypes();
	int probe_colorsupport();
	void adjust_model(const CAMERA_REGPARAM &settings);
	void adjust_big_sensor_models(const CAMERA_REGPARAM &settings);
	void adjust_by_cai_b();
	void set_trigger_defaults(const CAMERA_REGPARAM &settings);
	void setup_grablines();
	void setup_trigger_paths();
	void apply_cmdline(const char *cmdline);
	void set_output_orientation(int rotate);
	/* One record set (set 1) or read (set 0) by its layout. */
	void serve_param(const TAVOPARAM_RECORD &record, _ZELO_HDR_PARAM *block, int bytes, int set);
	void set_param_field(const TAVOPARAM_FIELD &field, uint8_t *record, unsigned requested, unsigned &done);
	void get_param_field(const TAVOPARAM_FIELD &field, uint8_t *record, unsigned requested, unsigned &done);
	/* The colour camera's output mode, data bits and exposure steps. */
	void setparam_K5006_first(uint8_t *record, unsigned requested, unsigned &done);

	/* The capture life cycle's state: written by the application's
	 * thread and the grabber's capture and copy threads, hence atomic. */
	struct capturestate {
		std::atomic<uint32_t> flags{0};		// TAVOCAP_* bits
		std::atomic<int32_t> calibrating{0};	// a camera-side calibration capture runs
		std::atomic<int32_t> calibstate{0};
		std::atomic<uint32_t> restore{0};	// 0x1 BGC was on, 0x2 SHC was on
		std::atomic<int32_t> calibframes{0};	// frames still to capture
		std::atomic<int32_t> calibends{0};	// frame ends to await (2, or -1 done)
		std::atomic<int32_t> extpoint{0}, extpoint_pending{0};
		std::atomic<int32_t> skip_n{0}, skip_begin{0}, skip_end{0}, skip_copy{0};
		std::atomic<int32_t> inreadout{0};	// a frame between V-valid begin and end
		std::atomic<int32_t> stopping{0};	// the copy path is asked to stop
		/* Held while a copied frame goes through the non-destructive
		 * cycle and while the stop ends that cycle, so that a cycle's
		 * restart (CAN, MON) never follows the stop's CAN. */
		std::mutex ndr_lock;
		std::atomic<int32_t> darkupdated{0}, shadingupdated{0};
		int32_t suspend_letter = 0;		// the ACT letter a resume restores
		int32_t mon_on_resume = 0;		// a suspend sent "CAN"
		int32_t kept_triggermode = 0;
		int32_t esc_restore = 0;
		std::atomic<int32_t> calibfire{0};	// a fire started this capture's calibration
		/* The running capture's kind and frame-bundle emulation
		 * (0: none latched; emulation 1 off, 2 on), taken at its start
		 * under the property lock for the frame and copy threads. */
		std::atomic<int32_t> kind{0}, bundleemulation{0};
	} m_cap;
	int32_t m_interfacetrigger = 0;	// the interface trigger kind the view last gave the grabber
	tavocmosdata m_cmosset[2];
	std::atomic<unsigned> m_cmosswitches{0};	// TAVOCMOS_* bits
	tavocdscycle m_cdscycle;	// the copy thread's CDS sums, per cycle
	copybands *m_processbands = nullptr;	// row workers of the host correction and CDS
	void prepare_processing_bands();
	/* The steps the capture code shares. */
	int capture_kind();
	/* The kind the frame hooks go by: the latched one while a capture
	 * runs, else capture_kind's. */
	int frame_capture_kind();
	int calibration_start_block(int dark, int letterform);
	/* The capture's calibration flag up, then the calibration running. */
	void mark_calibration_running(int dark);
	/* Sets the calibration state to `to` when it still holds `from`. */
	bool move_calibstate(int32_t from, int32_t to) { return m_cap.calibstate.compare_exchange_strong(from, to); }
	void switch_corrections_back();
	int submit_ACN(int count);
	int stop_scheme1();
	int stop_scheme3(int stop);
	int stop_lineflush();
	int stop_areaidle();
	int set_capture_bundleheight(int calibration);
	int submit_leaving_pending(cmd_char &cmd, char letter);
	int start_by_software(char &restorecmd);
	int rearm_by_scheme();
	int is_software_normal();
	int start_count(int count);
	int idle_lineflush();
	int restore_calibration_slot(int dark);
	int wait_readout_done();
	int frame_geometry(int &width, int &height, int &bits);

	TAVO_COMMAND tavocmd;
	CAMERA_REGPARAM *regparam;
	int32_t suspend_state[2];
	uint32_t capture_flags;
	int32_t primarybuffer_count;
	int32_t capture_bookkeeping[7];
	int32_t inquire_interval_ms;
	int32_t model_flags1;
	int32_t readoutspeed_value;
	int32_t model_flags2;
	syncMutex *port_mutex;
	qThreadCalibStatusTAVO *calib_status_thread;
	char port_suffix[16];
	char model_name[64];
	char version_text[16];
	void *cmos_param;
	void *cmos_data[2][3];
	int32_t emulation_filter_inuse;
	/* The high-contrast emulation's two kernels (slot A 3 x 3, slot B
	 * 5 x 5): constant tables, null and 0 until init_emulation_filter. */
	const double *emulation_filter[2];
	int32_t emulation_filter_size[2];
	softtrigemulation *softtrig;	// owned
	int32_t cmdattr_act;

	/* What initialisation keeps of the grabber and the settings. */
	int32_t grabber_coaxpress;     // the grabber's interface kind is 0x01
	int32_t frameskip;
	int32_t stream_flags;          // 0x1 0x24000C, 0x2 16 bits only, 0x4 0x8208 only, 0x8 0x900x
	int32_t digitalbinning_support;
	int32_t driftbinning_offset;
	int32_t binning_resets_subarray;
	int32_t recording_unsupported;
	int32_t singlesnap_as_softtrigger; // copied at open from the model state
	int32_t cmos_switches[3];      // dark subtraction, gain table, defect correction

	/* The identity texts the view shows (m_idstr points at them). */
	char m_text_cameraid[40];
	char m_text_bus[32];
	char m_text_driver[32];
	char m_text_busdetail[64];
	char m_text_version[64];
	char m_text_vendor[32];

	long long m_buffer_topoffset;

	/* Where each property's copies lie among the view base's. */
	enum { TAVOCOPY_KINDS = 12 };
	struct TAVOCOPY {
		int32_t id, base, count;
	};
	TAVOCOPY m_copies[TAVOCOPY_KINDS];
	int32_t m_copykinds;
	int32_t m_copynext;

	/* The window last handed to the sub-array setters, horizontal and
	 * vertical: offset, size, the second view's offset. */
	int32_t m_handedwindow[2][3]{};
	uint32_t m_capability_dataextraction = 0;
};

/* The detection and the factories (viewtavo_detect.cpp). */
viewtavo *query_and_new_viewtavo(const char *section, const CAMERA_REGPARAM &settings, grabbase3 *grabber,
				 grabbase3 *second);
viewtavo *new_fake_viewtavo(const char *section, const CAMERA_REGPARAM &settings, VIEWSTRINGINFO identity,
			    grabbase3 *grabber);
int inquire_cameramodel_tavo(qRegistry &registry, grabbase3 *grabber, VIEWSTRINGINFO &info, const char *port_suffix);
int get_tavo_regoption(qRegistry &registry, const char *section);
int is_multigrab_secondport(const char *model);
int open_port_if_necessary(portbase3 *port, char *model, int index, int options, int flag);
/* The port-level exchange: at most size - 1 characters up to and with the
 * carriage return, within the time-out; 1, or 0 when nothing came. */
int sendrecv(portbase3 *port, int timeout_ms, char *reply, int size, const char *text);

/* Initialisation helpers (viewtavo_init.cpp). */
int reset_camera_until_coming_to_consciousness(grabbase3 *grabber, const char *portsuffix);
int is_use_zelo30(const char *model, int reserved, int options);
