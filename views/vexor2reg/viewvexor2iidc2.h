/*
 * viewvexor2iidc2: the base of the gen-2 line-scan views that reach the
 * camera through IIDC2 registers rather than text commands (USB3 and
 * CoaXPress). It owns the camera's register map, tells it the word order
 * of the view's transport, and answers the line and frame timing from the
 * acquisition registers.
 *
 * In line and TDI modes a frame is a bundle of lines: the frame interval
 * is then the bundle height (times the line averaging) times the line
 * interval, not the camera's frame-interval register.
 */
#pragma once

#include <atomic>

#include "camera_regparam.h"
#include "viewvexor2base.h"

class myIIDC2;

class viewvexor2iidc2 : public viewvexor2base
{
public:
	viewvexor2iidc2();
	~viewvexor2iidc2() override;

	/* 0 without a grabber; else makes the register map in this view's
	 * word order. */
	int preinitialize(int variant) override;

	virtual bool get_frameinterval_range(double &min, double &max, double &step);
	virtual bool get_frameinterval(double &value) const;
	virtual bool get_linerate_range(double &min, double &max, double &step) const;
	virtual bool get_linerate(double &value) const;
	virtual bool set_linerate(double value);
	virtual bool get_lineinterval_range(double &min, double &max, double &step) const;
	virtual bool get_lineinterval(double &value) const;
	virtual bool set_lineinterval(double value);
	virtual bool get_linespeed_range(double &min, double &max, double &step) const;
	virtual bool get_linespeed(double &value) const;
	virtual bool set_linespeed(double value);
	/* Several energy channels side by side in a line: no camera here. */
	virtual int is_camera_support_dualenergy() const { return 0; }
	/* Multi-word capability masks in CoaXPress order: false here. */
	virtual bool is_proc_bigendian() const { return false; }

	myIIDC2 *registermap() const { return m_iidc2; }

	/* Exposure and line timing both register views answer alike: the
	 * exposure's current range (each view its own; "Not supported!" here),
	 * the line interval query (rounded on vexor2grid by the views that
	 * round) and the line delay group, which none implements. */
	virtual int get_exposuretime_range(double &, double &, double &, double &) { return ZELOERR_CODE_(0x80000F03); }
	virtual int _on_query_propertyvalue_internallineinterval(double &, int, int) const
	{
		return ZELOERR_CODE_(0x80000F02);
	}
	int set_propertyvalue_multilinesensorlinedelay(zelo_property *, double) override
	{
		return ZELOERR_CODE_(0x80000F02);
	}

	/* The state of a camera-side calibration: its kind in bits 24 and up
	 * (0x1 normal, 0x2 dark, 0x4 shading), its progress in the low seven
	 * bits (1 armed, 2 sampling, 0x20 second step, 4 done, 8 stopped,
	 * 0x10 failed). Changed by the application's thread and the polling
	 * thread, so always as one word. */
	int32_t get_calibration_state() const { return m_calibstate.load(); }
	void set_calibration_state(int32_t state) { m_calibstate.store(state); }

	/* Camera-side calibration (viewvexor2iidc2_calib.cpp): the processing
	 * layer's background (bg*) and shading (sh*) hooks on the BGS and SHC
	 * registers; loads, stores and stops wait at most CONTROL_WAIT_MS for
	 * the camera and answer 0x83001003 past it. */
	enum { CONTROL_WAIT_MS = 5000 };
	/* The control register kind of the user gain tables (beside the
	 * calibration kinds, dark 0x2 and shading 0x4). */
	enum { KIND_USERGAINTABLE = 0x8 };
	int set_propvalue_tavo_bgc(int v) override;
	int set_propvalue_tavo_bgp(int bank) override;
	int set_propvalue_tavo_bgd(int bank) override;
	int set_propvalue_tavo_bgo(int v) override;
	int set_propvalue_tavo_bgn(int v) override;
	int set_propvalue_tavo_shc(int v) override;
	int set_propvalue_tavo_shp(int bank) override;
	int set_propvalue_tavo_shd(int bank) override;
	int set_propvalue_tavo_shn(int v) override;
	int set_propvalue_tavo_shc_method(int v) override;
	int set_propvalue_tavo_shc_target(int v) override;
	int fire_tavo_bgs() override;
	int fire_tavo_shs() override;
	/* Arms the state word for the next capture; nothing is sent. */
	int set_propertyvalue_alu_capturemode(int mode) override;
	/* The run: the capture start of a calibration mode (1 in normal
	 * mode), the polls, the ending and the capture stop. */
	int start_calibration();
	/* The start without its polling thread: state, correction snapshot,
	 * control code 3, busy word. */
	int begin_calibration_run();
	virtual int on_calibration_progress(int &progress);
	int get_calibration_status() override;
	void finish_correction_processing(int succeeded) override;
	void stop_calibration();
	/* The ending's refresh on the application's thread: data flag and
	 * the correction switch read back. */
	void apply_finished_calibration();

	/* The camera's settings, kept before the initialisation steps read
	 * them (the factory hands them over). */
	void set_settings(const CAMERA_REGPARAM &settings) { m_settings = settings; }
	const CAMERA_REGPARAM &settings() const { return m_settings; }

protected:
	bool write_control(int kind, unsigned int code);
	bool read_control(int kind, unsigned int &code);
	/* Polls the control register every 100 ms (the view's clock) until it
	 * reads idle; false on a failed read or past `timeout_ms`. */
	bool wait_control_idle(int kind, int timeout_ms);
	int run_control(int kind, unsigned int code, int timeout_ms);
	int switch_correction(int kind, int v, bool frompoll);
	void reread_correction(int id);

	/* The view's working property of an id when it is readable. */
	zelo_property *readable_prop(int id) const;

	myIIDC2 *m_iidc2;
	CAMERA_REGPARAM m_settings;
	std::atomic<int32_t> m_calibstate;
	/* The correction was on when the run started; the state a finished
	 * run left for the application's thread (0 none). */
	std::atomic<bool> m_correctionwason;
	/* REALTIME GAIN CORRECT MODE was readable when the run started. */
	std::atomic<bool> m_rtgcreadable;
	std::atomic<int32_t> m_calibfinished;

private:
	viewvexor2iidc2(const viewvexor2iidc2 &) = delete;
	viewvexor2iidc2 &operator=(const viewvexor2iidc2 &) = delete;
};
