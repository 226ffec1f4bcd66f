// The USB3 IIDC2 view: the view of the IIDC2 register cameras on the USB3
// grabber. Over the abstract view it reads the real identity of cameras
// that present themselves as compatible models, applies the settings of
// the camera types it treats specially (with the compatibility modes of
// the soft DIP switch), checks the compatibility level at open, and runs
// the camera's own background and shading calibrations as captures.
//
// Sources: viewiidc2usb.cpp (creation, initialisation, open, capture),
// viewiidc2usb_defaults.cpp (dispatch, defaults, capabilities and the
// queries it answers itself), viewiidc2usb_calib.cpp (the calibrations).
#pragma once

#include <stdint.h>

#include <mutex>

#include "viewiidc2base.h"

struct CAMERA_REGPARAM;

class viewiidc2usb : public viewiidc2base
{
public:
	viewiidc2usb();
	~viewiidc2usb() override;

	/* Creation and initialisation. */
	int initialize_iidc2(const CAMERA_REGPARAM &settings);
	int set_parameter_at_initialize();
	int is_v3_emulation_mode();
	int is_v3_emulation() override { return is_v3_emulation_mode(); }
	// Speed code 1 is the slowest the emulated camera has (code 1 with
	// "v3emulation.use.scanspeed.superslow", else 2); the others code 3.
	unsigned int get_actualscanspeed(unsigned int code) override;
	void after_readoutspeed_write(zelo_property *p) override;

	/* Selected lines (viewiidc2usb_selectedlines.cpp). */
	// The blocks below NUMBER OF SELECTED LINES ascending, apart, on the
	// sensor and within the mask's 256 lines.
	int is_selectedlines_valid();
	// Writes the mask of dropped lines: 1 or "Failed to write to the
	// camera!".
	int set_selectedlines();
	// After NUMBER OF SELECTED LINES or a block took its new value: the
	// mask in SELECTED LINES sensor mode, else nothing.
	int set_propertyvalue_selectedlines(zelo_property *p);
	int write_selectedlines_for_mode() override;
	int get_extrawidth_setting() const override { return m_extrawidth; }
	// The selected-lines branch of the readout area write: the value
	// taken, the mask written, the old value back on a refusal.
	int set_propertyvalue_readoutarea(zelo_property *p, int id, double value) override;
	// USB switch 0x10 (camera type 0x8E) bundles without limit.
	int is_framebundle_unrestricted() override { return (m_usbswitches & 0x10) ? 1 : 0; }
	int is_darova_compatibility_mode();
	int is_horizontalmirror() const override { return m_horizontalmirror; }
	int is_verticalmirror() const override { return m_verticalmirror; }
	int is_darova_earlyfirmware() const override { return (m_usbtypeswitches & 0x1) ? 1 : 0; }
	// USB type switches: bit 0 the Darova firmware restriction, bit 1 an
	// acquisition stop recorded before every start.
	uint8_t get_usbtypeswitches() const { return m_usbtypeswitches; }
	int32_t get_extrawidth() const { return m_extrawidth; }
	uint32_t get_softdipswitch() const { return m_softdipswitch; }

	/* Trigger: the code write as the generic view makes it. */
	int set_triggermode_to_iidc2reg(int source, int mode, int active) override
	{
		return viewiidc2common::set_triggermode_to_iidc2reg(source, mode, active);
	}
	int is_triggersource_locked() const override { return m_triggersourcelocked; }

	/* Open and capture. */
	int open(callback_fromview *callback) override;
	int on_open() override;
	int on_prepare_captureex(int &count) override;
	int on_start_capture(int frames) override;
	int on_stop_capture(int flag) override;
	int captureex(int frames) override;
	int is_busy() override;
	int idle() override;
	int set_viewoem_mode(int mode) override;

