// The CoaXPress IIDC2 view: the view of the IIDC2 register cameras behind a
// CoaXPress frame grabber board. Over the abstract view it talks to the
// camera in the link's word order, opens only while the link runs in the
// camera's default connection configuration, applies the settings of the
// CoaXPress camera types (123 to 131), refreshes its groups in its own
// order, and takes the frames' stamps from the imaging-device footer in the
// last (or first) row of each frame, recovering the link when frames come
// out of order.
//
// Sources: viewiidc2coax.cpp (factory, life cycle, initialisation, open,
// defaults and the refresh order), viewiidc2coax_capture.cpp (capture
// steps, buffer decisions, footers and the recovery),
// viewiidc2coax_readoutarea.cpp (area units and the sub-array rectangle),
// viewiidc2coax_roiswitching.cpp (the two regions of ROI switching),
// viewiidc2coax_imageinfo.cpp (the output data mode and the board's frame
// bundles), viewiidc2coax_geometry.cpp (the grab area), viewiidc2coax_trigger.cpp (the trigger group, the wait for the
// camera's trigger recovery and the per-HSYNC delay),
// viewiidc2coax_timing.cpp (exposure and line timing writes),
// viewiidc2coax_readoutspeed.cpp, viewiidc2coax_masterpulse.cpp (output
// trigger and master pulse), viewiidc2coax_restrictions.cpp,
// viewiidc2coax_contrast.cpp (contrast and the LUT),
// viewiidc2coax_system.cpp (OUTPUT INTENSITY).
#pragma once

#include <stdint.h>

#include <atomic>

#include "viewiidc2base.h"

struct CAMERA_REGPARAM;
class syncTimer;

// Absolute link addresses of the connection configuration (flags 1 of the
// register access: not offset by the IIDC2 register base).
constexpr uint64_t COAX_CONNECTIONCONFIG = 0x4014;
constexpr uint64_t COAX_CONNECTIONCONFIGDEFAULT = 0x4018;

// Bits of the view's CoaXPress flags.
enum : uint8_t {
	COAXFLAG_EXTRAPRIMARYBUFFER = 0x01,
	COAXFLAG_GRABBERBUNDLE = 0x02,
	COAXFLAG_GRABBERBUNDLE_ON = 0x04,
	COAXFLAG_RECOVER_RESTART = 0x08,
	COAXFLAG_RECOVER_DEVICERESET = 0x10,
};

// Bits of the view's options.
enum : uint8_t {
	COAXOPTION_NOBUFFERINGBLOCK = 0x01, // recording without buffering is not blocked
	COAXOPTION_FIXEDAREA = 0x02, // every offset at its minimum, every size at its maximum
};

// Bits of the features a camera type restricts.
enum : uint8_t {
	COAXHIDE_FOOTER = 0x01, // the imaging-device footer switched off
	COAXHIDE_HDR = 0x02,
	COAXHIDE_LUT = 0x04,
	COAXHIDE_FAN = 0x08,
	COAXHIDE_CONVERSIONFACTOR = 0x10,
	COAXHIDE_HDRPIXELFORMAT = 0x20,
	COAXHIDE_HDRINTERLOCK = 0x40,
	COAXHIDE_TWOSPEEDS = 0x80,
};

// A grid of exposure or line timing: v(k) = min + k x step up to max.
// Line-timing grids accept a thousandth of a step below a grid point as
// that point; in rate mode the nearest grid point is the nearest rate and
// moves go the way the rate goes; with rate rounding a rate between two
// points takes the faster one.
struct COAXGRID {
	double min = 0, max = 0, step = 0;
	int tolerance = 0;
	int ratemode = 0;
	int raterounding = 0;
};

// Rounds `value` onto the grid as `option` asks: 0 up to the next point,
// 0x80000000 the nearest (the lower on a tie), 0x81000000 up in single
// precision, a top byte t: t points on (up, or down in rate mode), any
// other option one point down. A move past either end answers
// ZELOERR_OUTOFRANGE.
int coax_gridquery(double &value, int option, const COAXGRID &grid);

// Bits of the view's line-timing flags (the line camera, type 130).
enum : uint8_t {
	COAXTIMING_LINECONTROL = 0x01, // the view sets the line interval from rate and speed
	COAXTIMING_SNAP = 0x02, // written line intervals snapped onto the grid
	COAXTIMING_RATEROUNDING = 0x04, // rate queries round to the faster point
};

// W0..W15 of a footer of `bytes` bytes in the layout of the pixel format
// (`bits` per channel, `packed` 12-bit); at most 32 bytes are read, words
// the footer does not hold read 0.
void coax_footerwords(const uint8_t *footer, int bytes, int bits, bool packed, uint16_t w[16]);

