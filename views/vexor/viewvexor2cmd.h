/*
 * viewvexor2cmd: the gen-2 line-scan view of a camera driven by text
 * commands over the grabber's serial line, with the gen-2 command table
 * VEXOR2_COMMAND.
 *
 *   viewvexor2cmd.cpp           discovery, construction and the
 *                               initialisation slots
 *   viewvexor2cmd_exchange.cpp  query with its cache, default settings,
 *                               submits and the defaults sent at open
 *   viewvexor2cmd_status.cpp    the SR status, the camera-status group and
 *                               the one ending of a calibration
 *   viewvexor2cmd_capture.cpp   what the camera is told around a capture
 *   viewvexor2cmd_timing.cpp    the exposure and synchronous-timing groups
 *                               and the value queries of their properties
 *   viewvexor2cmd_sensormode.cpp the sensor-mode group, GM, DC and binning
 *   viewvexor2cmd_cooler.cpp    the cooler and the line-delay groups
 *   viewvexor2cmd_trigger.cpp   the trigger group
 *   viewvexor2cmd_alu.cpp       dark and shading correction
 *   viewvexor2cmd_alu_k4369.cpp the same on the K4369 models
 *   viewvexor2cmd_lut.cpp       the intensity look-up table and gamma
 *   viewvexor2cmd_contrast.cpp  contrast gain and real-time gain correction
 *   viewvexor2cmd_readoutarea.cpp binning, sub-array, calibration regions
 *   viewvexor2cmd_system.cpp    test patterns, alive and pixel size
 *
 * Exchanges are serialised by the grabber's send/receive lock, one command
 * and its reply at a time; the command objects are not locked.
 */
#pragma once

#include <stdint.h>

#include <atomic>

#include "VEXORCMD2.h"
#include "viewvexor2base.h"

class qRegistry;
class zelo_property;

/* Discovery's row VIEWFACTORY_VEXOR2: the view of the gen-2 camera on the
 * grabber's serial line, or null. The caller owns the view. */
viewbase *query_and_new_viewvexor2(const char *regpath, const CAMERA_REGPARAM *params, grabbase3 *grabber);

/* The property API level of a gen-2 view from "enable.property2" and
 * "disable.property2". */
int vexor2_requested_apiversion(qRegistry &registry);

/* The camera's model and version, from the grabber or over the serial line
 * ("CT", "RR"), with the "fake." overrides of its settings section; 1 when
 * the gen-2 model table knows it (identity filled). */
int inquire_cameramodel_vexor2(qRegistry &registry, grabbase3 *grabber, int apiversion, VIEWSTRINGINFO &info);

/* min, min + step, ... up to max into an emptied list; 0 (list empty) when
 * max < min or step < 1. */
int make_modearraylong(array_long &list, int min, int max, int step);

class viewvexor2cmd : public viewvexor2base
{
public:
	viewvexor2cmd();
	~viewvexor2cmd() override;

	/* Initialisation slots (viewvexor2cmd.cpp). */
	int preinitialize(int variant) override;
	int initial_inquire(int variant) override;
	int initial_setup(const char *model, const char *version, CAMERAMODEL model_number, int variant) override;
	int initial_string() override;
	int initial_sensorinfo() override;
	int set_viewoem_mode(int mode) override;
	int get_cameraoutput_type(streamtype &st, int frameindex) override;

	/* Command exchange (viewvexor2cmd_exchange.cpp). */
	int sendrecv(int timeout, const char *text, char *reply, int replysize);
	void set_cmdsuffix(const char *suffix);
	int inquire_vexorcmd(VEXOR_VIEWERR &err, xcommand2 *cmd);
	int setup_vexor2cmd_default(VEXOR_VIEWERR &err, xcommand2 *cmd, int index);
	int _submit_common(VEXOR_VIEWERR &err, xcommand2 *cmd, const char *text);
	int _submit_noparam(cmd2_xnoparam *cmd);
	int _submit_long1(cmd2_xlong1 *cmd, int v);
	int _submit_long2(cmd2_xlong2 *cmd, int x0, int x1);
	int _submit_long3(cmd2_xlong3 *cmd, int x0, int x1, int x2);
	int _submit_long4(cmd2_xlong4 *cmd, int x0, int x1, int x2, int x3);
	int _submit_time(cmd2_xtime *cmd, double t);
	int _submit_SS(cmd2_xSS *cmd, int mode, double speed);
	int _submit_CM(cmd2_xCM *cmd, int target, int userset);
	static void translate_attributes(zelo_property *property, const xcommand2 *cmd);
	void set_value_of_initialized_cmd();
	int send_cmd_default();

