/*
 * Rules several sensor information classes share: the base mode of a mode
 * and binning, the binning factors and codes the SHB, SVB and SPX commands
 * hold, and the entries of independent binnings.
 */
#include "fpssensorinfo.h"

int fpssensorinfo::basesensormode_of(int mode, int binning)
{
	switch (mode) {
	case FPS_SENSORMODE_AREA:
		return binning == 2 ? FPS_BASESENSORMODE_FAST : FPS_BASESENSORMODE_FINE;
	case FPS_SENSORMODE_PARTIAL:
		return FPS_BASESENSORMODE_PARTIAL;
	case FPS_SENSORMODE_PANORAMIC:
		return FPS_BASESENSORMODE_PANORAMIC;
	default:
		return FPS_BASESENSORMODE_FINE;
	}
}

int fpssensorinfo::sensormode_from_cc() const
{
	if (ccvalue(3) != 0)
		return FPS_SENSORMODE_AREA;
	if (ccvalue(2) == 1)
		return FPS_SENSORMODE_PARTIAL;
	return FPS_SENSORMODE_PANORAMIC;
}

int fpssensorinfo::binning_from_cc() const
{
	if (ccvalue(3) == 1)
		return ccvalue(2) == 1 ? 2 : 1;
	return 1;
}

int fpssensorinfo::set_binning_cc3(int binning)
{
	if (binning != 1 && binning != 2)
		return 0;
	set_ccvalue(2, binning == 2 ? 1 : 0);
	return 1;
}

int fpssensorinfo::is_optionword_areabinning(int o, int binning)
{
	if (o == 0)
		return binning == 1 || binning == 2;
	if ((o & 1) && binning == 1)
		return 1;
	if (o & 2)
		return binning == 2;
	return 0;
}

void fpssensorinfo::binning_factors(int &h, int &v) const
{
	const fcmd_long *shb = fpscmd.SHB();
	const fcmd_long *svb = fpscmd.SVB();
	h = (shb && shb->is_supported()) ? shb->get_value() : 1;
	v = (svb && svb->is_supported()) ? svb->get_value() : 1;
}

int fpssensorinfo::independent_entry(int h, int v)
{
	if (h == v)
		return -1;
	// Camera values: the code is formed wide so that no factor overflows it.
	switch ((int64_t)h * 100 + v) {
	case 102:
		return FPSBIN_102;
	case 103:
		return FPSBIN_103;
	case 104:
		return FPSBIN_104;
	default:
		return -1;
	}
}

int fpssensorinfo::is_support_factors(int h, int v) const
{
	const fcmd_long *shb = fpscmd.SHB();
	const fcmd_long *svb = fpscmd.SVB();
	if (shb && shb->is_supported() ? !shb->is_support(h) : h != 1)
		return 0;
	if (svb && svb->is_supported() ? !svb->is_support(v) : v != 1)
		return 0;
	return 1;
}

int fpssensorinfo::is_in_spxlist(int64_t v) const
{
	const fcmd_long *spx = fpscmd.SPX();
	const array_long *list = spx ? spx->get_support_array() : nullptr;
	if (!list || v < INT32_MIN || v > INT32_MAX)
		return 0;
	return list->contains((int)v);
}

int fpssensorinfo::smd_value() const
{
	const fcmd_char *smd = fpscmd.SMD();
	return (smd && smd->is_supported()) ? smd->get_value() : 0;
}
