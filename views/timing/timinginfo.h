/*
 * timinginfo: the timing model of one TAVO camera model.
 *
 * The camera's command set owns one, made by the model's factory, and asks it
 * for the exposure the current commands give, the exposure range and step,
 * readout, blanking and cyclic times, and the conversions between an exposure
 * in seconds and the counts the camera's exposure commands take. Every
 * operation reads the command set, changes nothing and allocates nothing.
 * The generic operations here are table driven: subclasses choose the table
 * of the current mode (`get_timingtable`) and override single operations.
 *
 * Results: getters 1 (produced) or 0 (not available); queries and
 * conversions 0 success, 1 nothing to do, 3 no camera address, 4 outside the
 * command's range, 5 not supported in the current mode. A table whose values
 * we do not have (`timingtable_unknown`) makes every operation that needs it
 * answer not available; `is_timingtable_unknown` tells the command layer so.
 */
#pragma once

#include <stdint.h>

#include "timingtable.h"

class TAVO_COMMAND;

enum triggersource
{
	TRIGGERSOURCE_CURRENT = 0,
	TRIGGERSOURCE_INTERNAL = 1,
	TRIGGERSOURCE_EXTERNAL = 2,
	TRIGGERSOURCE_CYCLIC = 3,
};

/* Results of the queries and conversions. */
enum
{
	TIMING_OK = 0,
	TIMING_NOTHINGTODO = 1,
	TIMING_NOADDRESS = 3,
	TIMING_OUTOFRANGE = 4,
	TIMING_NOTSUPPORTED = 5,
};

class timinginfo
{
public:
	timinginfo();
	virtual ~timinginfo();

	timinginfo(const timinginfo &) = delete;
	timinginfo &operator=(const timinginfo &) = delete;

