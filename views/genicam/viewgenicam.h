/*
 * The GenICam camera view: a grabber-backed view for cameras whose every
 * setting is a named GenICam feature, read and written through the grabber's
 * three feature operations (attribute, get, set). It sends no serial
 * commands and writes no registers of its own but the direct register
 * features and the grabber's memory blocks.
 *
 * The class is split by concern:
 *   viewgenicam.cpp           factory, life cycle, capture hooks, stamps
 *   viewgenicam_feature.cpp   feature records, typed operations, value maps
 *   viewgenicam_accessor.cpp  accessors: numbers, modes, geometry, pattern
 *   viewgenicam_timing.cpp    accessors: exposure, line timing, gain
 *   viewgenicam_property.cpp  refresh cycle, capabilities, writes, queries,
 *                             capture mode and calibration properties
 *   viewgenicam_trigger.cpp   trigger properties
 *   viewgenicam_readout.cpp   binning, readout area, grab areas, image info
 *   viewgenicam_groups.cpp    sensor, exposure, timing, cooler, gain, system
 *                             and output data groups
 *   viewgenicam_calib.cpp     camera-side dark and shading calibration
 *   viewgenicam_directio.cpp  direct I/O and the old IO1394 blocks
 *
 * Nothing in the camera module's discovery creates this view; new_viewgenicam
 * is its factory for callers that know their camera.
 *
 * Threads: the application's thread (under the device's locks) runs every
 * operation but the calibration status thread's (get_calibration_status,
 * on_calibration_progress, finish_correction_processing) and the stamp hooks
 * (the grabber's capture thread). The calibration state the status thread
 * shares with the application's stop is atomic: each part of a run's end
 * happens once.
 */
#pragma once

#include <stdint.h>

#include <atomic>

#include "gicrecords.h"
#include "viewgrab.h"

class qThreadCalibStatusGenicam;
struct CAMERA_REGPARAM;

// One translated entry of "TriggerSource": its name and display text (63
// characters each at most) and the property value it stands for.
struct valuemap {
	char name[64];
	char display[64];
	int32_t value;
};

// An enumeration entry name and the property value it stands for; tables
// of them end with a row whose entry is null.
struct viewgenicam_entrymode {
	const char *entry;
	int mode;
};

class viewgenicam : public viewgrab
{
public:
	viewgenicam();
	~viewgenicam() override;

	/* Life cycle (viewgenicam.cpp). */
	int initialize_genicam(const CAMERA_REGPARAM &record);
	int set_viewoem_mode(int oem) override;
	int open(callback_fromview *callback) override;
	int is_running_as_factorymode();
	int reset_camera_initialize_settings();

	/* Capture. */
	int captureex(int frames) override;
	int on_prepare_captureex(int &frames) override;
	int on_start_capture(int frames) override;
	int on_stop_capture(int flag) override;
	int idle() override;
	int is_busy() override;
	int wait_until_recover_trigger() override;
	int setvalue_scanspeed(int speed) override;
	double get_estimated_bufferfilled() override;
	int is_camera_freerun() override;

	/* Stamps. */
	int get_stamptype() override;
	int on_vvalidbegin(int index) override;
	int on_vvalidend(int index) override;
	int on_callback_fromgrab(grabbase3 *grabber, int reason, int index, void *data) override;

	/* Direct access (viewgenicam_directio.cpp). */
	int directregisteraccessfeature_regread(uint64_t address, uint32_t &data);
	int directregisteraccessfeature_regwrite(uint64_t address, uint32_t data);
	int devsetdata_directio(void *rec, int bytes) override;
	int devgetdata_directio(void *rec, int bytes) override;
	int getvalue_capability_directio_size(int &a, int &b, int &c) override;
	int is_support_directio_highoffset() override;
	int setgetparam(_ZELO_HDR_PARAM *block, int bytes, int kind) override;
	int setgetparam_io1394(_ZELO_HDR_PARAM *block, int bytes, int kind);
	int setgetparam_io1394_pleora(_ZELO_HDR_PARAM *block, int bytes, int kind);