	int _submit_TP(cmd2_xTP *cmd, int a, int b, int c, int d);
	int _submit_LD(cmd2_xLD *cmd, int x0, int x1);
	int initialize_camera_setting() { return ZELOERR_CODE_(0x80000F02); }
	int set_parameter_before_open();
	/* The sensor size goes to the view base first: sub-array checks at any
	 * later write measure against it. */
	int open(callback_fromview *callback) override;
	int get_sensor_horz_pixelcount() const override { return command_table.horzpixelcount; }
	int get_sensor_vert_pixelcount() const override { return command_table.vertpixelcount; }
	int get_output_cameraaddress(CAMERAADDRESS &address) const override;
	int get_output_cameraaddressunit(CAMERAADDRESSUNIT &unit, int vertunit) const override;
	bool is_camera_support_orientation(int orientation) const override;

	/* Image information and output data mode (viewvexor2cmd_image.cpp). */
	int update_properties_imageinformation(int values, int attributes) override;
	int set_propertyvalue_imageinformation(zelo_property *, double) override { return ZELOERR_CODE_(0x80000F03); }
	int _update_properties_imagesize(int values, int attributes);
	/* The widths and row offsets of a dual-energy camera's channels, for an
	 * image w pixels wide of p bytes a pixel. */
	void store_channelwidths(int w, int p);
	int update_properties_outputdatamode(int values, int attributes) override;
	int update_properties_outputdatamode_orientation_rotation(int values, int attributes) override;
	int set_propertyvalue_outputdatamode(zelo_property *prop, double value) override;
	int get_binning(int &hbin, int &vbin) override;
	int update_capabilities() override;
	int getvalue_capability_lut_linearpointmax() override { return present(command_table.LG) ? 2 : 0; }
	/* The serial view has no live inquiry of the ALU group. */
	int inquire_propertyvalue_alu(zelo_property *) override { return ZELOERR_CODE_(0x80000F03); }
	int setup_default_propertyvalues() override;

	/* Status and calibration (viewvexor2cmd_status.cpp). */
	int get_SR_value(int force);
	int get_calibration_status() override;
	void finish_correction_processing(int ok) override;
	int initialize_camerastatus() override;
	int check_camera_status() override;
	int update_properties_camerastatus(int values, int attributes) override;
	int inquire_propertyvalue_camerastatus(zelo_property *prop) override;
	int get_calibration_enableflag(int &first, int &second, int direction);
	int get_calibration_usedflag(int &first, int &second, int direction);
	bool is_support_calibration_current_sensormode();
	/* Marks a present command's reply stale: its next read asks again. */
	static void mark_stale(xcommand2 *cmd);
	static int is_stale(const xcommand2 *cmd) { return (cmd->flags & CMD2_VIEWMARK) != 0; }

	/* Capture (viewvexor2cmd_capture.cpp). */
	int captureex(int frames) override;
	int on_start_capture(int arg) override;
	int on_stop_capture(int arg) override;
	int process_before_captureend() override;
	/* The K4369 code path of a group. */
	bool is_use_tempprocess(int group) const;
	/* The top byte of the grabber kind record's first word. */
	int grabber_kind() const;
	bool is_cp_before_grab() const;
	bool is_cp_after_grab() const;
	bool is_force_internal() const;
	void switch_to_internal_linetrigger();