	virtual int get_exposuretime(const TAVO_COMMAND &cmd, double &t) const;
	virtual int get_exposuretime(const TAVO_COMMAND &cmd, double &a, double &b) const;
	virtual int get_rgbexposuretime(const TAVO_COMMAND &cmd, double &r, double &g, double &b) const;
	virtual int get_blankingtime(const TAVO_COMMAND &cmd, double &t) const;
	virtual int get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const;
	virtual int get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const;
	virtual int get_linereadouttime(const TAVO_COMMAND &cmd, double &t) const;
	virtual int get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const;
	virtual int get_cyclictriggerperiod(const TAVO_COMMAND &cmd, double &t) const;
	virtual int get_delayed_frametime(const TAVO_COMMAND &cmd, double &t) const;
	virtual int get_mintriggerblanking(const TAVO_COMMAND &cmd, double &t) const;
	virtual int get_invalidexposureperiod(const TAVO_COMMAND &cmd, double &t) const;
	virtual int get_invalidexposureperiod_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const;
	virtual int exposuretime_to_index(const TAVO_COMMAND &cmd, double t, int &index) const;
	virtual int index_to_exposuretime(const TAVO_COMMAND &cmd, double &t, int index) const;
	virtual int exposuretime_to_fblsht(const TAVO_COMMAND &cmd, double t, int &fbl, int &sht) const;
	virtual int exposuretime_to_fbl(const TAVO_COMMAND &cmd, double t, int &fbl) const;
	virtual int exposuretime_to_sht(const TAVO_COMMAND &cmd, double t, int &sht) const;
	virtual int exposuretime_to_hln(const TAVO_COMMAND &cmd, double t, int &hln) const;
	virtual int exposuretime_to_aet(const TAVO_COMMAND &cmd, double t, double &aet) const;
	virtual int exposuretime_to_aet_vw(const TAVO_COMMAND &cmd, double t, int view, double &aet) const;
	virtual int exposuretime_from_sht(const TAVO_COMMAND &cmd, double &t, int sht) const;
	virtual double get_exposuretime_max() const;
	virtual void set_exposuretime_max(double max);
	virtual int query_exposuretime(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_linerate(const TAVO_COMMAND &cmd, double &rate, int step) const;
	virtual void set_exposuretime_roundupstep(double step);
	virtual int get_maxvalue_fblsht(const TAVO_COMMAND &cmd, int &fblmax, int &shtmax) const;
	virtual int get_maxvalue_sht_auto(const TAVO_COMMAND &cmd, int &shtmax) const;
	virtual int get_maxvalue_sht(const TAVO_COMMAND &cmd, int &shtmax) const;
	virtual int get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const;
	virtual int get_minvalue_sht(const TAVO_COMMAND &cmd, int &shtmin) const;
	virtual int get_maxvalue_frameaet(const TAVO_COMMAND &cmd, int &a, int &b) const;
	virtual const timingtable *get_timingtable(triggersource source, const TAVO_COMMAND &cmd, int option) const;
	virtual void get_exposuretime_range_leveltrigger(double &min, double &max, double &step) const;
	virtual int query_exposuretime_hln(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_hlntdi(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_fbl(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_fblsht(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_aet(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_K50289_506(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_K50289_401v090(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exopsuretime_K1369_51(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_multigate(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_K1369_10(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_K60487_34(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_K43896_11(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_K30910(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_K1898TDI(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_frameaet(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_shtonly(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_K1369_10T(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_K22075_01(const TAVO_COMMAND &cmd, double &t, int step) const;
	virtual int query_exposuretime_aet_signicant(const TAVO_COMMAND &cmd, double &t, int step) const;

	/*
	 * 1 when a table the current settings use (the current one, or the
	 * internal-trigger table that readout and default exposure come from)
	 * carries the unknown-values mark: a 0 or 5 from this object then means
	 * "no data for this mode", not "nothing to do".
	 */
	int is_timingtable_unknown(const TAVO_COMMAND &cmd) const;

	/* The exposure scheme type of the current settings for the given trigger branch. */
	static int exposuretype(const TAVO_COMMAND &cmd, bool external);

	double exposuretime_max;
	double exposuretime_roundupstep;

protected:
	/* The AET time command's maximum and step, answering what its range query answers (always 1 for a time). */
	static int aet_maxvalue(const TAVO_COMMAND &cmd, double &max, double &unit);

	/* A value rounded up to `exposuretime_roundupstep` when that is set. */
	double roundup(double t) const;

	/*
	 * The table of the current mode with the camera address, fetched once
	 * per operation; `usable()` is false when sums over it would be made
	 * from missing data (unknown values, no address, no clock).
	 */
	struct tablecontext
	{
		const timingtable *table = nullptr;
		int32_t V = 0, H = 0, W = 0;
		double clock = 0;
		bool unknown = false;
		bool address = false;
		bool usable() const { return !unknown && address && clock > 0; }
	};
	tablecontext context(const TAVO_COMMAND &cmd, triggersource source, int option = 1) const;

	/* Exposure of `sht` lines on the context's table. */
	double sht_time(const TAVO_COMMAND &cmd, const tablecontext &c, int32_t sht) const;
	/* The generic AET-on-a-range query; `tolerance` < 0 picks s/10 below 1e-6 s. */
	static int query_on_range(double &t, int step, double min, double max, double s, double tolerance);
	/* A count stepped inside a range (count schemes of the queries). */
	static int step_count(int64_t &c, int step, int32_t min, int32_t max, int32_t s, bool ranged);
	/* The index path of the query. */
	int query_by_index(const TAVO_COMMAND &cmd, double &t, int step) const;
	/* Minimum exposure when the camera may not expose during readout. */
	double nonexposing_minimum(const TAVO_COMMAND &cmd, const tablecontext &c) const;
	/* Counts of HLN or HLX per sensor line for TDI and the K50289 line cameras. */
	int query_lineclocks(const TAVO_COMMAND &cmd, double &t, int step, bool hlx) const;
	int query_estcounts(const TAVO_COMMAND &cmd, double &t, int step) const;
	int query_hlncounts_svb(const TAVO_COMMAND &cmd, double &t, int step) const;
};