	/* Features by name (viewgenicam_feature.cpp): 1 on success, else 0;
	 * outputs are written only on success. */
	int genicam_setvalue_integer(const char *name, int64_t v);
	int genicam_setvalue_float(const char *name, float v);
	int genicam_setvalue_boolean(const char *name, bool v);
	int genicam_setvalue_enumeration(const char *name, const char *text);
	int genicam_setvalue_command(const char *name);
	int genicam_getvalue_integer(const char *name, int64_t &v);
	int genicam_getvalue_float(const char *name, float &v);
	int genicam_getvalue_boolean(const char *name, bool &v);
	int genicam_getvalue_string(const char *name, char *text, int size);
	int genicam_getvalue_enumeration(const char *name, int64_t &v, char *text, int size);
	int genicam_getattr(const char *name, GICAttrHead *attr);
	int genicam_getattr_integer(const char *name, GICAttrInteger *attr);
	int genicam_getattr_float(const char *name, GICAttrFloat *attr);
	int genicam_getattr_enumeration(const char *name, GICAttrEnumeration *attr);
	int genicam_getattr_command(const char *name, GICAttrCommand *attr);
	int genicam_getattr_boolean(const char *name, GICAttrBoolean *attr);
	int is_same_genicamvalue(const char *name, const char *text);
	int is_support_genicamvalue(const char *name, const char *text);
	int create_genicam_valuemap();
	int convert_genicamvalue_to_propvalue(valuemap *table, const char *name, int &value);
	void convert_propvalue_to_genicam(valuemap *table, int value, char *text, int size);

	/* Accessors, numbers (viewgenicam_accessor.cpp). */
	int set_subtractoffset(double v);
	int get_subtractoffset(double &v);
	int get_support_subtractoffset(double &min, double &max, double &step);
	int set_subtractimagememory(double v);
	int get_subtractimagememory(double &v);
	int get_support_subtractimagememory(double &min, double &max, double &step);
	int set_darkcalibsamples(double v);
	int get_darkcalibsamples(double &v);
	int get_support_darkcalibsamples(double &min, double &max, double &step);
	int set_shadingdatamemory(double v);
	int get_shadingdatamemory(double &v);
	int get_support_shadingdatamemory(double &min, double &max, double &step);
	int set_shadingcalibtarget(double v);
	int get_shadingcalibtarget(double &v);
	int get_support_shadingcalibtarget(double &min, double &max, double &step);
	int set_shadingcalibsamples(double v);
	int get_shadingcalibsamples(double &v);
	int get_support_shadingcalibsamples(double &min, double &max, double &step);
	int set_linebundleheight(double v);
	int get_linebundleheight(double &v);
	int get_support_linebundleheight(double &min, double &max, double &step);
	int set_testpatternoption(double v);
	int get_testpatternoption(double &v);
	int get_support_testpatternoption(double &min, double &max, double &step);
	int get_support_imagewidth(double &min, double &max, double &step);
	int get_support_imageheight(double &min, double &max, double &step);
	int get_support_imageoffsetx(double &min, double &max, double &step);
	int get_support_imageoffsety(double &min, double &max, double &step);
	int set_acquisitionframecount(int64_t n);

	/* Accessors, modes. */
	int set_subtract(int mode);
	int get_subtract(int &mode);
	int get_support_subtract(array_long &set);
	int set_shadingcorrection(int mode);
	int get_shadingcorrection(int &mode);
	int get_support_shadingcorrection(array_long &set);
	int set_shadingcalibmethod(int mode);
	int get_shadingcalibmethod(int &mode);
	int get_support_shadingcalibmethod(array_long &set);
	using viewbase::get_sensormode;
	int get_sensormode(int &mode);
	int get_support_sensormode(array_long &set);
	int get_colortype(int &mode);
	int get_support_colortype(array_long &set);
	int get_bitsperchannel(int &mode);
	int get_support_bitsperchannel(array_long &set);

