// What the two IIDC2 register views share: the register map and the
// settings copy they own, their identification texts, the property refresh
// in its fixed group order and the write and inquiry dispatch, and the
// property groups whose behaviour is the same in both (exposure, timing,
// image processing, contrast, sensor cooler), with the differences of the
// generic view and the USB3 view told where they arise. The generic view
// `viewiidc2` and the abstract view `viewiidc2base` (and through it the
// USB3 view) are siblings on this class; neither derives from the other.
//
// Sources by concern: viewiidc2common.cpp (life cycle, identity, versions,
// direct register access), viewiidc2common_dispatch.cpp (refresh, writes,
// inquiries, per-view copies), viewiidc2common_exposure.cpp,
// viewiidc2common_timing.cpp, viewiidc2common_alu.cpp,
// viewiidc2common_contrast.cpp, viewiidc2common_cooler.cpp,
// viewiidc2common_footer.cpp (footer records and stamps),
// viewiidc2common_system.cpp (system, readout speed),
// viewiidc2common_bundle.cpp (frame bundle), viewiidc2common_auxdata.cpp,
// viewiidc2common_trigger.cpp, _triggerrefresh.cpp and _triggermap.cpp
// (trigger), viewiidc2common_outputtrigger.cpp,
// viewiidc2common_sequential.cpp (sequential trigger and presets),
// viewiidc2common_masterpulse.cpp, viewiidc2common_synctiming.cpp
// (synchronous timing and the light-sheet pre-HSYNC delay),
// and viewiidc2common_groups.cpp (the groups whose views are still to come,
// with the whole-sensor frame geometry that capture needs meanwhile).
#pragma once

#include <stdint.h>

#include "viewgrab.h"

class myIIDC2;
class iidc2timinginfo;

// A decoded camera footer, also the option data of a multi-lock copy (20
// bytes): the microsecond counter, the frame and camera stamps, two further
// words and the image attribute of the USB3 cameras' footer.
struct STAMPINFO {
	uint32_t timecounter;
	uint16_t framestamp;
	uint16_t camerastamp;
	uint32_t word16;
	uint32_t word20;
	uint32_t imageattribute;
};
static_assert(sizeof(STAMPINFO) == 20, "STAMPINFO is 20 bytes");
struct CAMERA_REGPARAM;
struct _RECTANGLE_INQ;

// One meaning of a trigger parameter code: the TRIGGER SOURCE, TRIGGER
// MODE and TRIGGER ACTIVE values it stands for (0: the user's last value).
struct FGTRIGGERMAP {
	int32_t code;
	int32_t source;
	int32_t mode;
	int32_t active;
};
static_assert(sizeof(FGTRIGGERMAP) == 16, "FGTRIGGERMAP is 16 bytes");

// Row 0 is code 1; the all-zero row ends the table.
extern const FGTRIGGERMAP fgtrigger_map[];
// The row of a code: row 0 for code 1, the final zero row for an unknown
// code.
const FGTRIGGERMAP &fgtrigger_row(unsigned int code);

// Trigger switches of a view.
enum : uint32_t {
	TRIGGERSWITCH_SOFTWARESTART = 0x1, // internal trigger as a software START
	TRIGGERSWITCH_FIXEDCAPS = 0x2, // fixed trigger capabilities
	TRIGGERSWITCH_NOLEVEL = 0x4, // no level trigger
	TRIGGERSWITCH_MASTERPULSE = 0x8, // MASTER PULSE offered as a source
	TRIGGERSWITCH_FRAMEPULSE = 0x10, // master pulse no shorter than a frame
};

class viewiidc2common : public viewgrab
{
public:
	// `usbview` 1 for the USB3 view (and the views derived from it).
	explicit viewiidc2common(int usbview);
	~viewiidc2common() override;

	myIIDC2 *get_iidc2() const { return m_iidc2; }
	const CAMERA_REGPARAM &get_regparam() const { return *m_regparam; }
	// The image-format setting record of a sensor-mode index (10 words:
	// bits, pixel type, binning, subarray hpos, hsize, vpos, vsize, trigger
	// source, mode, active); null outside the view's records.
	const double *get_imageformat_record(int index) const;

	// Copy c (1 single view, 2 all views, 3 view 1, 4 view 2) of a property
	// with per-view copies; null without copies. The number of copies made.
	zelo_property *viewcopy(int id, int c);
	int get_viewcopycount();
	/* Support forwarders: 1 with the register map's answer, else "Not
	 * supported!" (the abstract view: unless the last error says more). */
	virtual int _getsupportimageformat(unsigned int &mask);
	// Also kept as the view's pixel format support word.
	virtual int _getsupportpixelformat(unsigned int &mask);
	virtual int _getsupportpixelsize(unsigned int &mask);
	virtual int _getsupportreadoutdirection(unsigned int &mask);
	virtual int _getsupporthighdynamicrangemode(unsigned int &mask);
	virtual int _getsupporttriggerparam(unsigned int &mask);
	virtual int _getsupportimagesize(_RECTANGLE_INQ &inq);
	virtual int _getsupportarrayofimagesize(_RECTANGLE_INQ &inq, unsigned int n);
	virtual int _is_support_extractionmode();
	virtual int _is_support_conversionfactor();
	virtual int _is_support_conversionfactor2();

