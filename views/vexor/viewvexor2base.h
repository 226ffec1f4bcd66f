/*
 * viewvexor2base: what the gen-2 line-scan views share whatever carries
 * their commands: the order of initialisation through the slots a concrete
 * view fills, the dispatch of property writes, queries, inquiries and
 * refreshes to one operation per property group, the capture path chosen by
 * CAPTURE MODE, the busy word of a running calibration with the thread that
 * polls its end, and the clock of the view's waits and caches.
 *
 *   viewvexor2base.cpp           construction, initialisation, capture
 *                                choice, capabilities, the polling loop
 *   viewvexor2base_dispatch.cpp  the group dispatch and the refresh order
 *
 * The busy word: exactly one of the calibration's end (the status poll) and
 * the capture stop ends a calibration; each takes the word with one atomic
 * exchange and only the taker does the ending's work. The polling thread
 * takes no lock of the view: it marks the groups to refresh and leaves the
 * refresh to the next update pass of the application's thread.
 *
 * The polling thread is started and told to end in the capture's start and
 * stop, which the device runs under the view's property lock; it is waited
 * for only where that lock is not held (the device's waits for the view's
 * threads after the stop, which it makes still holding its capture mutex,
 * so that no other start or stop comes between; the view's destruction),
 * so that a poll that takes the lock still gets to its end. A start that
 * finds the thread of the last run, which that run's poll ended itself,
 * not joined yet gives this run a thread of its own (pollthreads).
 */
#pragma once

#include <stdint.h>

#include <atomic>

#include "cameraaddress.h"
#include "pollthreads.h"
#include "viewgrab.h"
#include "viewstringinfo.h"
#include "viewvexor.h"

struct CAMERA_REGPARAM;
class qThreadPoll;

/* Property groups of the gen-2 views (the group bit of the property table). */
enum : uint32_t
{
	VEXOR2_GROUP_SENSORMODE = 0x1,
	VEXOR2_GROUP_TRIGGER = 0x2,
	VEXOR2_GROUP_EXPOSURE = 0x4,
	VEXOR2_GROUP_SENSORCOOLER = 0x80,
	VEXOR2_GROUP_CONTRASTENHANCE = 0x100,
	VEXOR2_GROUP_READOUTAREA = 0x400,
	VEXOR2_GROUP_ALU = 0x1000,
	VEXOR2_GROUP_OUTPUTDATAMODE = 0x2000,
	VEXOR2_GROUP_SYNCHRONOUSTIMING = 0x10000,
	VEXOR2_GROUP_IMAGEINFORMATION = 0x20000,
	VEXOR2_GROUP_SYSTEM = 0x40000,
	VEXOR2_GROUP_CAMERASTATUS = 0x100000,
	VEXOR2_GROUP_MULTILINEDELAY = 0x20000000,
};