	/* Accessors, status and acquisition. */
	int set_acquisitionmode(const char *text);
	int get_acquisitionmode(char *text, int size);
	int set_acquisitionstart();
	int set_acquisitionstop();
	int is_support_capturemode_darkcalibration();
	int is_support_capturemode_shadingcalibration();
	int is_support_subtractimagememory();
	int is_support_storesubtractimagetomemory();
	int is_support_shadingdatamemory();
	int is_support_storeshadingdatatomemory();
	int is_support_testpatterninverter();

	/* Accessors, timing, gain and temperature (viewgenicam_timing.cpp). */
	int get_exposuretime(double &s);
	int set_exposuretime(double s);
	int get_support_expousretime(double &min, double &max, double &step);
	int get_internallineinterval(double &s);
	int set_internallineinterval(double s);
	int get_support_internallineinterval(double &min, double &max, double &step);
	int get_internallinerate(double &hz);
	int set_internallinerate(double hz);
	int get_support_internallinerate(double &min, double &max, double &step);
	int get_internalframeinterval(double &s);
	int get_support_internalframeinterval(double &min, double &max, double &step);
	int get_accessflag_internallineinterval(bool &available, bool &writable);
	int get_accessflag_internallinerate(bool &available, bool &writable);
	int get_accessflag_internalframeinterval(bool &available, bool &writable);
	int get_internallineratecontrol(int &mode);
	int set_internallineratecontrol(int mode);
	int get_support_internallineratecontrol(array_long &set);
	int get_contrastgain(double &g);
	int set_contrastgain(double g);
	int get_support_contrastgain(double &min, double &max, double &step);
	int get_sensortemperature(double &t);
	int get_support_sensortemperature(double &min, double &max, double &step);

	/* Accessors, geometry and pixel format. */
	int get_imagesize(unsigned &x, unsigned &width, unsigned &y, unsigned &height);
	int get_imagedetector_pixelnum(double &horz, double &vert);
	int get_imagedetector_pixelsize(double &width, double &height);
	int get_binning(unsigned &horz, unsigned &vert);
	int set_binning(unsigned horz, unsigned vert);
	int get_support_binning(unsigned &horzmask, unsigned &vertmask);
	int get_binning(int &hbin, int &vbin) override;
	int get_cameraoutput_type(streamtype &st, int frameindex) override;

	/* Accessors, orientation and test pattern. */
	int get_orientation(int &o);
	int set_orientation(int o);
	int get_support_orientation(array_long &set);
	int get_outputintensity(int &v);
	int set_outputintensity(int v);
	int get_support_outputintensity(array_long &set);
	int get_testpatternkind(int &k);
	int set_testpatternkind(int k);
	int get_support_testpatternkind(array_long &set);

	/* Property model (viewgenicam_property.cpp). */
	int on_update_properties() override;
	/* Its update takes finished calibrations and refreshes the property
	 * groups: every read takes it under the lock held alone. */
	int needs_property_update() override { return 1; }
	int update_capabilities() override;
	int setup_default_propertyvalues() override;
	int on_set_propertyvalue(zelo_property *prop, int channel, double value) override;
	int on_query_propertyvalue(zelo_property *prop, double &value, int option) override;
	int on_query_propertyvalue_exposuretime(double &value, int option);
	int on_query_propertyvalue_internallinerate(double &value, int option);
	int _on_query_propertyvalue_internallineinterval(double &value, int option, int reverse);
	int on_inquire_propertyvalue(zelo_property *prop, int option) override;
	int inquire_propertyvalue_sensorcooler(zelo_property *prop);
	int inquire_propertyvalue_alu(zelo_property *prop) override;
	int update_properties_alu(int value, int capability);
	int update_properties_alu_capturemode(int value, int capability);
	int set_propertyvalue_alu(zelo_property *prop, double value) override;
	int set_propertyvalue_alu_capturemode(int mode) override;