	/* Versions and the user access block (viewiidc2common.cpp). */
	int check_camera_requestversion() override;
	virtual int check_zelo_limitedversion();
	int getuseraccessinfo(uint32_t *buffer, int bytes);
	int is_support_directio_user() override;
	int is_support_directio_highoffset() override;
	int getvalue_capability_directio_size(int &a, int &b, int &unit) override;
	int get_buffer_frameorder(int &order) override;
	int setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode) override;
	int is_camera_freerun() override;

	/* Refresh, writes and inquiries (viewiidc2common_dispatch.cpp). */
	int on_update_properties() override;
	/* Its update runs the refresh order over the groups: every read takes
	 * it under the lock held alone. */
	int needs_property_update() override { return 1; }
	int on_inquire_propertyvalue(zelo_property *p, int id) override;
	void on_init_multiprop() override;
	// INTENSITY LUT PAGE reaches the page write; the rest goes to the base.
	int set_propertyvalue_alu(zelo_property *p, double value) override;
	virtual int get_footerbytes();

	/* Groups of the refresh order. */
	virtual int update_properties_sensormode(int values, int attributes);
	virtual int set_propertyvalue_sensormode(zelo_property *p, int id, double value);
	virtual int update_properties_readoutspeed(int values, int attributes);
	virtual int set_propertyvalue_readoutspeed(zelo_property *p, double value);
	virtual int update_properties_trigger(int values, int attributes);
	void refresh_trigger_globalexposure();
	virtual int set_propertyvalue_trigger(zelo_property *p, double value);
	virtual int inquire_propertyvalue_trigger(zelo_property *p);
	virtual int set_triggermode_to_iidc2reg(int source, int mode, int active);
	virtual int update_properties_exposure(int values, int attributes);
	virtual int set_propertyvalue_exposure(zelo_property *p, int id, double value);
	virtual int update_properties_outputtrigger(int values, int attributes);
	virtual int set_propertyvalue_outputtrigger(zelo_property *p, int id, double value);
	int write_prehsynccount(zelo_property *p, double value, bool redelay);
	virtual int update_properties_masterpulse(int values, int attributes);
	virtual int set_propertyvalue_masterpulse(zelo_property *p, double value);
	virtual int inquire_propertyvalue_masterpulse(zelo_property *p);
	virtual int set_propertyvalue_masterpulse_interval(double value);
	virtual int update_properties_sensorcooler(int values, int attributes);
	virtual int set_propertyvalue_sensorcooler(zelo_property *p, double value);
	virtual int inquire_propertyvalue_sensorcooler(zelo_property *p);
	// The milliseconds that pace the temperature and cooler status reads
	// (the monotonic clock's).
	virtual uint64_t get_readingtick() const;
	// The cooler's error states past ERROR2 shown by their numbers (the
	// USB3 view); otherwise they show as none.
	virtual bool shows_further_coolererrors() const { return m_usbview != 0; }
	// The cooler switch depends on the camera's cooler type (the generic
	// view by its model switches; the USB3 view never).
	virtual bool reads_coolertype() const { return m_usbview == 0; }
	// The attribute of SENSOR TEMPERATURE TARGET for the camera's range:
	// writable and rounded into it when the range has more than one value
	// on a step.
	virtual uint32_t targettemperature_attribute(double min, double max, double step) const
	{
		return min != max && step != 0 ? 0x830000u : 0x10000u;
	}
	// The attribute of SENSOR COOLER FAN offering `values` states of the
	// camera's fan mask (0: the fan is left as it is): writable whatever it
	// offers.
	virtual uint32_t coolerfan_attribute(unsigned int, int) const { return 0x30000u; }
	virtual int update_properties_contrastenhance(int values, int attributes);
	// HIGH DYNAMIC RANGE MODE of the contrast group's refresh.
	virtual void update_property_highdynamicrange(int values, int attributes);
	virtual int set_propertyvalue_contrastenhance(zelo_property *p, int id, double value);
	virtual int update_properties_readoutarea(int values, int attributes);
	virtual int set_propertyvalue_readoutarea(zelo_property *p, int id, double value);
	virtual int _set_propertyvalue_readoutarea(zelo_property *p, int id, double value);
	// What every readout-area write passes first: a writable property that
	// takes the value, and no capture running or prepared.
	int check_readoutarea_write(zelo_property *p, double value);
	// A BINNING value below 100 bins both ways; from 100 on it is
	// horizontal x 100 + vertical (102 is 1 by 2).
	static void decode_binning(double value, int &hbin, int &vbin);
	// SENSOR MODE offering the modes given, in ascending order (choosable
	// when there are two or more).
	static void offer_sensormodes(zelo_property *mode, int *modes, int count);
	virtual int update_properties_alu(int values, int attributes);
	virtual int update_properties_auxdata(int values, int attributes);
	virtual int set_propertyvalue_auxdata(zelo_property *p, double value);
	virtual int update_properties_framebundle(int values, int attributes);
	virtual int set_propertyvalue_framebundle(zelo_property *p, double value);
	virtual int update_properties_sequentialtrigger(int values, int attributes);
	virtual int set_propertyvalue_sequentialtrigger(zelo_property *p, double value);
	virtual int update_properties_system(int values, int attributes);
	virtual int set_propertyvalue_system(zelo_property *p, double value);
	virtual int update_properties_synchronoustiming(int values, int attributes);
	virtual int set_propertyvalue_synchronoustiming(zelo_property *p, double value);
	virtual int update_properties_imageinformation(int values, int attributes);
	virtual int set_propertyvalue_imageinformation(zelo_property *p, double value);
	// BIT PER CHANNEL writes the pixel format; COLORTYPE is fixed.
	int set_propertyvalue_outputdatamode(zelo_property *p, double value) override;

	/* Sensor mode queries. */
	virtual int get_sensormodeindex(double mode);
	virtual int is_sensormode_kindof_lightsheet();

	/* Exposure (viewiidc2common_exposure.cpp). The underscored operations
	 * apply EXPOSURE TIME OFFSET; the others are the views' own. */
	virtual int _get_exposuretime_range(double &min, double &max, double &step, double &def);
	virtual int _set_exposuretime(double value, int refresh);
	virtual int _get_exposuretime(double &value);
	virtual int _setget_exposuretime(double &value, int refresh);
	virtual int _get_exposuredelay_range(double &min, double &max, double &step, double &def);
	virtual int _get_arrayofexposuretime(int element, double &value);
	virtual int _set_arrayofexposuretime(int element, double value, int refresh);
	virtual int _setget_arrayofexposuretime(int element, double &value, int refresh);
	int get_supportexposurecontrol(unsigned int &mask);
	int get_exposurecontrol(unsigned int &code);
	int set_exposurecontrol(unsigned int code);
	int is_exposurecontrol_off();
	// Per view: 0 all views, 1 view 1, 2 view 2.
	virtual int get_propertyvalue_multiple_exposuretimerange(double &min, double &max, double &step, double &def,
								 int view);
	virtual int get_propertyvalue_multiple_exposuretime(double &value, int view);
	virtual int set_propertyvalue_multiple_exposuretime(double value, int view);
	virtual int get_exposuretime_range(double &min, double &max, double &step, double &def);
	// Exposure values on the EXPOSURE TIME register's own grid, where a
	// write goes to that register as it is: a query answers the value the
	// register takes (ZELOERR_NOTIMPLEMENT elsewhere), and the offered
	// range and default are values it takes.
	int is_exposure_on_register();
	int query_exposuretime_on_register(zelo_property *p, double &value, int option);
	void exposure_range_on_register(double &min, double &max, double &def);
	int on_query_propertyvalue(zelo_property *p, double &value, int option) override;
	virtual int reflect_propertyvalue_exposuretime();
	virtual int reflect_propertyvalue_lineinterval();
	virtual int update_lightsheet_perhsync_triggerdelay(zelo_property *p, double value);
	virtual int on_query_propertyvalue_internallinerate(double &value, int option);
	virtual int on_query_propertyvalue_internallineinterval(double &value, int option);
	virtual int on_query_propertyvalue_internalframerate(double &value, int option);
	virtual int on_query_propertyvalue_internalframeinterval(double &value, int option);
	// Exposure time resolution in seconds (0: the register's step).
	double get_exposuretime_resolution() const { return m_exposureresolution; }

	/* Frame and sensor timing (viewiidc2common_timing.cpp). */
	virtual int get_baseclock(double &clock);
	virtual int get_sensor_readouttime(double &seconds);
	virtual int get_acutalframereadouttime(double &seconds);
	virtual int get_frameinterval(double &seconds);
	virtual int get_frame_lineinterval(double &seconds);
	virtual int get_linerate_range(double &min, double &max, double &step);
	virtual int get_linerate(double &value);
	virtual int set_linerate(double value);
	virtual int get_lineinterval_range(double &min, double &max, double &step);
	virtual int get_lineinterval(double &value);
	virtual int set_lineinterval(double value);
	virtual int get_linespeed_range(double &min, double &max, double &step);
	virtual int get_linespeed(double &value);
	virtual int set_linespeed(double value);
	virtual int get_exposuredelay(double &value);
	// The invalid exposure period the generic view computes (0: no rule).
	virtual int get_invalidexposureperiod(double &seconds);
	virtual int get_frameinterval_range(double &min, double &max, double &step);
	virtual int get_frame_lineinterval_range(double &min, double &max, double &step);
	// The clock HORIZONTAL LINE NUMBER counts in, for both its range and
	// its writes: in the generic view's light-sheet modes the sensor's own
	// (its timing object's), else the camera's base clock. 1 with a clock
	// above 0, else 0.
	int get_horizontalline_clock(double &clock);
	virtual int update_properties_timinginfo(int values, int attributes);
	double get_estimated_bufferfilled() override;
	virtual int is_horizontallinenumber_writable();
	virtual int _getsupporthorizontallinenumber(double &min, double &max, double &step, double &def);

	/* Image processing (viewiidc2common_alu.cpp). */
	int set_propertyvalue_alu_defectcorrect_mode(int mode) override;
	int set_propertyvalue_alu_hotpixelcorrect_level(int level) override;
	int set_propertyvalue_alu_intensitylut(zelo_property *p, int value) override;
	virtual int _is_support_intensitylutmode();
	virtual int _getsupportintensitylutmode(unsigned int &mask);
	virtual int _getsupporthotpixelcorrectionlevel(unsigned int &mask);
	int getvalue_capability_lut_linearpointmax() override;
	int devsetdata_lut(void *rec, int bytes) override;
	// The answer to a LUT the camera refused.
	virtual int lutwrite_refused() { return ZELOERR_INVALIDPARAM; }
	int reset_lutparam(int page, int first, int last);
	// The calibration properties of the USB3 view (nothing in the others).
	virtual int update_properties_alu_capturemode(int values, int attributes);

	/* Contrast enhancement (viewiidc2common_contrast.cpp). */
	int is_directgainmode_on();
	// The direct gain table's entry for a camera GAIN value, the value
	// clamped to the table.
	double directgain_of(double gainvalue) const;

	/* Sensor cooler (viewiidc2common_cooler.cpp). */
	virtual int _getsupporttemperaturereading(double &min, double &max, double &step, double &def);
	virtual int _getsupportcoolerstatus(unsigned int &mask);
	virtual int _getsupportcoolerfan(unsigned int &mask);

	/* Readout area, grab area and two-view readout
	 * (viewiidc2common_readoutarea.cpp). Sub-array properties are in sensor
	 * pixels; camera rectangles and grab areas in binned pixels. */
	int get_cameraoutput_type(streamtype &st, int frameindex) override;
	// The frame geometry of the base view with the appended footer, frame
	// bundles and the two views of one sensor.
	int set_dimension_param(const streamtype &st, const GRABAREA &area, const GRABAREA &user, int footer) override;
	// View 1 or 2 of split view and dual light sheet as the last frame
	// geometry set it: left, top, width, height, row bytes, frame bytes.
	int get_viewgeometry(int view, int32_t geometry[6]) override;
	int get_grabareaunit(GRABAREAUNIT &unit, int hbin, int vbin) override;
	int get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user) override;
	int get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin) override;
	// Widens a binned unit to the host's crop units; `binnedheight` is the
	// camera's full height before binning was applied.
	void apply_hostcrop_units(GRABAREAUNIT &unit, int binnedheight);
	// The grabber's unit in sensor pixels at the binning given (the view's
	// own when both are 0); `binnedheight` is its height before scaling.
	int scaled_grabareaunit(GRABAREAUNIT &unit, int &hbin, int &vbin, int &binnedheight);
	// Both areas in split view and dual light sheet: `type` 0 the user
	// offsets of the sub-array properties, 1 of view 1, 2 of view 2.
	int get_grabmultiarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user, int type);
	// The two views' rectangles (one common size); 0 when invalid.
	int property2multiviewparam(int *left, int *top, int &width, int &height);
	int set_propertyvalue_readoutmultiarea(zelo_property *p, int id, double value);
	virtual int is_enable_cropping_image_by_host();
	int wait_until_recover_trigger() override;
	int get_binning(int &hbin, int &vbin) override;
	// The camera's binning (1 by 1 for a factor of 0).
	virtual int _getvaluebinning(int &hbin, int &vbin);
	virtual int get_hmax_vmax(int hbin, int vbin, int &hmax, int &vmax);
	virtual int is_subarraymode_actualon();
	// The camera rectangle for the sub-array as its properties stand; the
	// full area while the view opens or SUBARRAY MODE is off (0: invalid).
	virtual int property2subarrayparam(int &hpos, int &vpos, int &hsize, int &vsize);
	// BINNING's value list and the binning bits of the function word.
	virtual int update_capability_binning(int attributes);
	virtual int _getsupportbinning(unsigned int &hmask, unsigned int &vmask);
	// The horizontal sub-array again on the packed 12-bit steps.
	int adjust_horizontal_subarray_by_pixeltype();
	// The early Darova firmware's narrow sub-array rewritten.
	int update_readoutarea_for_tavodarova();
	// Camera settings of the readout area the two views keep: the camera
	// reads its columns or counts its rows from the other edge, the early
	// Darova firmware, the model read only full width with a centred band.
	virtual int is_horizontalmirror() const { return 0; }
	virtual int is_verticalmirror() const { return 0; }
	virtual int is_darova_earlyfirmware() const { return 0; }
	virtual int is_centredband_model() const { return 0; }
	// The model sends plain mono frames whatever its pixel format says
	// (the IIDC2 base camera of the generic view).
	virtual int is_monooutput() const { return 0; }
	// The image-format switch: re-applies the settings kept for the sensor
	// mode (the generic view's form; the abstract view has its own).
	virtual int update_imageformat();
	// A sensor-mode value from an IMAGE FORMAT code.
	int sensormode_of_imageformat(unsigned int code);
	// Before SELECTED LINES is entered: the blocks checked and their mask
	// written (the USB3 view; 1 elsewhere).
	virtual int write_selectedlines_for_mode();
	virtual int update_properties_highdynamicrangemode();
	virtual int get_extrawidth_setting() const { return 0; }
	int setvalue_scanspeed(int speed) override;

	/* Frame footers and stamps (viewiidc2common_footer.cpp). */
	int attachbuffer(void **frames, int count, int option) override;
	int releasebuffer() override;
	// One zeroed footer record per stamp slot, handed to the grabber.
	int attach_footerarray(int count);
	int release_footerarray();
	int is_footertype_array() override { return 1; }
	// Record frame modulo the count; null without a footer array.
	void *get_footer_pointer(int frame) override;
	int get_stamptype() override;
	int update_footerinfo() override;
	int on_vvalidend(int index) override;
	// Footer record `index` decoded; fields the record is too short for
	// stay as the caller zeroed them.
	int get_iidcusb3_stampinfo(STAMPINFO &info, int index);
	int reset_stamp() override;
	int get_multilock_optionsize(int &bytes) override;
	int get_multilock_optiondata(int frame, void *data, int bytes) override;
	int interpret_optiondata(const void *data, void *info) override;
	int get_imageattribute_availableflag() override;
	int get_zelofooter_imageattribute_bitmask_readoutdir() override;
	// The footer appended to the image data (IMAGE FOOTER FORMAT 3).
	int _get_append_footerinfo(int &bytes, int &offset);
	int get_footercounter() const { return m_footercounter; }
	// IMAGE FOOTER FORMAT, the stamp producers and IMAGE CAMERA STAMP, set
	// up while the view opens.
	void update_properties_stampinfo(int values, int attributes);
	int get_footercount() const { return m_footercount; }

	/* Frame bundle (viewiidc2common_bundle.cpp). */
	virtual int _getsupportframebundlemode(unsigned int &mask);
	// The largest bundle number that keeps a bundle within one full frame;
	// 0 for no limit.
	virtual int get_restricted_framebundlenumbermax();
	virtual int is_framebundle_unrestricted();
	// Whether FRAMEBUNDLE MODE offers ON, the camera having it, under a
	// bundle limit of `restrictedmax` (0 none): the USB3 view always (its
	// number range collapses instead), the generic view only while more
	// than one frame fits.
	virtual bool offers_framebundle_on(int restrictedmax) const { return m_usbview || restrictedmax > 1; }
	int turn_off_framebundlemode_forcibly();

	/* System and readout speed (viewiidc2common_system.cpp). */
	int inquire_propertyvalue_system(zelo_property *p) override;
	virtual int _getsupportreadoutspeed(double &min, double &max, double &step, double &def);
	// The camera's speed code for a READOUT SPEED value (the USB3 view's V3
	// emulation translates it).
	virtual unsigned int get_actualscanspeed(unsigned int code);
	virtual int is_v3_emulation() { return 0; }
	// 1 while READOUT SPEED is kept by the view instead of the camera.
	virtual int is_readoutspeed_keptbyview();
	virtual void after_readoutspeed_write(zelo_property *p);

	/* Data reduction (viewiidc2common_datareduction.cpp). */
	virtual int _getsupportextractionmode(unsigned int &bits) const;
	virtual int _getsupportcompressionmode(unsigned int &bits) const;
	int get_support_datareduciton(int &bits) const override;
	int is_enable_extraction() const override;
	// Extraction only without a subarray; the smallest subarray height for
	// it (0: any).
	virtual int is_extraction_fullframeonly() const;
	virtual int get_extraction_minheight() const;
	int get_propvalue_tavo_dxo(int &value) override;
	int set_propvalue_tavo_dxo(int value) override;
	// The view base's refresh, after switching the camera's extraction off
	// when the refresh is to offer only OFF.
	int update_properties_datareduction(int values, int attributes) override;
	int get_propvalue_tavo_dco(int &value) override;
	int set_propvalue_tavo_dco(int value) override;
	virtual int _getsupportextraction_startlineindex(double &min, double &max, double &step, double &def);
	virtual int _getsupportextraction_writelinecount(double &min, double &max, double &step, double &def);
	// The region step of the generic and the USB3 view: the line step of
	// the camera's extraction data across and down, else the view base's.
	int extraction_region_step(int &h, int &v);
	// One run of equal bit rows: `bytes` bytes for `lines` lines from
	// `startline`; 1 when the camera took it.
	virtual int write_extractionrun(const uint8_t *row, int bytes, int startline, int lines);
	// Clears the camera's extraction data for a `width` x `lines` sensor.
	int reset_extractionwritedata(int width, int lines);
	int setdata_maskregion(unsigned char *map, int bytes) override;
	int set_datareduction_zelometa(const void *record, int bytes) override;

	/* Auxiliary data (viewiidc2common_auxdata.cpp). */
	int is_support_auxdata() override;
	int getvalue_localbuffer_auxdata(int &bytes, int &count) override;
	int get_auxdata(char *buffer, int buffersize, int index, int &bytes);
	int devgetdata_auxdata(void *rec, int bytes) override;

	/* Trigger (viewiidc2common_trigger.cpp, the refresh in
	 * viewiidc2common_triggerrefresh.cpp). */
	// 1 when the camera takes the pair of TRIGGER SOURCE and TRIGGER MODE.
	virtual int is_support_triggermode(int source, int mode);
	// The camera's trigger parameter code; the emulated internal trigger
	// reads as code 1 while TRIGGER SOURCE shows INTERNAL.
	virtual int get_triggermode_from_iidc2reg(unsigned int &code);
	virtual int is_triggertimes_effective();
	virtual int _getsupportacquiretriggermode(unsigned int &mask);
	virtual int _getsupporttriggerdelay(double &min, double &max, double &step, double &def);
	virtual int _getsupporttriggertimes(double &min, double &max, double &step, double &def);
	virtual int _getsupportexternalsynchronousspeed(unsigned int &mask);
	// The software trigger: waits until the camera took it, at most the
	// time-out of get_firetrigger_timeout.
	int firetrigger(int type, int param) override;
	int is_necessary_prepare_lostframe_timer_before_firetrigger() override { return 1; }
	// The buffer-filled estimate in whole milliseconds (0: the register
	// map's own bound).
	int get_firetrigger_timeout();
	// The trigger switches of the view (TRIGGERSWITCH_*).
	virtual uint32_t get_triggerswitches() const { return 0; }
	virtual void clear_softwarestart_emulation() {}
	// TRIGGER SOURCE stays as it is during capture (USB3 camera types).
	virtual int is_triggersource_locked() const { return 0; }
	// The last TRIGGER DELAY written on the application's request.
	double get_storedtriggerdelay() const { return m_storedtriggerdelay; }
	// The trigger writes: TRIGGER DELAY, and the properties that make the
	// trigger setting (source, mode, active, internal trigger handling).
	int set_triggerdelay(zelo_property *p, double value);
	int set_triggersetting(zelo_property *p, double value);
	// Words 7 to 9 of the image-format records: source and mode in all,
	// active in the records of the present kind of sensor mode.
	void store_trigger_in_records(int source, int mode, double active);
	// The trigger refresh after the source, mode and active lists: the
	// other properties' support, TRIGGER DELAY's range, the values.
	void update_triggersupport_more();
	void update_triggerdelay_support(int source, int mode);
	void update_triggervalues_more();
	// The preset feature element of `id` in `array` (0 gain, 1 exposure
	// time, 2 trigger delay); -1 when `p` is none of them.
	int presetfeature_index(const zelo_property *p, int &array);


	/* Sequential trigger and presets (viewiidc2common_sequential.cpp). */
	virtual int update_properties_presetfeature(int values, int attributes, int maxcount);
	virtual int setget_propertyvalue_presetfeature(zelo_property *p, double &value);

	/* Output trigger (viewiidc2common_outputtrigger.cpp). */
	virtual int _getnumberof_outputtrigerconnector(unsigned int &n);
	virtual int _getsupportoutputtriggersource(unsigned int &mask, unsigned int timer);
	virtual int _getsupportoutputtriggerkind(unsigned int &mask, unsigned int connector);
	virtual int _getsupportoutputtriggerbasesensor(unsigned int &mask, unsigned int connector);
	virtual int _getsupportoutputtriggerdelay(double &min, double &max, double &step, double &def,
						  unsigned int timer);
	virtual int _getsupportoutputtriggerperiod(double &min, double &max, double &step, double &def,
						   unsigned int timer);
	virtual int _getsupportoutputprehsync_delaynumber(double &min, double &max, double &step, double &def);
	virtual int _getsupportoutputprehsync_pulsenumber(double &min, double &max, double &step, double &def);
	// The default OUTPUT TRIGGER BASE SENSOR of a connector.
	int get_default_basesensor(int connector);
	// Whether the connectors' sources default to the source the first
	// connector had at open (the CoaXPress view's rule; the generic and the
	// USB3 view keep the property's default).
	virtual bool keeps_outputsource_default() const { return false; }
	// Whether OUTPUT TRIGGER PRE HSYNC COUNT acts: in the light-sheet
	// modes.
	virtual bool is_prehsynccount_effective() { return is_sensormode_kindof_lightsheet() != 0; }

	/* Master pulse (viewiidc2common_masterpulse.cpp). */
	// The smallest MASTER PULSE INTERVAL the view allows now.
	double get_minimum_masterpulseinterval();
	// The interval the default-value setup wrote (0: the range's default).
	virtual double get_masterpulse_default() const { return 0; }

	/* Synchronous timing (viewiidc2common_synctiming.cpp). */
	virtual int is_support_kindof_lightsheet();
	virtual int _set_horizontallinenumber(double n);
	// The generic view's exposure timing: its supported set (bits 0x1,
	// 0x2, 0x4, 0x8) and present code (0: none).
	virtual int get_exposuretiming_set() { return 0; }
	virtual int get_exposuretiming_code() { return 0; }

