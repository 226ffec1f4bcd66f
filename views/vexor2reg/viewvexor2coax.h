/*
 * viewvexor2coax: the gen-2 line-scan view of the VEXOR CoaXPress camera
 * (K40071-01 on the master link of a CoaXPress grabber), every setting a
 * register of the camera's IIDC2 map in CoaXPress word order.
 *
 * It shares the USB view's property groups and overrides only where the
 * CoaXPress camera behaves otherwise: the view writes the acquisition
 * registers itself and waits after stopping, stamps frames with host time
 * (no footer records), keeps a record per image format visited at open,
 * bundles lines by the grabber's line limits and changes the sensor mode
 * through the image format register.
 *
 *   viewvexor2coax.cpp          factory, initialisation, open set-up,
 *                               register failures
 *   viewvexor2coax_capture.cpp  frame count, acquisition commands, idle,
 *                               host stamps, direct IO, stream type, bit
 *                               depth
 *   viewvexor2coax_geometry.cpp area units, capture areas, binning lists,
 *                               sensor mode
 *   viewvexor2coax_info.cpp     image information, trigger code
 *   viewvexor2coax_processing.cpp  the zigzag correction switch
 *   viewvexor2coax_system.cpp   the test pattern by sensor mode
 *   viewvexor2coax_exposure.cpp exposure by stage count, line timing from
 *                               the line interval, rounding queries
 *   viewvexor2coax_gain.cpp     tap gains and user gain tables
 */
#pragma once

#include <stdint.h>

#include "viewvexor2usb.h"

class viewvexor2coax : public viewvexor2usb
{
public:
	viewvexor2coax();
	~viewvexor2coax() override;

	/* The model flag set of this view. */
	enum : uint32_t {
		COAXFLAG_DIRECTIOHIGHOFFSET = 0x1,
		COAXFLAG_GRABBERFRAMEBUNDLE = 0x2,
		COAXFLAG_CONTAINER16 = 0x4,	// 12-bit data in 16-bit containers
		COAXFLAG_EXTRAPRIMARY = 0x8,
		COAXFLAG_COOLER = 0x10,
		COAXFLAG_LINETIMING = 0x20,
		COAXFLAG_RATEROUNDING = 0x40,
	};
	/* Per-format record indexes (by sensor mode) and record words. */
	enum {
		FORMATS = 6,
		FORMAT_AREA = 0,
		FORMAT_LINE = 4,
		FORMAT_TDI = 5,
		REC_BITS = 0,
		REC_BYTES = 1,
		REC_BINNING = 2,	// then independent, horizontal, vertical
		REC_HPOS = 6,
		REC_HSIZE = 7,
		REC_VPOS = 8,
		REC_VSIZE = 9,
		REC_TRIGGER = 10,	// source, mode, active
		REC_WORDS = 13,
		ZIGZAG_BLOCKS = 8,
	};
	struct patternrecord {
		int32_t mask;
		double option[4][4]; // FLAT, HORZGRADATION, VERTGRADATION, DIAGONAL
	};
	struct linebundle {
		int32_t min, max, step, def, current;
	};
	/* The sensor block table: rows for binning 1 and 2 of actual offset
	 * x/y, position x/y and size x/y per block. */
	enum { BLOCK_OFFSETX, BLOCK_OFFSETY, BLOCK_POSITIONX, BLOCK_POSITIONY, BLOCK_SIZEX, BLOCK_SIZEY, BLOCK_WORDS };

	/* Initialisation (viewvexor2coax.cpp). */
	bool is_proc_bigendian() const override { return true; }
	/* Never a dual-energy camera, whatever channels its gain has. */
	int is_camera_support_dualenergy() const override { return viewvexor2iidc2::is_camera_support_dualenergy(); }
	int preinitialize(int variant) override;
	int initial_inquire(int variant) override;
	int initial_setup(const char *, const char *, CAMERAMODEL, int) override { return 1; }
	int initial_sensorinfo() override;
	int set_parameter_at_initialize() override;
	/* The old interface's words are the base view's. */
	int update_capabilities() override { return viewvexor2iidc2::update_capabilities(); }