	/* Trigger group (viewgenicam_trigger.cpp). */
	int set_triggerselector(const char *name);
	int get_triggerparam(int &source, int &mode, int &active);
	int set_triggerparam(int source, int mode, int active);
	int set_triggermode_to_genicam(int source, int mode, int active);
	int get_support_triggerparam(array_long &sources, array_long &modes, array_long &actives);
	int get_triggerpolarity(int &v);
	int set_triggerpolarity(int v);
	int get_support_triggerpolarity(array_long &set);
	int get_triggerconnector(int &v);
	int set_triggerconnector(int v);
	int get_support_triggerconnector(array_long &set);
	int get_triggertimes(double &v);
	int set_triggertimes(double v);
	int get_support_triggertimes(double &min, double &max, double &step);
	int get_triggerenable_active(int &v);
	int set_triggerenable_active(int v);
	int get_support_triggerenable_active(array_long &set);
	int get_triggerenable_polarity(int &v);
	int set_triggerenable_polarity(int v);
	int get_support_triggerenable_polarity(array_long &set);
	int get_triggerenable_source(int &v);
	int set_triggerenable_source(int v);
	int get_support_triggerenable_source(array_long &set);
	int get_triggerenable_bursttimes(double &v);
	int set_triggerenable_bursttimes(double v);
	int get_support_triggerenable_bursttimes(double &min, double &max, double &step);
	int update_properties_trigger(int value, int capability);
	int set_propertyvalue_trigger(zelo_property *prop, double value);