class viewiidc2coax : public viewiidc2base
{
public:
	viewiidc2coax();
	~viewiidc2coax() override;

	/* Initialisation and open (viewiidc2coax.cpp). */
	int initialize_iidc2coax(const CAMERA_REGPARAM &settings);
	int set_parameter_at_initialize();
	int additional_defaultsetting();
	// The link's ConnectionConfig word; 0 without a grabber or when it
	// cannot be read.
	uint32_t get_bootstrap_connectionconfig() const;
	// 1 when ConnectionConfig equals ConnectionConfigDefault, 0 otherwise or
	// when either cannot be read.
	int is_connectionconfig_default() const;
	int open(callback_fromview *callback) override;
	int getvalue_capability_directio_size(int &a, int &b, int &unit) override;
	// No 1394 register blocks: every parameter block is the view base's.
	int setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode) override
	{
		return viewbase::setgetparam(block, bytes, mode);
	}
	int on_update_properties() override;
	int setup_default_propertyvalues() override;
	int on_set_propertyvalue(zelo_property *p, int id, double value) override;
	int get_calibration_status() override { return 0; }
	int finish_correction_processing(int) override { return 1; }

	/* Readout area (viewiidc2coax_readoutarea.cpp). */
	// In sensor pixels for the binning given (0 and 0: the present one).
	int get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin) override;
	// In binned camera pixels: the camera's image-size steps as the grabber
	// adjusts them.
	int get_grabareaunit_for_subarray(GRABAREAUNIT &unit, int hbin, int vbin);
	// With SUBARRAY MODE on, the rectangle rounded onto the camera's steps
	// (left edge down, width up to its step and minimum, shifted left at the
	// right edge).
	int property2subarrayparam(int &hpos, int &vpos, int &hsize, int &vsize) override;
	// The sub-array group as the base refreshes it; in ROI switching the
	// sub-array shows the camera's region, read only, and stays on.
	int update_properties_readoutarea(int values, int attributes) override;
	// BINNING and the sub-array: the camera's rectangle follows, the
	// sensor mode's record keeps them, the line interval and exposure go
	// to the camera again.
	int set_propertyvalue_readoutarea(zelo_property *p, int id, double value) override;

	/* Output data mode and frame bundles (viewiidc2coax_imageinfo.cpp). */
	int set_propertyvalue_outputdatamode(zelo_property *p, double value) override;
	// Frame bundles of the board where the camera makes none: the on state
	// stays in the view, the count up to the frames one full frame holds.
	int update_properties_framebundle(int values, int attributes) override;
	int set_propertyvalue_framebundle(zelo_property *p, double value) override;
	// The camera's bundles offer ON unless one full frame holds a single
	// frame.
	bool offers_framebundle_on(int restrictedmax) const override { return restrictedmax != 1; }
	// The shared image information, with the stamp producers of the footer
	// set at the full refresh.
	int update_properties_imageinformation(int values, int attributes) override;

	/* Grab geometry (viewiidc2coax_geometry.cpp): the units as the board
	 * adjusts them; the grab area around the image with the footer row. */
	int get_grabareaunit(GRABAREAUNIT &unit, int hbin, int vbin) override;
	int get_grabarea(const GRABAREAUNIT &unit, GRABAREA &grab, GRABAREA &image) override;

	/* ROI switching (viewiidc2coax_roiswitching.cpp). */
	int set_propertyvalue_roiswitching(zelo_property *p, double value) override;
	// The two regions, their frames and exposure times as the camera holds
	// them; writable only in ROI switching. Reads that fail, or a small
	// region's height or a step of 0, leave the group as it was.
	int update_properties_roiswitching(int values, int attributes) override;
	// Features the early K50050 firmware hides: not supported while hidden
	// (the first two in viewiidc2coax_contrast.cpp).
	int _getsupporthighdynamicrangemode(unsigned int &mask) override;
	int _getsupportintensitylutmode(unsigned int &mask) override;
	int _is_support_intensitylutmode() override;
	int _getsupportcoolerfan(unsigned int &mask) override;
	int _is_support_conversionfactor() override;
	int _is_support_conversionfactor2() override;

	/* What initialisation and open decided. */
	uint8_t get_coaxflags() const { return m_coaxflags; }
	uint8_t get_featurerestrictions() const { return m_restrictions; }
	uint8_t get_coaxoptions() const { return m_coaxoptions; }
	int32_t get_wait_trigger_recovery() const { return m_waittriggerrecovery; }
	uint32_t get_readoutspeed_top() const { return m_readoutspeedtop; }
	uint32_t get_readoutspeed_alternative() const { return m_readoutspeedalt; }
	int32_t get_attachbudget() const { return m_attach_bytes_budget; }
	// Sub-array unit overrides (0: the camera's).
	int32_t get_subarrayunit(int vertical) const { return m_subarrayunit[vertical ? 1 : 0]; }
	int32_t get_linebundle_height(int which) const { return m_linebundle[which]; }
	int32_t get_footerbuffer_bytes() const { return m_footerbufferbytes; }

	/* Capture path (viewiidc2coax_capture.cpp). */
	int preparecapture(int mode, int frames) override;
	int attachbuffer(void **frames, int count, int option) override;
	int idle() override;
	int on_prepare_captureex(int &count) override;
	int on_start_capture(int frames) override;
	int on_stop_capture(int flag) override;
	int get_timestamp_timing(int &timing) override;
	// The camera's output stream: bits and container of its pixel format,
	// the line-bundle and frame-bundle kinds, the reverse readout of
	// PROGRESSIVE read backward.
	int get_cameraoutput_type(streamtype &st, int frameindex) override;
	int is_support_pixeltype_packedmono12() override;
	int is_use_packed_12bitdata();
	int is_enable_grabber_framebundle() const { return (m_coaxflags & COAXFLAG_GRABBERBUNDLE) ? 1 : 0; }
	int is_extra_primary_buffer() override { return (m_coaxflags & COAXFLAG_EXTRAPRIMARYBUFFER) ? 1 : 0; }
	int get_firstwrite_bufferoffset() override { return 0; }
	// The board writes the frames straight into the module's buffers where
	// it takes attached buffers: not into the application's own, not for
	// an extra primary buffer outside a recording, not for an emulated
	// stream.
	int is_necessary_alloc_direct(int flag) override;
	int is_necessary_reset_alloc_on_capture() override;
	// Buffers written directly are marked before the capture (recordings
	// and the later sets), so that a frame the board did not write shows.
	int is_necessary_replace_marker(int flag) override;
	int get_replace_markersize() override { return get_replace_markersize(0); }
	int get_replace_markersize(int flag);
	// Packed 12-bit frames unpacked only when they are copied out of an
	// extra primary buffer.
	int is_delayed_unpack_12bitpack() override;
	int is_enable_recording_alignment() override;

	/* Footers and the recovery. */
	int get_extract_footerinfo(void *&buffer, int &bytes, int &offset) override;
	// Decodes a footer of `bytes` bytes (at most 32 are read; words the
	// footer does not hold read 0) and checks the frame order.
	int get_coax_footerinfo(STAMPINFO &out, const void *footer, int bytes);
	int do_confirm_footerinfo(int frame) override;
	int do_copy_imagingdevicemeta(int frame, void *footers) override;
	void recover_from_missorder();
	// Decodes `count` footers `stride` bytes apart from `first` (with
	// `available` bytes there) into the stamp rings of buffer `frame`;
	// then recovers when the order broke.
	void decode_footers(int frame, const uint8_t *first, int count, long long stride, long long available);
	int is_missorder_detected() const { return m_missorder.load(); }
	uint32_t get_recovery_protection_left() const { return m_protectionleft.load(); }
	// The recovery's start tick; tests move it back to end the window.
	void set_recovery_start_tick(uint64_t tick) { m_recoverystart.store(tick); }