protected:
	/* The PIXEL FORMAT code for data type `type` while the capture is idle:
	 * 1 with `format` set, 0 when the view already has the type (nothing
	 * to write), else the refusal. */
	int datatype_pixelformat(int type, unsigned int &format);
	/* Property helpers: the work property of an id and its state. */
	zelo_property *prop(int id) { return work_property(id); }
	// An element of an array property by its id (PRESET FEATURE EXPOSURE
	// TIME[0] is 0x902000); null when no array has it.
	zelo_property *arrayelement(int id);
	// Hides a property from every application (interface level 9999).
	void hide_property(int id);
	static bool readable(const zelo_property *p);
	static bool writable(const zelo_property *p);
	static bool effective(const zelo_property *p);
	// The value when the property is readable, else `fallback`.
	double value_of(int id, double fallback = 0);
	bool value_is(int id, double v);
	// Offers the ascending list: readable with one value, readable and
	// writable with more; `busylocked` keeps it fixed during capture.
	static void offer(zelo_property *p, const array_long &list, bool busylocked);
	// The refresh sets of the view base: values [0], attributes [1].
	void mark_values(uint32_t bits) { m_groupupdate[0] |= bits; }
	void mark_both(uint32_t bits) { mark_groupupdate(bits); }
	// The same from outside a property write or refresh, also from the
	// calibration's status thread: the words are atomic and the refresh
	// takes them in one step each, so no mark is lost and no lock is
	// waited for (a stop joins that thread under the property lock).
	void mark_both_async(uint32_t bits) { mark_groupupdate(bits); }
	// Applies the users' last exposure values again in the ROI switching
	// sensor mode (the abstract view's form); 0 outside that mode.
	int reflect_exposuretime_roiswitching();
	// EXPOSURE TIME OFFSET, 0 when it cannot be read.
	double get_exposureoffset();
	// The buffer-filled estimate; `ownchecks` adds the auxiliary-data
	// check and the sequential trigger delay of the two views, `linecheck`
	// the USB3 view's LINE sensor mode.
	double estimate_bufferfilled(int ownchecks, int linecheck);
	// Register failures as the view reports them; the abstract view maps
	// them through the camera's last error, the generic view answers the
	// default.
	virtual int mapped_error(int code) { return code; }

	// The write dispatch by group the generic and the USB3 view share,
	// under the view's property-update lock.
	int dispatch_set_propertyvalue(zelo_property *p, int id, double value);
	int dispatch_group(zelo_property *p, int id, double value);
	// The copy of EXPOSURE TIME that stands for the current views.
	zelo_property *selected_exposurecopy();

	// Identification: text slot `slot` of the view base from `text`, cut to
	// `bytes` - 1 characters.
	void set_idtext(int slot, char *storage, int bytes, const char *text);
	// A device string register read into a terminated buffer of `bytes`
	// bytes (the last byte always 0); false when unreadable.
	bool read_devstring(unsigned int id, char *text, int bytes);
	// Identity texts the grabber knows, each into its storage and view
	// text slot (one byte short of the storage: the last stays 0).
	struct grabberstring {
		int id;
		char *text;
		int bytes;
		int slot;
	};
	void read_grabberstrings(const grabberstring *rows, int count);
	// MINIMUM ZELO VERSION (required runtime) and ORIGINAL MODEL NAME
	// into their text slots, where the camera has them.
	void read_versiontexts();
	// Direct register access of the user area (type 1) and of the high
	// offset (type 2).
	int directio(void *rec, int bytes, int write);
	// The default-value step that reads the camera, switched to an image
	// format, into image-format record `index`.
	void fill_imageformat_record(int index, int arrayofimagesize);
	// Clears the camera's extraction data for the sensor.
	virtual int reset_extractionwritedata();
	// Readout area helpers: a sub-array write to the camera (single or two
	// views), the rows sharing a binning, the property roll-back value.
	int write_subarray(zelo_property *p, int id, double value);
	// The single-area rectangle of the SUBARRAY properties to the camera
	// when it differs from the camera's.
	int write_camerarectangle();
	void store_binning_in_records(double value);
	void refresh_selectedlines();
	// Host-cropping minimum units (horizontal, vertical; 0 none).
	int32_t m_hostcrop[2];
	// The two views' records of the frame geometry (count 0: none).
	int32_t m_viewgeometry[2][6];
	int32_t m_viewgeometrycount;

	myIIDC2 *m_iidc2;
	CAMERA_REGPARAM *m_regparam;
	const int m_usbview;

	// Identification texts.
	char m_bus[64], m_busdetail[64], m_busmanufacturer[64], m_driverversion[64];
	char m_cameraversion[64], m_vendor[64], m_model[64], m_cameraid[32];
	char m_requiredruntime[64], m_originalmodel[64];

	// Limited-version list, ending with a null entry.
	const char *const *m_ltvarray;
	uint32_t *m_useraccess;
	double m_exposureresolution;
	uint32_t m_precapturemode;
	// Option word of the abstract view: bit 0 ACQUISITION COMMAND takes 9,
	// bit 2 high-offset direct IO, 0x400 no capture-capability flags, 0x800
	// own exposure queries, 0x4000 the exposure range of the line modes from
	// EXPOSURE TIME (the generic view uses none of them).
	uint32_t m_options;
	uint32_t m_softdipswitch;
	uint32_t m_currentpixelformat;
	uint32_t m_pixelformats;
	uint32_t m_footerinq;
	uint32_t m_footerbytes;
	// The largest camera footer the view keeps records of: a camera that
	// announces more (FOOTER SIZE is the camera's word) gets no footer
	// array and host stamps, rather than a block of records multiplied by
	// the frame count.
	enum : uint32_t { FOOTER_BYTES_MAX = 0x10000 };
	bool footer_kept() const { return m_footerbytes > 0 && m_footerbytes <= FOOTER_BYTES_MAX; }
	uint32_t m_headersize;
	int32_t m_externalsyncnumber;
	// The last TRIGGER DELAY written on the application's request.
	double m_storedtriggerdelay;
	// MASTER PULSE INTERVAL's smallest value as the camera's range gave it.
	double m_masterpulseminimum;
	// OUTPUT TRIGGER SOURCE of the first connector as the camera had it at
	// open (0: not read), where the view keeps it as the default.
	double m_outputsourcedefault;

	// Set at open when the camera runs in factory mode and the OEM mode
	// allows it: properties, capabilities and defaults stay empty.
	int32_t m_factorymode;
	int32_t m_openedonce;
	// OEM switches: bit 0 factory mode allowed (0x400), bit 1 user direct
	// IO (0x800), bit 2 auxiliary data (0x1000).
	uint8_t m_oemswitches;

	// Generic view: model kind and the model's switches the shared groups
	// read (all 0 in the USB3 view).
	int32_t m_modelkind;
	int32_t m_withhold; // LUT, hot-pixel level, temperature and status withheld
	int32_t m_lutcheck; // check flag of the LUT write
	uint8_t m_coolerswitches; // bit 0 no SENSOR COOLER for cooler type 1, bit 1 no fan
	uint32_t m_coolertype;
	int32_t m_stopmasterpulse_for_exposure; // view switch bit 3
	iidc2timinginfo *m_timing;

	// Sensor cooler: ticks of the last temperature and status reads.
	uint64_t m_tick_temperature;
	uint64_t m_tick_coolerstatus;
	int32_t m_temperature_read;
	int32_t m_coolerstatus_read;

	// Image-format setting records by sensor-mode index.
	enum { IMAGEFORMAT_RECORDS = 9, IMAGEFORMAT_WORDS = 10 };
	double m_formatrecords[IMAGEFORMAT_RECORDS][IMAGEFORMAT_WORDS];
	int32_t m_formatrecordcount;

	// Footer records: one block of m_footercount x m_footerinuse bytes and
	// the pointers into it; the counter of footers decoded since capture
	// preparation (kept modulo the count).
	uint8_t *m_footerblock;
	void **m_footerpointers;
	int32_t m_footercount;
	int32_t m_footerinuse;
	int32_t m_footercounter;
	// The stamp source chosen at the footer attach (1 host, 3 footer
	// counter, 6 host with line-footer frame stamps) and the footer format
	// read then (1 NONE, 2, 3, 30, 31).
	int32_t m_footerstamptype;
	int32_t m_footerformat;
	int32_t m_appendfooteroffset;
	// The footer format of the records: IMAGE FOOTER FORMAT when readable,
	// else the one read at the attach.
	int footerformat();
	// Decodes the footer of the next frame (or bundle) into the stamp ring;
	// `attribute` also keeps the image attribute.
	int decode_nextfooters(int attribute);
	void store_footerstamps(const STAMPINFO &info, int attribute, int hoststamp);

	// Per-view copies: m_multiprop[4 * k + c - 1] is copy c of the k-th
	// property of viewcopy_ids.
	static const int viewcopy_ids[];
	int32_t m_viewcopies;

private:
	viewiidc2common(const viewiidc2common &) = delete;
	viewiidc2common &operator=(const viewiidc2common &) = delete;
};
