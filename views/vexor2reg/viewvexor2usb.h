/*
 * viewvexor2usb: the gen-2 line-scan view of the VEXOR USB3 cameras, every
 * setting a register of the camera's IIDC2 map.
 *
 *   viewvexor2usb.cpp          factory, initialisation, open checks
 *   viewvexor2usb_capture.cpp  precapture word, acquisition command, idle,
 *                              stream type
 *   viewvexor2usb_footer.cpp   footer records and the stamps they carry
 *   viewvexor2usb_directio.cpp direct register access and the old 1394
 *                              register blocks
 *   viewvexor2usb_trigger.cpp  the trigger code written, the trigger
 *                              group's refresh and write
 *   viewvexor2usb_readoutarea.cpp  binning, sub-array, area units, the
 *                              old interface's capability words
 *   viewvexor2usb_grabarea.cpp the capture areas handed to the grabber
 *   viewvexor2usb_imageinfo.cpp the image information group
 *   viewvexor2usb_sensormode.cpp the sensor-mode group
 *   viewvexor2usb_outputdata.cpp the output orientation
 *   viewvexor2usb_exposure.cpp the exposure and synchronous timing groups
 *   viewvexor2usb_system.cpp   the system group (test pattern) and the
 *                              camera status group
 *   viewvexor2usb_cooler.cpp   the sensor cooler group
 *   viewvexor2usb_gain.cpp     the contrast enhance group: gain, direct
 *                              gain, real-time gain correction
 *   viewvexor2usb_calib.cpp    the calibration controls, the capture start
 *                              and stop of a calibration run
 *   viewvexor2usb_processing.cpp  line averaging, image filter, look-up
 *                              table, gamma, edge enhancement, sensor gap
 *
 * The footer array is made and freed on the application's thread (buffer
 * attach and release) and read on the grabber's capture thread; its
 * counter is reset only at capture preparation, before the capture thread
 * runs.
 */
#pragma once

#include <stdint.h>

#include "vexor2regfactories.h"
#include "viewvexor2iidc2.h"

struct _ZELO_HDR_PARAM;
class grabbase3;

/* A camera frame footer decoded. */
struct VEXOR2STAMPINFO
{
	uint32_t timecounter; // microseconds
	uint16_t framestamp;
	uint16_t secondstamp;
};

/* Decodes one footer record of `bytes` bytes in the layout IMAGE FOOTER
 * FORMAT `format` selects (3: little-endian at 12..19, else big-endian at
 * 8..15). 0 and `info` untouched when the record is too short to hold it. */
int vexor2_decodefooter(const uint8_t *record, int bytes, int format, VEXOR2STAMPINFO &info);

/* The sensor mode (AREA 1, LINE 3, TDI 4) of an image format code. */
int vexor2_sensormode_of_imageformat(unsigned int code);

/* The calibration sample counts up to `max`: 1, 2, 4 ... */
void vexor2_samplelist(double max, array_long &list);

/* The line averaging numbers of the camera's range: 1 (off), then min,
 * min + step ... up to the first value not below max; only 1 when max is
 * not above 0, only min more for a step of 0. */
void vexor2_averaginglist(double min, double max, double step, array_long &list);

/* Pages (or levels) 1..4 of a support mask: of the first n pages, n the
 * number of bits set among bits 0..3, those whose bit is set. */
void vexor2_pagelist(unsigned int mask, array_long &list);

/* The precapture option word of a capture of `frames` frames (-1 none)
 * under the two model flag sets. */
int32_t vexor2usb_precaptureword(int frames, uint32_t flags, uint32_t flags2);

/* The acquisition command (8, 9 or 10) the low byte of a precapture word
 * asks for. */
unsigned int vexor2_acquisitioncommand(int32_t precapture);

/* The stream kind of a pixel format (0 none, 1 8-bit, 2 12-bit, 3 packed
 * 12-bit, 4 16-bit, 5 14-bit); `container16` puts 12-bit data in 16-bit
 * containers. */
uint32_t vexor2_streamkind(int format, bool container16);

/* Direct register access of a checked block (`write` or read) through the
 * grabber; a user-space block answers `usercode`. */