	/* Exposure and synchronous timing (viewvexor2cmd_timing.cpp). */
	int set_propertyvalue_exposure(zelo_property *prop, int option, double value) override;
	int temp_set_propertyvalue_exposure(zelo_property *prop, int option, double value);
	int update_properties_exposure(int values, int attributes) override;
	int set_propertyvalue_synchronoustiming(zelo_property *prop, double value) override;
	int temp_set_propertyvalue_synchronoustiming(zelo_property *prop, double value);
	int update_properties_synchronoustiming(int values, int attributes) override;
	int on_query_propertyvalue_exposuretime(double &value, int option) override;
	int on_query_propertyvalue_internallinerate(double &value, int option) override;
	int on_query_propertyvalue_internallinespeed(double &value, int option) override;
	int _on_query_propertyvalue_internallineinterval(double &, int, int) { return ZELOERR_CODE_(0x80000F03); }
	bool exposuretime_to_fb(double seconds, int &count) const;
	bool exposuretime_to_ae(double seconds, double &hz) const;
	bool exposuretime_to_ss(double seconds, double &hz) const;
	bool exposuretime_to_te(double seconds, double &hz) const;
	bool linespeed_to_ss(double mps, double &hz) const;
	/* Dark and shading correction (viewvexor2cmd_alu.cpp). */
	using viewvexor2base::set_propertyvalue_alu;
	int update_properties_alu(int values, int attributes) override;
	int set_propertyvalue_alu(zelo_property *prop, int option, double value) override;
	/* Area mode as the group sees it: GM present and 8. */
	bool is_areamode_alu() const;
	/* Dark and shading data for the current readout direction (0 without QF). */
	void get_dataflags(int &dark, int &shading);
	/* After a CL of `kind` (1 dark, 2 shading): the data it left, and CM
	 * again on the models that keep their target in it. */
	int load_check(int kind);
	/* What both variants offer the same way: the stability levels from
	 * BS, the sample counts from JS and the sensor gap correction. */
	void support_alu_stabilitylevels(zelo_property *darkmax, zelo_property *shmin);
	void support_alu_samples(zelo_property *samples, bool area);
	void support_alu_gapcorrect(zelo_property *gap);
	/* The writes of the regular models; the K4369 variant uses them for
	 * what it does the same way. */
	int set_propertyvalue_alu_regular(zelo_property *prop, int option, double value);
	/* The K4369 variant (viewvexor2cmd_alu_k4369.cpp). */
	int temp_set_propertyvalue_alu(zelo_property *prop, int option, double value);
	/* Dark and shading correction in use for the current direction (QH). */
	int get_inuseflags(int &dark, int &shading);
	/* SUBTRACT and SHADING CALIB DATA STATUS from QF. */
	void store_datastatus();

	/* Intensity LUT and gamma (viewvexor2cmd_lut.cpp). */
	int set_propertyvalue_alu_intensitylut(zelo_property *prop, int value) override;
	int set_propertyvalue_alu_intensity_gamma(double gamma) override;
	int devsetdata_lut(void *rec, int bytes) override;
	/* Sends the table, then waits while the camera builds it (SR 40). */
	int set_and_wait_lutparam_setting(int inmin, int inmax, int outmin, int outmax, double gamma);
	int _submit_LG(cmd2_xLG *lg, int inmin, int inmax, int outmin, int outmax, double gamma);
	void update_properties_lut(int values, int attributes);

	/* System: test patterns, alive, pixel size (viewvexor2cmd_system.cpp). */
	int update_properties_system(int values, int attributes) override;
	int set_propertyvalue_system(zelo_property *prop, double value) override;
	int inquire_propertyvalue_system(zelo_property *prop) override;
	/* TEST PATTERN KIND's value as TP's polarity and kind code; 1, or 0 for
	 * a value no pattern has (outputs untouched). */
	static int interpret_testpattern_kind(int value, int &polarity, int &kind);
	/* The way back: the value of TP's kind code and polarity. */
	static int testpattern_value(int kind, int polarity);

	/* Contrast and real-time gain correction (viewvexor2cmd_contrast.cpp). */
	int update_properties_contrastenhance(int values, int attributes) override;
	int set_propertyvalue_contrastenhance(zelo_property *prop, int option, double value) override;
	/* The correction regions in use (n of them); the text carries all four
	 * slots. */
	int _submit_UE(cmd2_xUE *ue, const LINE_REGION *regions, int n);