	/* Readout area and image information (viewgenicam_readout.cpp). */
	int update_capability_binning(unsigned set_property);
	int update_properties_readoutarea(int value, int capability);
	int set_propertyvalue_readoutarea(zelo_property *prop, int channel, double value);
	int get_grabareaunit(GRABAREAUNIT &unit, int hbin, int vbin) override;
	int get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin) override;
	int get_grabarea(const GRABAREAUNIT &unit, GRABAREA &grab, GRABAREA &user) override;
	int fix_mismatch_angle_by_binning(int hbin, int vbin);
	int property2subarrayparam(int &hpos, int &vpos, int &hsize, int &vsize);
	int update_properties_imageinformation(int value, int capability);
	// Row bytes of `width` pixels and the row step of the stream word.
	static int genicam_rowbytes(const streamtype &st, int width);
	static int genicam_rowstep(const streamtype &st);

	/* Sensor, exposure, timing, cooler, gain, system and output data
	 * groups (viewgenicam_groups.cpp). */
	int update_properties_sensormode(int value, int capability);
	int update_properties_exposure(int value, int capability);
	int update_properties_sensorcooler(int value, int capability);
	int update_properties_contrastenhance(int value, int capability);
	int update_properties_outputdatamode(int value, int capability) override;
	int update_properties_synchronoustiming(int value, int capability);
	int update_properties_system(int value, int capability);
	int set_propertyvalue_sensormode(zelo_property *prop, int channel, double value);
	int set_propertyvalue_exposure(zelo_property *prop, int channel, double value);
	int set_propertyvalue_contrastenhance(zelo_property *prop, int channel, double value);
	int set_propertyvalue_sensorcooler(zelo_property *prop, double value);
	int set_propertyvalue_imageinformation(zelo_property *prop, double value);
	int set_propertyvalue_outputdatamode(zelo_property *prop, double value) override;
	int set_propertyvalue_synchronoustiming(zelo_property *prop, double value);
	int set_propertyvalue_system(zelo_property *prop, double value);

	/* Camera-side calibration (viewgenicam_calib.cpp). */
	int set_propvalue_tavo_bgc(int v) override;
	int set_propvalue_tavo_bgo(int v) override;
	int set_propvalue_tavo_bgn(int v) override;
	int set_propvalue_tavo_bgp(int v) override;
	int set_propvalue_tavo_bgd(int v) override;
	int fire_tavo_bgs() override;
	int set_propvalue_tavo_shc(int v) override;
	int set_propvalue_tavo_shc_method(int v) override;
	int set_propvalue_tavo_shc_target(int v) override;
	int set_propvalue_tavo_shn(int v) override;
	int set_propvalue_tavo_shp(int v) override;
	int set_propvalue_tavo_shd(int v) override;
	int fire_tavo_shs() override;
	int setbgscontrol(const char *command, int wait, int timeout_ms);
	int setshscontrol(const char *command, int wait, int timeout_ms);
	int get_backgrounddatastatus(char *text, int size);
	int get_shadingdatastatus(char *text, int size);
	int on_calibration_progress(int &state);
	int get_calibration_status();
	int finish_correction_processing(int success);
	// The calibration part of a capture start and stop.
	int start_calibration_run(int start_result);
	void stop_calibration_run();
	// The corrections a run switched off go back on (once); the data of a
	// completed run becomes available.
	void restore_corrections();
	void take_calibration_data(int32_t word, int lock);
	// The camera's acquisition for a run ends (once).
	void end_calibration_acquisition();
	// Corrections (0x1 subtraction, 0x2 shading) back on; one the camera
	// keeps off is noted for its property to show (any thread).
	void switch_back_on(uint32_t which);
	// On the application's thread: the noted corrections' properties take
	// the camera's switch now; show_corrections_off does it for the
	// corrections of `refused` (CALIBFINISHED_*OFF), the lock held.
	void show_refused_corrections();
	void show_corrections_off(uint32_t refused);
	// On the application's thread, at the next property update: what a run
	// the status thread finished left to do to the properties.
	void take_finished_calibration();
	// The calibration status word and whether a run is in progress.
	int32_t get_calibration_word() const { return m_calibstatus.load(); }
	int is_calibration_running() const { return m_calib_inprogress.load(); }

	// Longest wait for a camera status after a load, store or abort
	// (default 10 s): a camera that does not report the end by then fails
	// the command.
	void set_statuswait_limit(int ms) { m_statuswait_ms = ms; }

