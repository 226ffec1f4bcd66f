/*
 * timinginfo_K1946: the readout coefficients and the 25 ms of ASH 'A'.
 */
#include "timinginfo_K1946.h"

#include "TAVOCMD.h"

// Every pair starts at zero, so until the coefficients are filled in the readout time comes out as
// 0, or as 25 ms with ASH 'A'.
timinginfo_K1946::timinginfo_K1946() : coeffs{}
{
}

const timinginfo_K1946::coeff &timinginfo_K1946::get_coeff(const TAVO_COMMAND &cmd) const
{
	int h = 1, v = 1;
	cmd.get_binning(h, v);
	// Only vertical binning picks the row; h is fetched but plays no part. A binning other than 2,
	// 4 or 8 uses row 0.
	int i = v == 2 ? 1 : v == 4 ? 2 : v == 8 ? 3 : 0;
	if (cmd.SSP.get_value() == 'H')
		return coeffs[16 + i];
	char sha = cmd.SHA.get_text()[0];
	int code = sha == 'H' ? 1 : sha == 'Q' ? 2 : sha == 'E' ? 3 : 0;
	// Four letters to a row: binning 4 with 'Q' is 2 * 4 + 2 = entry 10. The same binning in scan
	// 'H' has already returned entry 16 + 2 = 18, whatever the letter.
	return coeffs[i * 4 + code];
}

int timinginfo_K1946::get_framereadouttime(const TAVO_COMMAND &cmd, double &t) const
{
	CAMERAADDRESS a;
	if (!cmd.get_output_cameraaddress(a))
		return 0;
	const coeff &c = get_coeff(cmd);
	t = a.height * c.perline + c.constant;
	if (cmd.ASH.is_readable() && cmd.ASH.get_value() == 'A')
		t += 0.025;
	return 1;
}

int timinginfo_K1946::get_exposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_value();
	return 1;
}

int timinginfo_K1946::get_blankingtime(const TAVO_COMMAND &cmd, double &t) const
{
	// Blanking is the whole frame readout, so it fails in the same case: no output area.
	return get_framereadouttime(cmd, t);
}

int timinginfo_K1946::get_cyclictriggerperiod(const TAVO_COMMAND &, double &t) const
{
	t = 0;
	return 1;
}

const timingtable *timinginfo_K1946::get_timingtable(triggersource, const TAVO_COMMAND &, int) const
{
	return nullptr;
}

int timinginfo_K1946::get_exposuretime_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step) const
{
	return cmd.AET.get_support_range(min, max, step) ? 1 : 0;
}

int timinginfo_K1946::get_maxvalue_aet(const TAVO_COMMAND &cmd, double &max, double &unit) const
{
	double min = 0;
	cmd.AET.get_support_range(min, max, unit);
	return 1;
}

int timinginfo_K1946::get_defaultexposuretime(const TAVO_COMMAND &cmd, double &t) const
{
	t = cmd.AET.get_valuedefault();
	return 1;
}
