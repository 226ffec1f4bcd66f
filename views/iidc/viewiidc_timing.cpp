/*
 * viewiidc: the synchronous timing group and the internal frame rate. Until
 * that step is built its refreshes leave the properties as they are, its
 * setters answer "Unreach error!" and its accessors answer that the function
 * is absent.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

int viewiidc::update_properties_synchronoustiming(int, int)
{
	return 1;
}

int viewiidc::set_propertyvalue_synchronoustiming(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::on_query_propertyvalue_internalframerate(double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::on_query_propertyvalue_internalframeinterval(double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::update_internal_maximumframerate(double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::frameinterval2frameskip(double, int)
{
	return 0;
}

int viewiidc::framerate2frameskip(double)
{
	return 0;
}

double viewiidc::frameskip2frameinterval(int, int)
{
	return 0;
}

double viewiidc::get_actualframerate_from_interval(double)
{
	return 0;
}

int viewiidc::frameinterval_to_exposure(double, double &)
{
	return 0;
}

int viewiidc::exposure_to_frameinterval(double, double &)
{
	return 0;
}
