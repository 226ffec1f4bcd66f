/*
 * viewvexor2base: what the gen-2 line-scan views share whatever carries
 * their commands: the order of initialisation through the slots a concrete
 * view fills, the busy word of a running calibration and the clock of the
 * view's waits and caches.
 *
 * The busy word: exactly one of the calibration's end (the status poll) and
 * the capture stop ends a calibration; each takes the word with one atomic
 * exchange and only the taker does the ending's work.
 */
#pragma once

#include <stdint.h>

#include <atomic>

#include "viewgrab.h"
#include "viewstringinfo.h"
#include "viewvexor.h"

struct CAMERA_REGPARAM;

class viewvexor2base : public viewgrab
{
public:
	viewvexor2base();
	~viewvexor2base() override;

	/* Runs the initialisation slots in order; 1, or 0 at the first one
	 * that fails. */
	int initialize_vexor2(const char *regpath, const CAMERA_REGPARAM *params, const VIEWSTRINGINFO &info,
			      int apiversion, const char *suffix);

	/* The initialisation slots, in the order initialize_vexor2 calls them. */
	virtual int preinitialize(int variant) = 0;
	virtual int initialize_camerastatus() { return 1; }
	virtual int initial_inquire(int variant) = 0;
	virtual int initial_setup(const char *model, const char *version, CAMERAMODEL model_number, int variant) = 0;
	virtual int initial_string() = 0;
	virtual int initial_sensorinfo() = 0;
	virtual int set_parameter_at_initialize() { return 1; }

	/* The busy word of a calibration. */
	void begin_calibration() { m_calibrating.store(1); }
	/* 1 for the one caller that ends the running calibration. */
	int take_calibration() { return m_calibrating.exchange(0) != 0; }
	int is_busy() override { return m_calibrating.load() != 0; }

	/* What every gen-2 view answers alike until its groups say more. */
	int wait_until_recover_trigger() override { return 1; }
	double get_estimated_bufferfilled() override { return 0; }
	int setvalue_scanspeed(int) override { return 1; }
	int update_capabilities() override { return 1; }
	int on_inquire_propertyvalue(zelo_property *, int) override;
	int get_subarray_areaunit(GRABAREAUNIT &, int &, int &) override;

	void set_clock(vexorclock *clock) { m_clock = clock ? clock : &vexorclock::library(); }
	vexorclock &clock() const { return *m_clock; }

	const VIEWSTRINGINFO &identity() const { return m_info; }

protected:
	std::atomic<int32_t> m_calibrating;
	vexorclock *m_clock;
	VIEWSTRINGINFO m_info;
};