int vexor2_directio(grabbase3 *grabber, void *rec, int write, int usercode);

class viewvexor2usb : public viewvexor2iidc2
{
public:
	viewvexor2usb();
	~viewvexor2usb() override;

	/* Largest footer record the view keeps per frame; a camera asking for
	 * more gets no footer stamps. */
	enum { FOOTER_BYTES_MAX = 4096 };

	/* Initialisation (viewvexor2usb.cpp). */
	int preinitialize(int variant) override;
	int initial_inquire(int variant) override;
	int initial_setup(const char *model, const char *version, CAMERAMODEL model_number, int variant) override;
	int initial_string() override;
	int initial_sensorinfo() override { return 1; }
	int set_parameter_at_initialize() override;
	int is_camera_support_dualenergy() const override { return m_gainchannels > 1; }

	/* Open. */
	int check_camera_status() override { return 1; }
	int check_camera_requestversion() override;
	virtual int check_zelo_limitedversion();
	virtual int set_parameter_before_open();
	int open(callback_fromview *callback) override;

	/* Capture (viewvexor2usb_capture.cpp). */
	/* The property refresh reads the stream's pixel format and footer
	 * bytes again first, at a full rebuild or with the image information
	 * to be read again, while no capture runs. */
	int on_update_properties() override;
	int on_prepare_captureex(int &frames) override;
	int on_start_capture(int frames) override;
	int idle() override;
	int get_cameraoutput_type(streamtype &st, int frameindex) override;

	/* Footers (viewvexor2usb_footer.cpp). */
	int attachbuffer(void **frames, int count, int option) override;
	int releasebuffer() override;
	int attach_footerarray(int count);
	int release_footerarray();
	int get_footerbytes();
	int get_iidcusb3_stampinfo(VEXOR2STAMPINFO &info, int index);
	int is_footertype_array() override { return 1; }
	void *get_footer_pointer(int index) override;
	int on_vvalidend(int index) override;
	int reset_stamp() override;