/* Property ids the gen-2 views read and write. */
enum : int
{
	VEXOR2_PROP_TRIGGERSOURCE = 0x00100110,
	VEXOR2_PROP_TRIGGERACTIVE = 0x00100120,
	VEXOR2_PROP_TRIGGERENABLEACTIVE = 0x00100410,
	VEXOR2_PROP_EXPOSURETIME = 0x001F0110,
	VEXOR2_PROP_SUBTRACT = 0x00380210,
	VEXOR2_PROP_CAPTUREMODE = 0x00380410,
	VEXOR2_PROP_READOUTDIRECTION = 0x00400130,
	VEXOR2_PROP_SENSORMODE = 0x00400210,
	VEXOR2_PROP_LINEBUNDLEHEIGHT = 0x00400250,
	VEXOR2_PROP_OUTPUTDATASAMPLINGCALIB = 0x00400630,
	VEXOR2_PROP_BINNING = 0x00401110,
	VEXOR2_PROP_BINNINGINDEPENDENT = 0x00401120,
	VEXOR2_PROP_BINNINGHORZ = 0x00401130,
	VEXOR2_PROP_BINNINGVERT = 0x00401140,
	VEXOR2_PROP_FRAMERATE = 0x00403810,
	VEXOR2_PROP_FRAMEINTERVAL = 0x00403820,
	VEXOR2_PROP_LINERATE = 0x00403830,
	VEXOR2_PROP_LINESPEED = 0x00403840,
	VEXOR2_PROP_LINEINTERVAL = 0x00403850,
	VEXOR2_PROP_INTENSITY = 0x004D1110,
	VEXOR2_PROP_INPUTTRIGGER = 0x004D1120,
};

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

	/* Group refreshes, in the slot order; a group the view does not serve
	 * yet refreshes nothing. */
	virtual int update_properties_system(int, int) { return 1; }
	virtual int update_properties_sensormode(int, int) { return 1; }
	virtual int update_properties_exposure(int, int) { return 1; }
	virtual int update_properties_trigger(int, int) { return 1; }
	virtual int update_properties_sensorcooler(int, int) { return 1; }
	virtual int update_properties_contrastenhance(int, int) { return 1; }
	virtual int update_properties_readoutarea(int, int) { return 1; }
	virtual int update_properties_alu(int, int) { return 1; }
	virtual int update_properties_synchronoustiming(int, int) { return 1; }
	virtual int update_properties_imageinformation(int values, int attributes);
	virtual int update_properties_camerastatus(int, int) { return 1; }
	virtual int update_properties_multilinesensorlinedelay(int, int) { return 1; }

	/* Group writes; a group the view does not serve yet answers "Unreach
	 * error!". */
	using viewgrab::set_propertyvalue_alu;
	virtual int set_propertyvalue_sensormode(zelo_property *, double) { return ZELOERR_CODE_(0x80000F01); }
	virtual int set_propertyvalue_trigger(zelo_property *, double) { return ZELOERR_CODE_(0x80000F01); }
	virtual int set_propertyvalue_exposure(zelo_property *, int, double) { return ZELOERR_CODE_(0x80000F01); }
	virtual int set_propertyvalue_sensorcooler(zelo_property *, double) { return ZELOERR_CODE_(0x80000F01); }
	virtual int set_propertyvalue_contrastenhance(zelo_property *, int, double) { return ZELOERR_CODE_(0x80000F01); }
	virtual int set_propertyvalue_readoutarea(zelo_property *, int, double) { return ZELOERR_CODE_(0x80000F01); }
	virtual int set_propertyvalue_alu(zelo_property *, int, double) { return ZELOERR_CODE_(0x80000F01); }
	virtual int set_propertyvalue_synchronoustiming(zelo_property *, double) { return ZELOERR_CODE_(0x80000F01); }
	virtual int set_propertyvalue_imageinformation(zelo_property *, double) { return ZELOERR_CODE_(0x80000F01); }
	virtual int set_propertyvalue_system(zelo_property *, double) { return ZELOERR_CODE_(0x80000F01); }
	virtual int set_propertyvalue_multilinesensorlinedelay(zelo_property *, double) { return ZELOERR_CODE_(0x80000F01); }
	virtual int inquire_propertyvalue_sensorcooler(zelo_property *) { return ZELOERR_CODE_(0x80000F03); }

	/* Value queries of the timing properties. */
	virtual int on_query_propertyvalue_exposuretime(double &, int) { return ZELOERR_CODE_(0x80000F03); }
	virtual int on_query_propertyvalue_internallinerate(double &, int) { return ZELOERR_CODE_(0x80000F03); }
	virtual int on_query_propertyvalue_internallinespeed(double &, int) { return ZELOERR_CODE_(0x80000F03); }

	/* The calibration a camera runs: 1 finished, -1 failed, 0 running;
	 * and its one ending. */
	virtual int get_calibration_status() = 0;
	virtual void finish_correction_processing(int ok) = 0;

	/* The camera's output area and sensor (the concrete view's). */
	virtual int get_output_cameraaddress(CAMERAADDRESS &) const { return 0; }
	virtual int get_output_cameraaddressunit(CAMERAADDRESSUNIT &, int) const { return 0; }
	virtual int get_sensor_horz_pixelcount() const { return 0; }
	virtual int get_sensor_vert_pixelcount() const { return 0; }
	virtual bool is_camera_support_orientation(int) const { return false; }
	virtual bool is_camera_support_subarray() const { return false; }
	/* Sends the regions of the coming calibration capture; 1 where the
	 * camera has none. */
	virtual int set_region_param() { return 1; }

	/* Frame geometry and image blocks (viewvexor2base_geometry.cpp). */
	int get_grabareaunit(GRABAREAUNIT &unit, int hbin, int vbin) override;
	int get_grabarea(const GRABAREAUNIT &unit, GRABAREA &buffer, GRABAREA &image) override;
	int set_subarray_horz(int hpos, int hsize);
	int set_subarray_vert(int vpos, int vsize);
	bool is_sensormode_wholelines();

	struct sensorblock
	{
		int32_t start, length, line_offset, overlap_left;
	};
	enum { SENSORBLOCKS = 8 };
	int32_t sensorblock_count;
	int32_t sensorblock_width;
	int32_t sensorblock_height;
	sensorblock sensorblock_layout[SENSORBLOCKS];

	/* The busy word of a calibration. */
	void begin_calibration() { m_calibrating.store(1); }
	/* 1 for the one caller that ends the running calibration. */
	int take_calibration() { return m_calibrating.exchange(0) != 0; }
	int is_calibrating() const { return m_calibrating.load() != 0; }
	int is_busy() override;
	/* The device's waits for the view's threads after a stop, outside the
	 * property lock (the copies always, the idle on most stops): the
	 * polling threads told to end are joined there too. */
	int wait_copyframe() override;
	int wait_idle(int timeout) override;

	/* Overrides of the view base. */
	int open(callback_fromview *callback) override;
	int captureex(int frames) override;
	int wait_until_recover_trigger() override { return ZELOERR_CODE_(0x80000F02); }
	double get_estimated_bufferfilled() override { return 0; }
	int setvalue_scanspeed(int) override { return ZELOERR_CODE_(0x80000F02); }
	int update_capabilities() override;
	int get_subarray_areaunit(GRABAREAUNIT &, int &, int &) override;
	int setup_default_propertyvalues() override;

	/* Dispatch (viewvexor2base_dispatch.cpp). */
	int on_update_properties() override;
	int needs_property_update() override;
	int on_set_propertyvalue(zelo_property *prop, int option, double value) override;
	int on_query_propertyvalue(zelo_property *prop, double &value, int option) override;
	int on_inquire_propertyvalue(zelo_property *prop, int option) override;

	/* The polling thread's body: asks for the calibration's status every
	 * 100 ms until it ends, then ends it. */
	void run_calibstatus_poll(qThreadPoll *thread);
	/* The polling threads (qThreadCalibStatus), one per calibration. */
	pollthreads calibstatus_threads;
	int32_t was_opened;

	void set_clock(vexorclock *clock) { m_clock = clock ? clock : &vexorclock::library(); }
	vexorclock &clock() const { return *m_clock; }

	const VIEWSTRINGINFO &identity() const { return m_info; }

	/* The view's property of an id; its value when readable, else the
	 * fallback; a value stored as the camera reported it. */
	zelo_property *vexor2_property(int id);
	/* The property object as first created (the base table). */
	zelo_property *vexor2_baseproperty(int id);
	int is_property_readable(int id);
	double property_value(int id, double fallback);
	void store_property(int id, double value);
	/* Both pending words. */
	void mark_pending(uint32_t groups) { mark_groupupdate(groups); }
	/* The same from the polling thread: kept apart until the next update
	 * pass of the application's thread takes them over. */
	void mark_pending_from_poll(uint32_t groups) { m_pending_from_poll.fetch_or(groups); }
	/* The full-update flag: set from open until the defaults are recorded. */
	int is_full_update() const { return m_opening != 0; }