private:
	viewiidc2coax(const viewiidc2coax &) = delete;
	viewiidc2coax &operator=(const viewiidc2coax &) = delete;

	// The camera's image-size steps as the grabber adjusts them, in binned
	// pixels: for the grab (`grab`: the line and TDI modes grab any bundle
	// of lines the camera makes) or for the sub-array (the present bundle,
	// the offsets following a wider size step).
	int areaunit(GRABAREAUNIT &unit, int hbin, int vbin, bool grab);
	// The settings of the camera types this view treats specially.
	void apply_cameratype_settings();
	// SENSOR MODE LINE BUNDLE HEIGHT's limits as the board's line unit
	// takes them (all 0 when the board refuses the unit).
	void linebundle_within_the_boards_lineunit(const _RECTANGLE_INQ &inq);
	// The frames one grabber buffer holds (FRAMEBUNDLE NUMBER in bundle
	// mode, else 1).
	int framesperbuffer();
	// The row bytes and frame step of a board-made bundle: rows of the
	// sub-array (the whole sensor while it is off), one row more for the
	// footer of a module-allocated frame.
	void boardbundle_bytes(int &rowbytes, int &framestep);
	// Keeps a written BINNING in the records of the sensor modes that
	// share it with the present one.
	void store_binning_records(double value);
	// The footer row: the first in PROGRESSIVE read backward, else the last.
	bool footer_in_first_row();
	// Writes one axis of both ROI-switching regions with `value` for
	// property `id`; stores the value when the camera takes it.
	int write_roiregions(int id, int value, bool vertical);

	int32_t m_timestamptiming;
	uint8_t *m_footerbuffer;
	int32_t m_footerbufferbytes;
	// Shared by the frame path that decodes the footers and capture start.
	std::atomic<int32_t> m_missorder;
	int32_t m_waittriggerrecovery;
	syncTimer *m_triggeravailable;
	uint32_t m_connectionconfig;
	uint8_t m_coaxflags;
	int32_t m_protectionms;
	std::atomic<uint64_t> m_recoverystart;
	std::atomic<uint32_t> m_protectionleft;
	uint8_t m_restrictions;
	uint32_t m_readoutspeedtop;
	uint32_t m_readoutspeedalt;
	uint8_t m_coaxoptions;
	// SENSOR MODE LINE BUNDLE HEIGHT: minimum, maximum, step, default,
	// present value.
	int32_t m_linebundle[5];
	int32_t m_subarrayunit[2];
	char m_replacedmodel[64];
	// Set by the initialisation when HORIZONTAL LINE NUMBER follows its
	// register in every mode (firmware 1.51).
	int32_t m_horizontallinenumber_free;

	/* Trigger group, trigger recovery and the per-HSYNC delay of the
	 * light-sheet readout (viewiidc2coax_trigger.cpp). */