	/* Open: no runtime version check; the per-format visit. */
	int check_camera_requestversion() override { return 1; }
	int set_parameter_before_open() override;
	/* The register map's last failure as a code; `fallback` when it
	 * says nothing more. */
	int check_iidc2lasterror(int fallback);

	/* The base's property refresh: this view keeps no pixel format and
	 * no footer bytes of its frames. */
	int on_update_properties() override { return viewvexor2iidc2::on_update_properties(); }

	/* Capture (viewvexor2coax_capture.cpp). */
	int on_prepare_captureex(int &frames) override;
	int on_start_capture(int frames) override;
	int idle() override;
	int get_cameraoutput_type(streamtype &st, int frameindex) override;
	int attachbuffer(void **frames, int count, int option) override;
	int releasebuffer() override;
	/* Frames straight into the frame buffers (K40071 on a grabber taking
	 * attached buffers); the grabber bundles frames itself when the camera
	 * has no frame bundle register and the grabber offers it. */
	int is_necessary_alloc_direct(int a) override;
	int is_enable_grabber_framebundle() const { return (m_coaxflags & COAXFLAG_GRABBERFRAMEBUNDLE) ? 1 : 0; }
	int is_footertype_array() override { return 0; }
	void *get_footer_pointer(int) override { return nullptr; }
	int reset_stamp() override;
	int get_timestamp_timing(int &timing) override;
	int on_vvalidbegin(int index) override;
	int on_vvalidend(int index) override;