	/* Direct IO (viewvexor2usb_directio.cpp). */
	int getvalue_capability_directio_size(int &a, int &b, int &c) override;
	int is_support_directio_highoffset() override;
	int devsetdata_directio(void *rec, int bytes) override;
	int devgetdata_directio(void *rec, int bytes) override;
	int setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode) override;
	/* The base's capability words, then the direct-IO type this view offers. */
	int update_capabilities() override;

	/* Readout area (viewvexor2usb_readoutarea.cpp). */
	int get_binning(int &h, int &v) override;
	int get_grabareaunit(GRABAREAUNIT &unit, int h, int v) override;
	int get_subarray_areaunit(GRABAREAUNIT &unit, int &h, int &v) override;
	int get_subarray_areaunit_channel(int channel, GRABAREAUNIT &unit, int &h, int &v) override;
	/* Binning lists (with `attributes`, their attributes too) and the
	 * binning capability bits; 1 or 0x80000F03. */
	virtual int update_capability_binning(unsigned int attributes);
	int update_properties_readoutarea(int values, int capabilities) override;
	/* The camera's image size register values of the sub-array
	 * properties; 0 when they do not form an area. */
	int property2subarrayparam(int &hpos, int &vpos, int &hsize, int &vsize);
	int set_propertyvalue_readoutarea(zelo_property *prop, int channel, double value) override;

	/* Capture areas (viewvexor2usb_grabarea.cpp): 1, or 0 when the
	 * sub-array forms no area. */
	int get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user) override;

	/* Image information (viewvexor2usb_imageinfo.cpp). */
	int update_properties_imageinformation(int values, int capabilities) override;
	int set_propertyvalue_imageinformation(zelo_property *prop, double value) override;

	/* Sensor mode (viewvexor2usb_sensormode.cpp). */
	int update_properties_sensormode(int values, int capabilities) override;
	int set_propertyvalue_sensormode(zelo_property *prop, double value) override;

	/* Trigger group (viewvexor2usb_trigger.cpp). */
	int update_properties_trigger(int values, int capabilities) override;
	int set_propertyvalue_trigger(zelo_property *prop, double value) override;

	/* Output orientation (viewvexor2usb_outputdata.cpp). */
	int update_properties_outputdatamode(int values, int capabilities) override;
	int set_propertyvalue_outputdatamode(zelo_property *prop, double value) override;

	/* Exposure and line timing (viewvexor2usb_exposure.cpp); the value
	 * queries leave the value as asked. */
	int get_exposuretime_range(double &min, double &max, double &step, double &def) override;
	int update_properties_exposure(int values, int capabilities) override;
	int set_propertyvalue_exposure(zelo_property *prop, int index, double value) override;
	int update_properties_synchronoustiming(int values, int capabilities) override;
	int set_propertyvalue_synchronoustiming(zelo_property *prop, double value) override;
	int on_query_propertyvalue_exposuretime(double &, int) override { return 1; }
	int on_query_propertyvalue_internallinerate(double &, int) override { return 1; }
	int on_query_propertyvalue_internallinespeed(double &, int) override { return 1; }

	/* System and camera status (viewvexor2usb_system.cpp). */
	int update_properties_system(int values, int capabilities) override;
	int set_propertyvalue_system(zelo_property *prop, double value) override;
	int inquire_propertyvalue_system(zelo_property *prop) override;
	/* The option follows the user's last value within the kind's range;
	 * 1, 0x83001002 or 0x80000808. */
	int update_properties_system_testpatternoption();
	int update_properties_camerastatus(int values, int capabilities) override;
	int inquire_propertyvalue_camerastatus(zelo_property *prop) override;
	/* BGS CONTROL and SHC CONTROL support words (bit code-1 per control
	 * code), recorded at the first update after open. */
	uint32_t get_bgscontrolmask() const { return m_bgscontrolmask; }
	uint32_t get_shccontrolmask() const { return m_shccontrolmask; }

	/* Sensor cooler (viewvexor2usb_cooler.cpp): read-only; the temperature
	 * and status asked of the camera at most once a second. */
	int update_properties_sensorcooler(int values, int capabilities) override;
	int inquire_propertyvalue_sensorcooler(zelo_property *prop) override;
	int set_propertyvalue_sensorcooler(zelo_property *prop, double value) override;

	/* Contrast enhance (viewvexor2usb_gain.cpp). */
	int update_properties_contrastenhance(int values, int capabilities) override;
	int set_propertyvalue_contrastenhance(zelo_property *prop, int channel, double value) override;
	bool is_directgainmode_on();
	bool is_realtimegaincorrectionmode_on();
	/* Writes the user's region settings; 1, or 0x80000808 when a region
	 * does not fit (nothing written) or a write failed. */
	int update_realtimegaincorrectionregion();

	/* Calibration controls (viewvexor2usb_calib.cpp). */
	int update_properties_alu(int values, int capabilities) override;
	int update_properties_alu_capturemode(int values, int capabilities);
	int set_propertyvalue_alu(zelo_property *prop, int index, double value) override;
	int inquire_propertyvalue_alu(zelo_property *prop) override;
	int is_tavo_bgs_writable() override;
	int is_tavo_shs_writable() override;
	int on_stop_capture(int flag) override;
	int has_darkdata() const { return m_dark_calib_done; }
	int has_shadingdata() const { return m_shading_calib_done; }

	/* Image processing (viewvexor2usb_processing.cpp): the lists and
	 * values of the first update after open, the states that follow
	 * other properties at every update. */
	int _update_properties_alu(int values, int capabilities);
	int set_propertyvalue_alu_lineaveraging(int n) override;
	int set_propertyvalue_alu_imagefilter(int v) override;
	int set_propertyvalue_alu_intensity_gamma(double g) override;
	int set_propertyvalue_alu_sensorgapcorrect_mode(int v) override;
	int set_propertyvalue_alu_intensitylut(zelo_property *prop, int v) override;
	int set_propertyvalue_alu_advancededgeenhancement(zelo_property *prop, int v) override;
	/* The largest point count of a LUT block: the camera's LUT segments. */
	int getvalue_capability_lut_linearpointmax() override;
	/* A LUT block of points {input, output} to a page (0: the current). */
	int devsetdata_lut(void *rec, int bytes) override;
	/* The straight table {(from, from), (to, to)} to `page` when the
	 * camera has the LUT switch; 1 (also without it) or 0x80000808. */
	int reset_lutparam(int page, int from, int to);

	/* Trigger (viewvexor2usb_trigger.cpp): writes the code of the user's
	 * last TRIGGER SOURCE, TRIGGER MODE and TRIGGER ACTIVE; 1 or
	 * 0x80000808. */
	virtual int set_triggermode_to_iidc2reg();

	/* What the tests and the other groups read. */
	uint32_t get_modelflags() const { return m_flags; }
	uint32_t get_modelflags2() const { return m_flags2; }
	int32_t get_unitfloor() const { return m_unitfloor; }
	int32_t get_gainchannels() const { return m_gainchannels; }
	int get_contrastgains(const double *&table) const { table = m_contrastgains; return m_contrastcount; }
	int get_multilineheights(const double *&table) const { table = m_multiline; return m_multilinecount; }
	const double *get_testpatternoption(int kind) const;
	int32_t get_precaptureword() const { return m_precapture; }
	int get_footercount() const { return m_footercount; }
	int get_footercounter() const { return m_footercounter; }
	void set_footerbytes(int bytes) { m_footerbytes = bytes; }