protected:
	// The milliseconds by which the sensor temperature is read at most once
	// a second (qMisc::tickcount64). Virtual so that the tests set the time.
	virtual uint64_t temperature_tick();
	// Mode entries of an enumeration feature (viewgenicam_accessor.cpp).
	int set_enummode(const char *feature, const viewgenicam_entrymode *table, int mode);
	int get_enummode(const char *feature, const viewgenicam_entrymode *table, int &mode);
	int get_support_enummode(const char *feature, const viewgenicam_entrymode *table, array_long &set);
	int set_intfeature(const char *feature, double v);
	int get_intfeature(const char *feature, double &v);
	int get_support_intfeature(const char *feature, double &min, double &max, double &step);
	// Multiplier over divisor of two integer features; 0 when either cannot
	// be read or is 0.
	int get_ratio(const char *mult, const char *div, double &ratio);
	int is_command_writeonly(const char *name);
	// The float attribute of "ExposureTime" and whether its unit is "us".
	int get_exposure_attr(GICAttrFloat &attr, bool &microseconds);
	// An enumeration's entry list, bounded (0 entries when unreadable).
	int get_entries(const char *name, const GICEnumEntry *&entries, int &count);
	// Selects each "TriggerSelector" entry but the two named and sets its
	// "TriggerMode" to "Off" where it reads otherwise.
	int switch_off_selectors(const char *except1, const char *except2);
	// Under `selector`, "TriggerMode" reads "On" (1), another entry (0) or
	// nothing (-1).
	int read_triggermode_under(const char *selector);
	int set_triggeractivation_under(const char *selector, int v);
	int get_triggeractivation_under(const char *selector, int &v);
	int get_support_triggeractivation_under(const char *selector, array_long &set);
	int set_triggersource_under(const char *selector, valuemap *map, int v);
	int get_triggersource_under(const char *selector, valuemap *map, int &v);
	int get_support_triggersource_under(const char *selector, valuemap *map, array_long &set);
	// Load of a background or shading page and the shared start of a run.
	int load_calibration_page(int shading, int page);
	int store_calibration_page(int shading, int page);
	int switch_correction(int shading, int mode);
	// Switches off, for a run, the corrections of `which` (0x1, 0x2) that
	// are on, each with its restore flag; 0x83001003 when one is refused.
	int switch_off_for_run(uint32_t which);
	// Sets the calibration state word when it still holds `from`.
	bool move_calibstatus(int32_t from, int32_t to);
	zelo_property *prop(int id) { return work_property(id); }

	friend class qThreadCalibStatusGenicam;

	qThreadCalibStatusGenicam *m_calibthread;
	enum { DEVSTR_BUS, DEVSTR_BUSDETAIL, DEVSTR_DRIVERVERSION, DEVSTR_CAMERAVERSION, DEVSTR_VENDOR,
	       DEVSTR_MODEL, DEVSTR_CAMERAID, DEVSTR_FGDEVICEPROPERTIES, DEVSTR_COUNT };
	char m_devstr[DEVSTR_COUNT][64];
	int32_t m_imagebufferclearmode;
	enum : uint32_t {
		GENICAMOPT_DIRECTIO_HIGHOFFSET = 0x1,
		GENICAMOPT_FACTORYMODE = 0x2,
		GENICAMOPT_VISIBLE_TOTALBYTES = 0x4,
		GENICAMOPT_INTERFACEENGINE = 0x8,
	};
	uint32_t m_genicamoption;
	int32_t m_initial_primarybuffer_totalbytes;
	uint32_t m_factorymode_permission;
	int32_t m_directio_size[3];
	char m_triggerselector[64];
	valuemap m_triggerconnector_map[8];
	valuemap m_triggerenablesource_map[8];
	// Calibration status word (high byte capture mode, low byte state).
	std::atomic<int32_t> m_calibstatus;
	// Non-zero while the camera samples: the first of the status thread and
	// the stop to clear it ends the run.
	std::atomic<int32_t> m_calib_inprogress;
	// Non-zero while the camera acquires for a run: the first of the status
	// thread and the stop to clear it sends "AcquisitionStop".
	std::atomic<int32_t> m_calib_acquiring;
	// Corrections a run switched off (0x1 subtraction, 0x2 shading).
	std::atomic<uint32_t> m_calib_restore;
	// A run the status thread finished: the properties to refresh and the
	// data the camera now holds; and corrections the camera kept off when
	// they were to go back on. Taken by the next property update.
	enum : uint32_t {
		CALIBFINISHED_REFRESH = 0x1,
		CALIBFINISHED_DARK = 0x2,
		CALIBFINISHED_SHADING = 0x4,
		CALIBFINISHED_SUBTRACTIONOFF = 0x8,
		CALIBFINISHED_SHADINGOFF = 0x10,
	};
	std::atomic<uint32_t> m_calib_finished;
	// Line bundle range and value (the sensor-mode group narrows the range).
	int32_t m_linebundle_min, m_linebundle_max, m_linebundle_step, m_linebundle_value;
	int32_t m_statuswait_ms;
	uint64_t m_temperature_tick;
	int32_t m_temperature_read;
	// Host stamps the stamp hooks made ahead of their frames' arrival.
	std::atomic<int32_t> m_vvalid_stamps;
};

// The initialised view for the camera behind `grabber`, or null (no
// interface-engine grabber, or a camera model the view does not accept).
// `name` is the camera's registry section.
viewgenicam *new_viewgenicam(const char *name, grabbase3 *grabber);