	/* Direct IO (viewvexor2coax_capture.cpp). */
	int getvalue_capability_directio_size(int &a, int &b, int &c) override;
	int is_support_directio_highoffset() override;
	int devsetdata_directio(void *rec, int bytes) override;
	int devgetdata_directio(void *rec, int bytes) override;
	int setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode) override;

	/* Output data (viewvexor2coax_capture.cpp): the bit depth. */
	int update_properties_outputdatamode(int values, int capabilities) override;
	int set_propertyvalue_outputdatamode(zelo_property *prop, double value) override;

	/* Geometry and sensor mode (viewvexor2coax_geometry.cpp). */
	int get_grabareaunit(GRABAREAUNIT &unit, int h, int v) override;
	int get_subarray_areaunit(GRABAREAUNIT &unit, int &h, int &v) override;
	int get_subarray_areaunit_channel(int channel, GRABAREAUNIT &unit, int &h, int &v) override;
	/* The camera's output limits in sensor pixels by the binning; in the
	 * line modes the height is 1 to `lines`, not movable. */
	int get_output_cameraaddressunit(CAMERAADDRESSUNIT &unit, int lines) const override;
	/* The capture areas on the camera's cropped output: 1, or 0 when the
	 * camera's output cannot hold the sub-array. */
	int get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user) override;
	/* Binning by sensor mode: {1} in AREA, the camera's masks in the
	 * line modes, with independent factors. */
	int update_capability_binning(unsigned int attributes) override;
	int update_properties_sensormode(int values, int capabilities) override;
	int set_propertyvalue_sensormode(zelo_property *prop, double value) override;
	/* The record of the current sensor mode applied again after a mode
	 * change (the writes' own results are not looked at). */
	int update_imageformat();
	/* Binning writes: one factor for both axes (the vertical 1 in the
	 * line modes) or, with BINNING INDEPENDENT on, a factor per axis. */
	int write_binning(zelo_property *prop, double value) override;
	/* In the line modes a frame is the line bundle: SUBARRAY VSIZE
	 * defaults to one line there. */
	int subarray_vsize_default(int vmax, bool line) override { return line ? 1 : vmax; }
	/* The digital binning method's effect follows the camera at open only. */
	bool refreshes_digitalbinningmethod() override { return is_full_update() != 0; }
	/* The sub-array is not scaled by the digital binning here. */
	int digitalbinning_horz() override { return 1; }
	int digitalbinning_vert() override { return 1; }
	/* The K40071's cooler reports through DEVICE STATUS ALL; the cooler's
	 * registers are read again only once more than the cooler interval
	 * has passed. */
	bool cooler_by_devicestatus() const override { return (m_coaxflags & COAXFLAG_COOLER) != 0; }
	bool may_reread(uint64_t last, bool once) override
	{
		return !once || clock().tick() - last > (uint64_t)(uint32_t)m_coolervalue;
	}
	/* CAMERA STATUS CALIBRATION defaults to NOT YET. */
	bool defaults_calibrationstatus() const override { return true; }
	/* The calibration controls follow the current mode's support words. */
	void record_calibration_support() override
	{
		m_bgscontrolmask = m_bgs[2];
		m_shccontrolmask = m_shc[2];
	}
	/* The record index of a sensor mode (LINE 4, TDI 5, else 0) and of
	 * the view's current one. */
	static int sensormode_propvalue_to_vexorindex(int mode);
	int get_sensormodeindex();

	/* Image information and trigger (viewvexor2coax_info.cpp): the footer
	 * format is always NONE and nothing of the group is written; the
	 * trigger code is written from the current values. */
	int update_properties_imageinformation(int values, int capabilities) override;
	int set_propertyvalue_imageinformation(zelo_property *, double) override { return ZELOERR_CODE_(0x80000F02); }
	int set_triggermode_to_iidc2reg() override;
	/* TRIGGER ENABLE ACTIVE: its list also whenever the camera has the
	 * AREA format, its value on every refresh. */
	bool refreshes_triggerenable(bool capability) override;

	/* What the tests and the other groups read. */
	uint32_t get_coaxflags() const { return m_coaxflags; }
	const double *get_formatrecord(int index) const
	{
		return index >= 0 && index < FORMATS ? m_formats[index] : nullptr;
	}
	const patternrecord *get_patternrecord(int index) const
	{
		return index >= 0 && index < FORMATS ? &m_patterns[index] : nullptr;
	}
	const linebundle &get_linebundle() const { return m_bundle; }
	int32_t get_idlewait() const { return m_idlewait; }
	uint32_t get_bgssupport(int which) const { return which >= 0 && which < 3 ? m_bgs[which] : 0; }
	uint32_t get_shcsupport(int which) const { return which >= 0 && which < 3 ? m_shc[which] : 0; }
	int get_zigzagcount() const { return m_zigzagcount; }
	int get_zigzagwidth() const { return m_zigzagwidth; }
	int32_t get_block(int row, int word, int block) const
	{
		return row >= 0 && row < 2 && word >= 0 && word < BLOCK_WORDS && block >= 0 && block < ZIGZAG_BLOCKS
			       ? m_blocks[row][word][block]
			       : 0;
	}
	int32_t get_coolervalue() const { return m_coolervalue; }

	/* Image processing (viewvexor2coax_processing.cpp): the USB view's
	 * lists without the image filter, and the zigzag switch; the
	 * camera-side processing writes and the LUT data stay the base's. */
	int set_propertyvalue_alu(zelo_property *prop, int index, double value) override;
	int set_propertyvalue_alu_lineaveraging(int n) override { return viewgrab::set_propertyvalue_alu_lineaveraging(n); }
	int set_propertyvalue_alu_imagefilter(int v) override { return viewgrab::set_propertyvalue_alu_imagefilter(v); }
	int set_propertyvalue_alu_intensity_gamma(double g) override
	{
		return viewgrab::set_propertyvalue_alu_intensity_gamma(g);
	}
	int set_propertyvalue_alu_sensorgapcorrect_mode(int v) override
	{
		return viewgrab::set_propertyvalue_alu_sensorgapcorrect_mode(v);
	}
	int set_propertyvalue_alu_intensitylut(zelo_property *p, int v) override
	{
		return viewgrab::set_propertyvalue_alu_intensitylut(p, v);
	}
	int set_propertyvalue_alu_advancededgeenhancement(zelo_property *p, int v) override
	{
		return viewgrab::set_propertyvalue_alu_advancededgeenhancement(p, v);
	}
	int getvalue_capability_lut_linearpointmax() override { return viewgrab::getvalue_capability_lut_linearpointmax(); }
	/* A valid block is refused: no table reaches the camera here. */
	int devsetdata_lut(void *rec, int bytes) override;

	/* Test pattern by sensor mode (viewvexor2coax_system.cpp): the kinds
	 * and option ranges of the current mode's record. */
	int update_properties_system(int values, int capabilities) override;
	int set_propertyvalue_system(zelo_property *prop, double value) override;
	/* After a sensor-mode change: selects the user's last pattern (or
	 * none) again and writes the last option clamped into the new mode's
	 * range; 1, 0x80000808 on a failed write, 0x80000F01 for a mode
	 * without a record. */
	int refresh_testpattern_parameter();
	/* The record index of a SENSOR MODE value (AREA 0, LINE 4, TDI 5), -1
	 * for others. */
	static int patternrecord_index(int sensormode);

	/* Exposure and line timing (viewvexor2coax_exposure.cpp). */
	int get_exposuretime_range(double &min, double &max, double &step, double &def) override;
	int update_properties_synchronoustiming(int values, int capabilities) override;
	int set_propertyvalue_synchronoustiming(zelo_property *prop, double value) override;
	int _on_query_propertyvalue_internallineinterval(double &v, int option, int inverse) const override;
	int on_query_propertyvalue_exposuretime(double &v, int option) override;
	int on_query_propertyvalue_internallinerate(double &v, int option) override;
	int on_query_propertyvalue_internallinespeed(double &v, int option) override;
	/* The TDI stage count: the sensor's rows (at least 1). */
	int stagecount() const;

	/* Tap gains and user gain tables (viewvexor2coax_gain.cpp): table
	 * loads and stores wait at most CONTROL_WAIT_MS for the camera
	 * (0x83001003 past it); a channel beyond the property's answers
	 * 0x80000808. */
	int set_propertyvalue_contrastenhance(zelo_property *prop, int channel, double value) override;

