/*
 * viewiidc: the back-focus calibration and its stage properties. Until that
 * step is built its refreshes leave the properties as they are, its setters
 * answer "Unreach error!" and its accessors answer that the function is
 * absent.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

int viewiidc::captureex_setup_backfocuscalib()
{
	return ZELOERR_UNREACH;
}

int viewiidc::restore_original_setting()
{
	return 1;
}

int viewiidc::update_properties_stage(int, int)
{
	return 1;
}

int viewiidc::set_propertyvalue_stage(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::inquire_propertyvalue_stage(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::get_numberof_tdistage()
{
	int n = 0;
	return m_grabber->get_numberof_tdistage(n) < 0 ? 0 : n;
}
