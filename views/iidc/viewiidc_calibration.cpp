/*
 * viewiidc: the dark and shading calibration registers and the other in-
 * camera image functions (the accessors of the calibration register model).
 * Until that step is built its refreshes leave the properties as they are,
 * its setters answer "Unreach error!" and its accessors answer that the
 * function is absent.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

int viewiidc::get_support_tavo_bgc(int &)
{
	return 0;
}

int viewiidc::get_propvalue_tavo_bgc(int &)
{
	return 0;
}

int viewiidc::get_propattr_tavo_bgo(int &, int &, int &, int &, int &)
{
	return 0;
}

int viewiidc::get_propvalue_tavo_bgo(int &)
{
	return 0;
}

int viewiidc::get_propattr_tavo_bgp(int &, const array_long *&)
{
	return 0;
}

int viewiidc::get_propvalue_tavo_bgp(int &)
{
	return 0;
}

int viewiidc::get_propattr_tavo_bgn(int &, int &, int &, int &, int &)
{
	return 0;
}

int viewiidc::get_propattr_tavo_bgn(int &, const array_long *&)
{
	return 0;
}

int viewiidc::get_propvalue_tavo_bgn(int &)
{
	return 0;
}

int viewiidc::get_propattr_tavo_bgd(int &, const array_long *&)
{
	return 0;
}

int viewiidc::is_tavo_bgs_writable()
{
	return 0;
}

int viewiidc::is_tavo_bgm_writable()
{
	return 0;
}

int viewiidc::get_support_tavo_shc(int &)
{
	return 0;
}

int viewiidc::get_propvalue_tavo_shc(int &)
{
	return 0;
}

int viewiidc::is_support_tavo_shc_method()
{
	return 0;
}

int viewiidc::get_propvalue_tavo_shc_method(int &)
{
	return 0;
}

int viewiidc::get_propattr_tavo_shc_target(int &, int &, int &, int &, int &)
{
	return 0;
}

int viewiidc::get_propvalue_tavo_shc_target(int &)
{
	return 0;
}

int viewiidc::get_propattr_tavo_shp(int &, const array_long *&)
{
	return 0;
}

int viewiidc::get_propvalue_tavo_shp(int &)
{
	return 0;
}

int viewiidc::get_propattr_tavo_shn(int &, int &, int &, int &, int &)
{
	return 0;
}

int viewiidc::get_propattr_tavo_shn(int &, const array_long *&)
{
	return 0;
}

int viewiidc::get_propvalue_tavo_shn(int &)
{
	return 0;
}

int viewiidc::get_propattr_tavo_shd(int &, const array_long *&)
{
	return 0;
}

int viewiidc::is_tavo_shs_writable()
{
	return 0;
}

int viewiidc::is_tavo_shm_writable()
{
	return 0;
}

int viewiidc::get_propattr_tavo_avn(int &, const array_long *&)
{
	return 0;
}

int viewiidc::get_propvalue_tavo_avn(int &)
{
	return 0;
}

int viewiidc::get_propattr_tavo_rcn(int &, const array_long *&)
{
	return 0;
}

int viewiidc::get_propvalue_tavo_rcn(int &)
{
	return 0;
}

int viewiidc::get_propattr_tavo_emg(int &, int &, int &)
{
	return 0;
}

int viewiidc::get_propvalue_tavo_emg(int &)
{
	return 0;
}

int viewiidc::get_support_tavo_emc(int &)
{
	return 0;
}

int viewiidc::get_propvalue_tavo_emc(int &)
{
	return 0;
}

int viewiidc::get_propattr_tavo_lls(int &, int &, int &)
{
	return 0;
}

int viewiidc::get_propvalue_tavo_lls(int &)
{
	return 0;
}

int viewiidc::is_tavo_bgp_initialize_inhibit()
{
	return 1;
}

int viewiidc::is_tavo_shp_initialize_inhibit()
{
	return 1;
}

int viewiidc::set_propvalue_tavo_bgc(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_bgo(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_bgp(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_bgn(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_bgd(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::fire_tavo_bgs()
{
	return ZELOERR_UNREACH;
}

int viewiidc::fire_tavo_bgm()
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_shc(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_shc_method(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_shc_target(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_shp(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_shn(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_shd(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::fire_tavo_shs()
{
	return ZELOERR_UNREACH;
}

int viewiidc::fire_tavo_shm()
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_avn(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_rcn(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_value_tavo_ipr(char, unsigned)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_emg(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_emc(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propvalue_tavo_lls(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_writereg_darkcalib()
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_writereg_darkdata()
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_writereg_shadingcalib()
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_writereg_shadingdata()
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_writereg_imageprocess()
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_writereg_recursive()
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_writereg_frameaveraging()
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_writereg_emgain()
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_writereg_lowlightsensitivity()
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_writereg_pulse_generate(unsigned)
{
	return ZELOERR_UNREACH;
}

int viewiidc::wait_to_complete_darkdata_command()
{
	return 1;
}

int viewiidc::wait_to_complete_shadingdata_command()
{
	return 1;
}

int viewiidc::calc_propvalue_from_darkoffset(int offset)
{
	return offset;
}

int viewiidc::calc_darkoffset_from_propvalue(int value)
{
	return value;
}

int viewiidc::calc_propvalue_from_shadingtarget(int target)
{
	return target;
}

int viewiidc::calc_shadingtarget_from_propvalue(int value)
{
	return value;
}