protected:
	/* Starts the polling thread of the run begun last (begin_calibration);
	 * 0 when no thread could be started. Waits for no thread. */
	int start_calibstatus_thread();
	/* Tells the polling thread to end, without waiting for it: it is joined
	 * by the next collect. */
	void end_calibstatus_thread();
	/* Joins the polling threads told to end. Never called under the
	 * property lock: a poll may be waiting for it. */
	void collect_calibstatus_threads();
	/* Ends the polling threads and waits for them: the destruction, which
	 * a concrete view begins with, since the polls call into it. */
	void stop_calibstatus_thread();

	/* Dual-energy cameras lay two sensor channels side by side in a line.
	 * make_channelcopies gives a property its two per-channel copies
	 * (once; the view fills them, the application only reads them);
	 * split_subarray_channels splits the horizontal sub-array across two
	 * channels of `width` pixels each into the copies of SUBARRAY HPOS
	 * and SUBARRAY HSIZE. */
	void make_channelcopies(zelo_property *p);
	void split_subarray_channels(int width);
	/* A property's copy for channel 1 or 2, or null when it has none. */
	zelo_property *channelcopy(zelo_property *p, int channel);

	std::atomic<int32_t> m_calibrating;
	std::atomic<uint32_t> m_pending_from_poll;
	vexorclock *m_clock;
	VIEWSTRINGINFO m_info;
};