public:
	int set_propertyvalue_trigger(zelo_property *p, double value) override;
	int update_properties_trigger(int values, int attributes) override;
	// Types 123 to 125 count the delay in lines before the next HSYNC
	// themselves; the others take the shared form.
	int update_lightsheet_perhsync_triggerdelay(zelo_property *p, double value) override;
	// Fires through the camera (input source 2) or the grabber, then
	// starts the camera's recovery time (not for type 3, the capture
	// start's own fire).
	int firetrigger(int type, int param) override;
	int wait_until_recover_trigger() override;
	// Milliseconds until the camera takes a trigger again (0: now).
	uint32_t tickcount_for_recover_trigger();
	// Signals the available event when nothing is pending, else arms it
	// for the time left.
	void update_trigger_available();
	// After the exposure or the line timing was written: an exposure still
	// running loses its frame (event 12); the recovery ends.
	void update_trigprotect_by_TGReset();
	// Nothing pending; the available event signalled.
	void clear_trigger_recovery();
	syncTimer *get_trigger_available_event() const { return m_triggeravailable; }
	/* Exposure and line timing writes (viewiidc2coax_timing.cpp). */
	int set_propertyvalue_exposure(zelo_property *p, int id, double value) override;
	// The shared refresh; in TDI the exposure shown is the time the whole
	// sensor takes at the camera's line interval, as the write set it.
	int update_properties_exposure(int values, int attributes) override;
	int set_propertyvalue_synchronoustiming(zelo_property *p, double value) override;
	// In the light-sheet readout; on the firmware that frees it (1.51)
	// also in the other modes, as far as the camera's register is
	// writable.
	int is_horizontallinenumber_writable() override;
	/* Readout speed, two speeds where the camera is restricted
	 * (viewiidc2coax_readoutspeed.cpp). */
	unsigned int get_actualscanspeed(unsigned int code) override;
	int update_properties_readoutspeed(int values, int attributes) override;
	// A new speed may have moved the camera's high dynamic range mode:
	// the application's goes to it again where the view keeps it.
	void after_readoutspeed_write(zelo_property *p) override;
	/* Output trigger and master pulse (viewiidc2coax_masterpulse.cpp). */
	int set_propertyvalue_outputtrigger(zelo_property *p, int index, double value) override;
	// The connectors' refresh is the shared one, with the sources
	// defaulting to the first connector's at open and the pre-HSYNC count
	// acting in the progressive mode only.
	bool keeps_outputsource_default() const override { return true; }
	bool is_prehsynccount_effective() override { return is_sensormode_progressive() != 0; }
	int set_propertyvalue_masterpulse(zelo_property *p, double value) override;
	int update_properties_masterpulse(int values, int attributes) override;
	/* The 16-bit forms the early firmware hides with its high dynamic
	 * range mode off (viewiidc2coax_restrictions.cpp). */
	int _getsupportpixelformat(unsigned int &mask) override;
	int _getsupportpixelsize(unsigned int &mask) override;

protected:
	// The milliseconds every recovery rule counts on (the monotonic
	// clock's), and the wait on the available event; tests replace both.
	virtual uint64_t gettick() const;
	virtual int wait_trigger_available(int ms);

