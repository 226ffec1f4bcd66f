/*
 * viewiidc: exposure, the camera's exposure feature, the frame timing the
 * exposure range is built from (frame readout, transfer, trigger blanking,
 * invalid exposure, delayed frame) and the frame-boundary hooks. The camera's
 * IIDC features pass through to the grabber. Until that step is built its
 * refreshes leave the properties as they are, its setters answer "Unreach
 * error!" and its accessors answer that the function is absent.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

int viewiidc::get_iidcfeatureinfo(int feature, int &flags, double &min, double &max, double &step, double &def)
{
	return m_grabber->iidc_getfeatureinfo(feature, flags, min, max, step, def);
}

int viewiidc::get_iidcfeaturevalue(int feature, double &v)
{
	return m_grabber->iidc_getfeaturevalue(feature, v);
}

int viewiidc::set_iidcfeaturevalue(int feature, double v)
{
	return m_grabber->iidc_setfeaturevalue(feature, v);
}

int viewiidc::get_idfeature_exposuretime()
{
	return 14;
}

int viewiidc::get_idprop_for_idfeaturemode_exposuretime()
{
	return viewgrab::get_idprop_for_idfeaturemode_exposuretime();
}

int viewiidc::get_idprop_for_idfeaturemode_temperature()
{
	return viewgrab::get_idprop_for_idfeaturemode_temperature();
}

int viewiidc::get_propertyvalue_multiple_exposuretimerange(double &, double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::get_propertyvalue_multiple_exposuretime(double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::get_exposuretime_range(int &, double &, double &, double &, double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_gettransfertime(double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_gettriggerblanking(double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::get_invalidexposureperiod(double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::inquire_propertyvalue_exposure(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::set_propertyvalue_multiple_exposuretime(double, int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propertyvalue_exposure(zelo_property *, int, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::reflect_userset_lastvalue_exposuretime(double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::update_properties_exposure(int, int)
{
	return 1;
}

int viewiidc::update_exposuretimecontrol()
{
	return 1;
}

int viewiidc::is_overwrite_exposuretime_necessary()
{
	return 0;
}

int viewiidc::iidc_getframereadouttime(double &t)
{
	// Every method but the sensor formula reads the grabber's readout time.
	return m_grabber->get_zeloprop_value(ZELO_IDPROP_TIMINGREADOUTTIME, t);
}

int viewiidc::get_delayed_frametime(double &t)
{
	return viewgrab::get_delayed_frametime(t);
}

int viewiidc::get_timestamp_timing(int &timing)
{
	return viewgrab::get_timestamp_timing(timing);
}

int viewiidc::get_timestamp_type(int &type)
{
	return viewgrab::get_timestamp_type(type);
}

int viewiidc::setvalue_scanspeed(int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::getvalue_frameinterval(double &t)
{
	return viewgrab::getvalue_frameinterval(t);
}

int viewiidc::on_vvalidbegin(int index)
{
	return viewgrab::on_vvalidbegin(index);
}

int viewiidc::on_vvalidend(int index)
{
	return viewgrab::on_vvalidend(index);
}

int viewiidc::reset_stamp()
{
	return viewgrab::reset_stamp();
}

void viewiidc::on_blocked_vvalidbegin()
{
	viewgrab::on_blocked_vvalidbegin();
}
