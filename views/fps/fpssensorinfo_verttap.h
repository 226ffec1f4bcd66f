/*
 * The vertical-tap cameras: area mode only, one record whose height the
 * binning code (SPX) must divide into an even number of lines, and frame
 * rates taken from the binning entries.
 */
#pragma once

#include "fpssensorinfo_sensormodebase.h"

class fpssensorinfo_verttap : public fpssensorinfo_sensormodebase
{
public:
	fpssensorinfo_verttap() = default;

	int get_minframerate(double &fps) override;
	int get_maxframerate(double &fps) override;
	int is_support_binning(int binning) override;
	using fpssensorinfo_sensormodebase::is_support_independent_bin;
	int is_support_independent_bin(int hbin, int vbin) override;
	int get_current_outputdatainfo(OUTPUTDATAINFO &record) override;
	int get_current_outputdatainfo_default(OUTPUTDATAINFO &record) override;
	/* The highest rate of the two-window mode (SMD W); 0 when not available. */
	virtual int calc_maxframerate(double &fps);

protected:
	/* Record 0 in area mode, its height cut to an even count of binned lines. */
	int verttap_record(OUTPUTDATAINFO &record, bool fromdefault);
	/* The entry of SPX's binning code (2: 5, 4: 8, 102: 1, 204: 7, others 0). */
	int spx_entry() const;
};