private:
	viewvexor2usb(const viewvexor2usb &) = delete;
	viewvexor2usb &operator=(const viewvexor2usb &) = delete;

protected:
	/* What the CoaXPress view (viewvexor2coax.h), which shares this view's
	 * groups, reads and sets as well. */

	/* A register string into `text` (bounded, terminated); false when the
	 * camera does not answer. */
	bool read_devstring(unsigned int id, char *text, int bytes);
	/* The per-channel copies of the horizontal sub-array of a
	 * dual-energy camera: made at the first update, read-only, ranged by
	 * each channel's unit. */
	void update_channelcopies(zelo_property *hpos, zelo_property *hsize);
	/* A dual-energy camera's channels in the image information: the
	 * per-channel copies of IMAGE WIDTH and IMAGE TOP OFFSET BYTES, ranged
	 * by a channel's share of the widest line, and their values: each
	 * channel's width and the bytes of the channels before it. */
	void offer_imagechannels(int wmax, int bytes);
	void split_imagechannels(int width, const streamtype &st);
	/* The digital binning lists (both views alike). */
	void update_capability_digitalbinning();
	/* The trigger code of three property values (the user's last or the
	 * current); 1 or 0x80000808. */
	int write_triggercode(int source, int mode, int active);
	/* The cached pixel format, else the camera's (16-bit when unread). */
	int cached_pixelformat();
	/* LINE or TDI by the view's sensor mode. */
	bool is_linemode();
	/* The digital binning factors the sub-array scales by; 1 where the
	 * property is not readable (and always 1 on CoaXPress). */
	virtual int digitalbinning_horz();
	virtual int digitalbinning_vert();
	/* The default of SUBARRAY VSIZE: the unit's largest height here. */
	virtual int subarray_vsize_default(int vmax, bool /*line*/) { return vmax; }
	/* Whether a value refresh makes DIGITALBINNING MEHOD effective by the
	 * horizontal digital binning: at every one here. */
	virtual bool refreshes_digitalbinningmethod() { return true; }
	/* The camera write of a binning property (BINNING, BINNING
	 * INDEPENDENT, HORZ, VERT) whose new value is stored: 1 or the code
	 * the group's write answers. */
	virtual int write_binning(zelo_property *prop, double value);
	/* Whether a trigger refresh builds TRIGGER ENABLE ACTIVE's list
	 * (`capability`) or reads its value: during the initial update. */
	virtual bool refreshes_triggerenable(bool capability);
	/* The exposure lives in EXPOSURE TIME (not the line interval). */
	bool exposure_in_register();
	/* The exposure from the register that carries it in the current
	 * sensor mode; false when it cannot be read. */
	virtual bool read_exposure(zelo_property *p, bool full, double &v);
	/* Writes the exposure there and reads it back into `readback`; false
	 * when the write fails. */
	virtual bool write_exposure(double value, double &readback);
	/* Writes line rate, line speed or line interval (`id`) through the
	 * register base and reads it back; 1, 0x80000808 or 0x80000F03. */
	int write_linetiming(int id, double value, double &readback);
	/* INTERNAL FRAME RATE and INTERVAL from the frame interval range
	 * (read-only, `effective` as given) and their values. */
	void offer_frametiming(int effective);
	void read_frametiming();
	/* TEST PATTERN OPTION from the option record of the current kind. */
	void offer_testpatternoption(zelo_property *option, int effective);
	/* The option's attribute, range and integer default from a record
	 * {min, max, step, default}. */
	void offer_optionrecord(zelo_property *option, const double record[4]);
	/* The system group's first-update steps: SYSTEM ALIVE, pixel size,
	 * the pattern switch and kinds of the view's mask, their values. */
	void update_properties_system_full(int values, int capabilities);
	/* The test pattern capability mask: the camera's here, a per-format
	 * record's on CoaXPress; false when there is none. */
	virtual bool get_testpatternmask(unsigned int &mask);
	/* Whether CAMERA STATUS CALIBRATION gets NOT YET as its default: not
	 * here. */
	virtual bool defaults_calibrationstatus() const { return false; }
	/* The BGS and SHC control support words the calibration controls
	 * follow: read from the camera here, the current mode's kept words on
	 * CoaXPress. */
	virtual void record_calibration_support();
	/* True when a register last read at `last` may be read again: a
	 * second after it here. */
	virtual bool may_reread(uint64_t last, bool once);
	/* SENSOR COOLER STATUS from DEVICE STATUS ALL (READY, or WARNING while
	 * its lowest set bit is bit 0) instead of the cooler status register:
	 * never here. */
	virtual bool cooler_by_devicestatus() const { return false; }
	double directgain(double registervalue) const;
	int directgain_index(double gain) const;
	virtual void update_capability_gain(bool full);
	/* CONTRAST GAIN (and the direct gain switch) read from the camera. */
	virtual void read_gain(bool full);
	void update_capability_correction();
	void update_effective_correction();
	void offer_banks(zelo_property *p, const double range[4], int attribute, bool resend);
	void offer_range(zelo_property *p, double min, double max, double step, double def);
	void offer_samples(zelo_property *p, double min, double max, double def);
	/* Decodes the next footer into the stamp slots and advances. */
	void stamp_nextfooter();
	/* Image processing per view: the image filter (not on CoaXPress) and
	 * the CoaXPress zigzag switch (none here). */
	virtual bool offers_imagefilter() const { return true; }
	virtual void update_properties_alu_zigzag(int, int) {}

	enum { IDTEXT = 64 };
	char m_bus[IDTEXT], m_busdetail[IDTEXT], m_busmanufacturer[IDTEXT], m_vendor[IDTEXT], m_model[IDTEXT];
	char m_cameraversion[IDTEXT], m_driverversion[IDTEXT], m_requiredversion[IDTEXT], m_originalmodel[IDTEXT];
	char m_cameraid[32];

	uint32_t m_flags, m_flags2;
	int32_t m_gainchannels;
	int32_t m_pixelformat;
	uint32_t m_pixelformatmask;
	int32_t m_unitfloor;
	uint32_t m_footerinq;
	int32_t m_headerbytes;
	int32_t m_footerbytes;
	int32_t m_precapture;
	int32_t m_openedonce;

	const double *m_contrastgains;
	int32_t m_contrastcount;
	const double *m_rtgcintervals;
	int32_t m_rtgccount;
	const double *m_multiline;
	int32_t m_multilinecount;
	double (*m_testpattern)[4];
	const char *const *m_limitedversions;
	uint32_t m_bgscontrolmask, m_shccontrolmask;
	int32_t m_coolertype;
	uint64_t m_temperatureread, m_statusread;
	bool m_temperatureonce, m_statusonce;
	/* Bank ranges {min, max, step, default} of the BGS and SHC selectors. */
	double m_bgsbanks[4], m_shcbanks[4];
	bool m_hasbgsbanks, m_hasshcbanks;

	/* Footer array: n records of F bytes in one block. */
	uint8_t *m_footerblock;
	void **m_footerpointers;
	int32_t m_footercount;
	int32_t m_footerrecordbytes;
	int32_t m_footercounter;
};
