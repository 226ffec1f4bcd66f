// The generic IIDC2 view: the view of the IIDC2 register cameras that
// discovery classifies as generic (the K17816 line and its relatives). It
// classifies the model into a model kind with its per-model switches,
// limited-version list and sensor timing object, checks the camera's
// versions at open, and records the acquisition command for the grabber.
//
// Sources: viewiidc2.cpp (creation, initialisation, open, capture),
// viewiidc2_models.cpp (the model kinds, as data), viewiidc2_defaults.cpp
// (default values, capability words, support queries) and
// viewiidc2_timing.cpp (the figures its timing objects compute).
#pragma once

#include <stdint.h>

#include "viewiidc2common.h"

struct CAMERA_REGPARAM;

// One row of the model kinds; a row whose pattern is null ends them.
struct IIDC2MODELKIND {
	const char *pattern; // model pattern ("?", "#", "*"), or a prefix
	int32_t prefix; // 1: the pattern is a plain prefix
	int32_t kind;
	int32_t timing; // 0 none, 1 K17816, 2 Sony sCMOS
	uint32_t lineclocks; // Sony sCMOS line clocks
	const char *const *ltvarray; // limited-version list, or null
};

extern const IIDC2MODELKIND iidc2modelkinds[];

class viewiidc2 : public viewiidc2common
{
public:
	viewiidc2();
	~viewiidc2() override;

	/* Creation and initialisation. */
	int initialize_iidc2(const CAMERA_REGPARAM &settings);
	int get_modelkind() const { return m_modelkind; }
	const iidc2timinginfo *get_timinginfo() const { return m_timing; }
	// Model switches: bit 0 base camera, 1 precapture flag 0x1000, 2 master
	// pulse, 3 buffer processing type 16.
	uint8_t get_modelswitches() const { return m_modelswitches; }
	// View switches: bit 0 software-start emulation, 1 extraction
	// restriction, 2 fixed trigger capabilities, 3 no level trigger, 4
	// precapture flag 2, 5 factory mode, 6 opened once.
	uint8_t get_viewswitches() const { return m_viewswitches; }
	uint8_t get_firmwareswitches() const { return m_firmwareswitches; }
	int32_t get_extractionlines() const { return m_extractionlines; }

	/* Trigger switches from the view and model switches. */
	uint32_t get_triggerswitches() const override;
	void clear_softwarestart_emulation() override { m_viewswitches &= (uint8_t)~0x1; }
	double get_masterpulse_default() const override { return m_masterpulseinterval; }

	/* Open and capture. */
	int open(callback_fromview *callback) override;
	int on_open() override;
	int preparecapture(int mode, int frames) override;
	int on_prepare_captureex(int &count) override;
	int on_start_capture(int frames) override;
	int on_stop_capture(int flag) override;
	int idle() override;
	int wait_idle(int timeout) override;
	int set_viewoem_mode(int mode) override;
	virtual int update_internalframebuffercount(int count);
	// Model class 1 before "4.20" extracts only without a subarray; from
	// "4.20" on a subarray needs the extraction lines.
	int is_extraction_fullframeonly() const override { return (m_viewswitches & 0x2) ? 1 : 0; }
	int get_extraction_minheight() const override { return m_extractionlines; }
	// Firmware switch 0x2 in a light-sheet sensor mode.
	int is_readoutspeed_keptbyview() override;
	// The K30910-52U-50 reads full width only, its band centred.
	int is_centredband_model() const override { return (m_viewswitches & 0x4) ? 1 : 0; }
	int is_monooutput() const override { return (m_modelswitches & 0x1) ? 1 : 0; }

	/* Property engine (viewiidc2_defaults.cpp). */
	int on_set_propertyvalue(zelo_property *p, int id, double value) override;
	int setup_default_propertyvalues() override;
	int update_capabilities() override;
	int update_property_imagepixeltype(int setvalue, int rebuild) override;
	// The older interface's data type as the camera's pixel format.
	int setvalue_datatype(int type) override;
	int devsetdata_directio(void *rec, int bytes) override;
	int devgetdata_directio(void *rec, int bytes) override;
	int getvalue_capability_region_step(int &h, int &v) override;
	int is_support_bufproctype(int type) override;
	int is_necessary_alloc_direct(int flag) override;
	int is_support_pixeltype_packedmono12() override;
	int _getsupportpixelformat(unsigned int &mask) override;
	int _getsupportimageformat(unsigned int &mask) override;
	int _getsupportpixelsize(unsigned int &mask) override;
	int _getsupportreadoutdirection(unsigned int &mask) override;
	int _getsupportframebundlemode(unsigned int &mask) override;
	int _getsupportimagesize(_RECTANGLE_INQ &inq) override;
	int _getsupportbinning(unsigned int &hmask, unsigned int &vmask) override;
	int _getsupportreadoutspeed(double &min, double &max, double &step, double &def) override;
	int _is_support_conversionfactor2() override;

	/* Timing the view computes (viewiidc2_timing.cpp). */
	int get_sensor_readouttime(double &seconds) override;
	int get_invalidexposureperiod(double &seconds) override;
	int get_exposuretiming();
	int get_exposuretiming_range();
	int get_exposuretiming_set() override { return get_exposuretiming_range(); }
	int get_exposuretiming_code() override { return get_exposuretiming(); }

private:
	viewiidc2(const viewiidc2 &) = delete;
	viewiidc2 &operator=(const viewiidc2 &) = delete;

	void classify_model();
	void read_identity();

	uint8_t m_modelswitches;
	uint8_t m_viewswitches;
	uint8_t m_firmwareswitches;
	int32_t m_extractionlines;
	int32_t m_internalbufferdefault;
	double m_masterpulseinterval;
};