	/* Readout area and calibration regions (viewvexor2cmd_readoutarea.cpp). */
	int update_properties_readoutarea(int values, int attributes) override;
	int set_propertyvalue_readoutarea(zelo_property *prop, int option, double value) override;
	bool is_areamode() const;
	/* The grid of sub-array positions and sizes (binning 0, 0: the
	 * camera's), of the whole sensor or of one energy channel. */
	int get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin) override;
	int get_subarray_areaunit_channel(int channel, GRABAREAUNIT &unit, int &hbin, int &vbin) override;
	/* The calibration regions to OE and ES; those of the coming calibration
	 * capture to its one command. */
	int process_calibregion_param();
	int set_region_param() override;
	int _submit_xregionarray(cmd2_xregionarray *command, int count, const LINE_REGIONPOS *regions);

	/* Trigger (viewvexor2cmd_trigger.cpp). */
	int update_properties_trigger(int values, int attributes) override;
	int set_propertyvalue_trigger(zelo_property *prop, double value) override;

	/* Cooler and line delay (viewvexor2cmd_cooler.cpp). */
	int set_propertyvalue_sensorcooler(zelo_property *prop, double value) override;
	int update_properties_sensorcooler(int values, int attributes) override;
	int inquire_propertyvalue_sensorcooler(zelo_property *prop) override;
	bool is_enable_temperature_protect_mode() const;
	int set_propertyvalue_multilinesensorlinedelay(zelo_property *prop, double value) override;
	int update_properties_multilinesensorlinedelay(int values, int attributes) override;
	/* Brings the line delay back into the range the line timing allows,
	 * after the timing, trigger, mode or binning changed. */
	void update_LD_value();

	/* Sensor mode and binning (viewvexor2cmd_sensormode.cpp). */
	int update_properties_sensormode(int values, int attributes) override;
	int set_propertyvalue_sensormode(zelo_property *prop, double value) override;
	int send_GM(int code);
	int send_DC(int code);
	int send_binning_cmd(int binning);
	int send_binning_cmd(int horizontal, int vertical);
	void reset_commandvalue_by_modechange();
	void reset_commandvalue_by_modechange_K4369();

	/* A command is present: readable or writable. */
	static int present(const xcommand2 *cmd) { return cmd != nullptr && cmd->is_supported(); }

	char cmd_suffix[16];
	VEXOR2_COMMAND command_table;
	int32_t temperature_protected;
	char model_text[128];

protected:
	grabbase3 *comm_grabber() const { return m_commgrabber != nullptr ? m_commgrabber : m_grabber; }
	/* Marks a command as answered by the camera: readable, not writable. */
	static void mark_inquired(xcommand2 *cmd) { cmd->set_access(CMD2_READABLE); }

	char m_str_bus[32];
	char m_str_driver[32];
	char m_str_cameraid[80];
	char m_str_model[128];
	char m_str_version[64];
	/* The number of the last SR reply: the polling thread reads SR while a
	 * calibration runs, the application's thread takes its last number. */
	std::atomic<int32_t> m_lastSR;
	/* Set by the polling thread when a calibration ended: the next read of
	 * the data flags asks QF again. The thread leaves the QF object itself
	 * to the application's thread, which reads it in every refresh. */
	std::atomic<int32_t> m_qfstale_from_poll;

private:
	/* The offered and current trigger of either variant (k4369: the
	 * K4369 one). */
	void update_properties_triggersource(int values, int attributes, bool k4369);
	int _update_properties_alu(int values, int attributes);
	int _update_properties_readoutarea(int values, int attributes, bool k4369);
	int subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin, bool channel);
	/* The sub-array's part in each energy channel. */
	void split_subarray();
	void update_calibregion_attributes(bool full);
	/* The regions of the properties (one full-width region while they are
	 * off); ordered: each must start after the one before. 1, 0 for none,
	 * or the refusal. */
	int calibregions(LINE_REGIONPOS *regions, int &count, bool ordered);
	int _update_properties_contrastenhance(int values, int attributes);
	int _temp_update_properties_alu(int values, int attributes);
	int _update_properties_system(int values, int attributes, bool k4369);
	int _update_properties_sensorcooler(int values, int attributes);
	int _update_properties_multilinesensorlinedelay(int values, int attributes);
	/* The numbers of a three-temperature reply into their properties. */
	// 1 with the numbers stored, or ZELOERR_WRONGHANDSHAKE (nothing stored).
	int store_temperatures(const char *text, int size);
	int _update_properties_exposure(int values, int attributes);
	int _temp_update_properties_exposure(int values, int attributes);
	int _update_properties_synchronoustiming(int values, int attributes);
	int _temp_update_properties_synchronoustiming(int values, int attributes);
	int _update_properties_sensormode(int values, int attributes);
	int _temp_update_properties_sensormode(int values, int attributes);
	int temp_set_propertyvalue_sensormode(zelo_property *prop, double value);
	/* The rounding of the three value queries by their option. */
	int query_by_option(int (VEXOR2_COMMAND::*query)(double &, int) const, double &value, int option,
			    int direction, bool exposure) const;
	/* Binning back from the user's last values after area mode. */
	int restore_binning();
};