private:
	// A pending tick: bit 63 set, the tick below it (0: none, so that
	// tick 0 stays a tick). Fired, waited and stopped on different
	// threads.
	std::atomic<uint64_t> m_exposureend;
	std::atomic<uint64_t> m_recoverat;
	// READOUT SPEED's default of two speeds, as the camera ran at open.
	int32_t m_readoutspeeddefault;
	// The footer's image attributes as the default set-up found them (0
	// while the camera sends no footer or none with attributes); bit 0:
	// each frame's readout direction.
	uint32_t m_footerattribute;
	// Writes the kept TRIGGER DELAY again, or 0, as the trigger setting
	// now uses it or not.
	void reapply_triggerdelay();
	void update_triggerdelay_coax(int source, int mode);
	void update_triggervalues_coax();

	/* Sensor mode, readout direction, photon number resolving
	 * (viewiidc2coax_sensormode.cpp); the timing figures and the grid
	 * queries (viewiidc2coax_timingvalues.cpp). */
public:
	int set_propertyvalue_sensormode(zelo_property *p, int id, double value) override;
	int update_properties_sensormode(int values, int attributes) override;
	int _on_query_propertyvalue_internallineinterval(double &value, int option, int ratemode);
	int on_query_propertyvalue_exposuretime(double &value, int option) override;
	int on_query_propertyvalue_internallinerate(double &value, int option) override;
	int on_query_propertyvalue_internallinespeed(double &value, int option) override;
	int get_baseclock(double &clock) override;
	int get_sensor_readouttime(double &seconds) override;
	int get_exposuredelay(double &value) override;
	int get_frameinterval(double &seconds) override;
	int get_frameinterval_range(double &min, double &max, double &step) override;
	uint8_t get_timingflags() const { return m_timingflags; }
	/* Contrast, the intensity LUT and the ties between them on the
	 * restricted firmware (viewiidc2coax_contrast.cpp). */
	int set_propertyvalue_contrastenhance(zelo_property *p, int id, double value) override;
	// HIGH DYNAMIC RANGE MODE offered by the camera's high dynamic range
	// register, or by its high full well register where that answers
	// nothing; ON while either reads ON.
	void update_property_highdynamicrange(int values, int attributes) override;
	int set_propertyvalue_alu_intensitylut(zelo_property *p, int value) override;
	// A refused write answers the camera's reason.
	int set_propertyvalue_alu_defectcorrect_mode(int mode) override
	{
		const int r = viewiidc2base::set_propertyvalue_alu_defectcorrect_mode(mode);
		return r == ZELOERR_FAILWRITECAMERA ? check_iidc2lasterror(ZELOERR_FAILWRITECAMERA) : r;
	}
	// The shared refresh; INTENSITY LUT MODE's offer is rebuilt on every
	// attribute refresh, as the high dynamic range mode ties it, and
	// HOT PIXEL CORRECT LEVEL defaults to the camera's level at open.
	int update_properties_alu(int values, int attributes) override;
	// A LUT the camera refused answers the camera's reason.
	int lutwrite_refused() override;
	/* OUTPUT INTENSITY: the sensor's image or the camera's test pattern
	 * (viewiidc2coax_system.cpp). */
	int set_propertyvalue_system(zelo_property *p, double value) override;
	int update_properties_system(int values, int attributes) override;
	/* The synchronous timing refresh and the timing information
	 * (viewiidc2coax_synctiming.cpp). */
	int update_properties_synchronoustiming(int values, int attributes) override;
	int update_properties_timinginfo(int values, int attributes) override;

protected:
	uint64_t get_readingtick() const override;
	// The camera's errors past ERROR2 show as none.
	bool shows_further_coolererrors() const override { return false; }
	// SENSOR COOLER only for a cooler type other than 1 (1 when the camera
	// has no COOLER TYPE).
	bool reads_coolertype() const override { return true; }
	// SENSOR TEMPERATURE TARGET writable over any range of more than one
	// value, not rounded into it.
	uint32_t targettemperature_attribute(double min, double max, double) const override
	{
		return min != max ? 0x30000u : 0x10000u;
	}
	// SENSOR COOLER FAN only from a mask that offers a state, read-only
	// with one.
	uint32_t coolerfan_attribute(unsigned int mask, int values) const override
	{
		return mask == 0 ? 0 : values < 2 ? 0x10000u : 0x30000u;
	}

private:
	// Leaving ROI switching: the application's sub-array and trigger
	// source again.
	void restore_after_roiswitching();
	uint8_t m_timingflags = 0;
};