	/* Property engine (viewiidc2usb_defaults.cpp). */
	int on_set_propertyvalue(zelo_property *p, int id, double value) override;
	int on_inquire_propertyvalue(zelo_property *p, int id) override;
	int setup_default_propertyvalues() override;
	int update_capabilities() override;
	int devsetdata_directio(void *rec, int bytes) override;
	int devgetdata_directio(void *rec, int bytes) override;
	int getvalue_capability_region_step(int &h, int &v) override { return extraction_region_step(h, v); }
	int is_support_pixeltype_packedmono12() override;
	int is_necessary_alloc_direct(int flag) override;
	int reflect_propertyvalue_exposuretime() override;
	double get_estimated_bufferfilled() override;

	/* Background and shading calibration (viewiidc2usb_calib.cpp). */
	int update_properties_alu_capturemode(int values, int attributes) override;
	int set_propertyvalue_alu_capturemode(int mode) override;
	int set_propvalue_tavo_bgc(int value) override;
	int set_propvalue_tavo_bgo(int value) override;
	int set_propvalue_tavo_bgn(int value) override;
	int set_propvalue_tavo_bgp(int bank) override;
	int set_propvalue_tavo_bgd(int bank) override;
	int set_propvalue_tavo_shc(int value) override;
	int set_propvalue_tavo_shc_method(int value) override;
	int set_propvalue_tavo_shn(int value) override;
	int set_propvalue_tavo_shp(int bank) override;
	int set_propvalue_tavo_shd(int bank) override;
	int fire_tavo_bgs() override;
	int fire_tavo_shs() override;
	int is_tavo_bgs_writable() override;
	int is_tavo_shs_writable() override;
	int inquire_propertyvalue_alu(zelo_property *p) override;
	int inquire_propertyvalue_camerastatus(zelo_property *p) override;
	int get_calibration_status() override;
	int on_calibration_progress(int &step);
	int finish_correction_processing(int succeeded) override;
	// The calibration state word and the flags, read together.
	uint32_t get_calibration_state();
	int has_backgrounddata();
	int has_shadingdata();
	// Longest wait for a bank load, a bank store or an abort to complete
	// (10 s; tests shorten it).
	void set_calibration_waitbound(int ms) { m_calibwait_ms = ms; }

private:
	int selectedlines_block(int i, int &top, int &count);
	viewiidc2usb(const viewiidc2usb &) = delete;
	viewiidc2usb &operator=(const viewiidc2usb &) = delete;

	void read_real_identity();
	// Starts a calibration at capture start (CAPTURE MODE 2 or 3); 1 when
	// the camera started sampling, 0 when none started, or a failure.
	int start_calibration();
	// Loads or stores a bank of the background (dark) or shading data.
	int load_bank(int dark, int bank);
	int store_bank(int dark, int bank);

	// USB switches: bit 2 factory mode, 3 opened once, 4 no bundle
	// restriction.
	uint8_t m_usbswitches;
	uint8_t m_usbtypeswitches;
	int32_t m_extrawidth;
	uint32_t m_footerattribute;
	// Camera-type settings the readout area and trigger groups read: the
	// camera reads its columns or counts its rows from the other edge, the
	// trigger source is fixed, each line carries a footer.
	int32_t m_horizontalmirror;
	int32_t m_verticalmirror;
	int32_t m_triggersourcelocked;
	int32_t m_embeddedlinefooter;

	// The calibration: the control supports and bank ranges read at open,
	// and the state the capture start, the status thread and the capture
	// stop share under m_caliblock.
	uint32_t m_bgscontrolsupport, m_shccontrolsupport;
	double m_bgsbanks[4], m_shcbanks[4];
	std::mutex m_caliblock;
	uint32_t m_calibstate;
	int32_t m_calibrating;
	uint32_t m_restore; // bit 0 BGS MODE, bit 1 SHC MODE switched off
	int32_t m_triggerrestore;
	int32_t m_backgrounddata;
	int32_t m_shadingdata;
	int32_t m_calibwait_ms;
};
