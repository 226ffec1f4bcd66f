// The view of the confocal scanning unit on USB3: the USB3 IIDC2 view with
// up to four sub-units (detection channels with laser, photomultiplier and
// pinhole) whose images lie side by side in each frame, the confocal scan
// settings, and a distortion correction whose tables the view reads from
// the camera's memory at open and joins into one frame table at capture
// preparation, for the image processing of the copy to apply.
//
// Sources: viewiidc2selva.cpp (creation, identity, open, capture, dispatch),
// viewiidc2selva_distortion.cpp (reading, preparing and joining the
// tables), viewiidc2selva_subunit.cpp (the sub-unit group),
// viewiidc2selva_alu.cpp (scan mode, frame averaging, distortion
// correction), viewiidc2selva_readoutarea.cpp (channel layout, scan lines
// and zoom, detector size, output type). The tables themselves: SELVA_CH_DISTPARAM.h.
#pragma once

#include <stdint.h>

#include "SELVA_CH_DISTPARAM.h"
#include "viewiidc2usb.h"

class viewiidc2selva : public viewiidc2usb
{
public:
	viewiidc2selva();
	~viewiidc2selva() override;

	/* Creation and initialisation. */
	int initialize_iidc2(const CAMERA_REGPARAM &settings);
	int set_viewoem_mode(int mode) override;
	int check_camera_status() override;
	int is_support_bufproctype(int type) override { return type == 32 ? 1 : 0; }
	int is_support_pixeltype_packedmono12() override { return 0; }

	/* Open and capture. */
	int open(callback_fromview *callback) override;
	int on_prepare_captureex(int &count) override;

	/* Dispatch with the sub-unit group. */
	int on_set_propertyvalue(zelo_property *p, int id, double value) override;
	int on_inquire_propertyvalue(zelo_property *p, int id) override;
	int on_update_properties() override;

	/* Distortion tables (viewiidc2selva_distortion.cpp). */
	// Reads and prepares sub-unit n's tables from its camera memory: 1, or
	// 0 when the table cannot be read or is damaged (the tables are then
	// as they were).
	int get_distortion_param(int subunit, int lines, int width, int hflip, int vflip);
	// Joins the tables of the sub-units that are on into the frame table
	// of framewidth x framerows pixels.
	int concatinate_param(distortion_coef4 *coef, int **columns, int framewidth, int framerows, int lines,
			      int zoom, int binning);
	int get_dimension(int subunit, int section, int &width, int &height);
	int get_dimension(int subunit, int section, int &width, int &height, int scale);
	const SELVA_CH_DISTPARAM &get_disttable(int number) const { return m_disttables[number]; }
	// Reads the 512-byte table block at a 48-bit address through the
	// grabber's parameter pass-through.
	bool read_tableblock(uint64_t address, char *block);

	/* Sub-unit group (viewiidc2selva_subunit.cpp). */
	int update_properties_subunit(int values, int attributes);
	int set_propertyvalue_subunit(zelo_property *p, double value);
	int inquire_propertyvalue_subunit(zelo_property *p);
	int _getnumberof_subunit(unsigned int &count) const;
	// The laser wavelength text of a sub-unit's model name: the at most
	// three characters after its last '-' ("0" without one).
	static void getwavelength_fromdevicemodelname(const char *model, char *text);
	// The image width of sub-unit n in the frame: its channel width when it
	// is on, else 0.
	int get_subunit_framewidth(int subunit);
	// An element of the group's arrays by its id (SUBUNIT CONTROL[1] is
	// 0x910110).
	zelo_property *subunit_element(int id) { return arrayelement(id); }

	/* Scan mode, averaging and correction (viewiidc2selva_alu.cpp). */
	int update_properties_sensormode(int values, int attributes) override;
	int set_propertyvalue_sensormode(zelo_property *p, int id, double value) override;
	int update_properties_alu(int values, int attributes) override;
	int set_propertyvalue_alu(zelo_property *p, double value) override;
	int set_propertyvalue_to_interframealu(zelo_property *p, int value, char kind) override;
	int get_propvalue_tavo_avn(int &) override { return 1; }
	int set_propvalue_tavo_avn(int frames) override;
	int set_propertyvalue_alu_distortioncorrection(zelo_property *p, double value) override;
	bool is_frameaveraging_on();

	/* Frame geometry per channel, scan lines and zoom, detector size
	 * (viewiidc2selva_readoutarea.cpp). */
	int get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin) override;
	int get_subarray_areaunit_channel(int channel, GRABAREAUNIT &unit, int &hbin, int &vbin) override;
	int update_properties_readoutarea(int values, int attributes) override;
	int set_propertyvalue_readoutarea(zelo_property *p, int id, double value) override;
	int update_properties_imageinformation(int values, int attributes) override;
	int update_properties_system(int values, int attributes) override;
	int get_cameraoutput_type(streamtype &st, int frameindex) override;
	// Channel 0..3's copy of a per-channel property; null before the
	// copies are made.
	zelo_property *channel_element(int id, int channel);

	int get_oemmode() const { return m_oemmode; }
	int has_no_correctiontable() const { return m_nocorrectiontable; }
	int get_distortioncorrection_choice() const { return m_distortionchoice; }

private:
	viewiidc2selva(const viewiidc2selva &) = delete;
	viewiidc2selva &operator=(const viewiidc2selva &) = delete;

	bool is_subunit_installed(int subunit);
	// Makes the four channel copies of a property once.
	void separate_channels(zelo_property *p);

	int32_t m_subunits;
	int32_t m_distortionchoice;
	int32_t m_nocorrectiontable;
	int32_t m_oemmode;
	SELVA_CH_DISTPARAM m_disttables[48];
	int32_t m_oemmode1seen;
	char m_subunitinfo[4][64];
	char m_sensorinfo[64];
};