protected:
	void update_capability_gain(bool full) override;
	void read_gain(bool full) override;
	/* ARRAY OF GAIN as dimensions, channels (1 for one dimension) and
	 * taps; false without the array. */
	bool gain_shape(unsigned int &dimensions, unsigned int &channels, unsigned int &taps) const;
	bool read_exposure(zelo_property *p, bool full, double &v) override;
	bool write_exposure(double value, double &readback) override;
	/* IMAGE DETECTOR SIZE VERTICAL: the lines a line speed counts. */
	bool detector_lines(double &d) const;
	/* A rate or speed (`d` lines per interval) rounded on the line
	 * interval's grid. */
	int query_lineratio(double &v, int option, double d);
	bool get_testpatternmask(unsigned int &mask) override;
	bool offers_imagefilter() const override { return false; }
	void update_properties_alu_zigzag(int values, int capabilities) override;

private:
	viewvexor2coax(const viewvexor2coax &) = delete;
	viewvexor2coax &operator=(const viewvexor2coax &) = delete;

	/* The image-block properties of a zigzag sensor (viewvexor2coax_info.cpp). */
	void update_imageblocks(int values, int capabilities);

	/* Open set-up steps (viewvexor2coax.cpp). */
	void visit_imageformats(unsigned int mask);
	void take_cameras_sensormode();
	void fill_formatrecord(int index, unsigned int remembered);
	void inquire_linebundle(unsigned int mask);
	void read_zigzagblocks();

	uint32_t m_coaxflags;
	/* Capability words of the two calibrations: AREA, TDI, current. */
	uint32_t m_bgs[3], m_shc[3];
	int32_t m_idlewait;
	int32_t m_defaultbundle;
	linebundle m_bundle;
	int32_t m_zigzagcount, m_zigzagwidth;
	int32_t m_blocks[2][BLOCK_WORDS][ZIGZAG_BLOCKS];
	double m_formats[FORMATS][REC_WORDS];
	patternrecord m_patterns[FORMATS];
	int32_t m_coolervalue;
};
