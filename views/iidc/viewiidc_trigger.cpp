/*
 * viewiidc: trigger control and the base answers of the sequential trigger.
 * Until the trigger model is built, the trigger group leaves its properties
 * as they are, the trigger hooks pass the grabber's code through, and its
 * setters answer "Unreach error!".
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

/* The stored trigger type of the current sensor-mode kind. */
int32_t &triggertype_slot(viewiidc &view, viewiidc_data &data)
{
	if (view.is_sensormode_area())
		return data.triggertype_area;
	if (view.is_sensormode_splitview())
		return data.triggertype_split;
	if (view.is_prop_sensormode_cornerreadout())
		return data.triggertype_corner;
	return data.triggertype_line;
}

} // namespace

int viewiidc::iidc_getfgtrigger(int &code, int &type)
{
	const int r = m_grabber->iidc_getfgtrigger(code);
	if (r >= 0)
		type = triggertype_slot(*this, *this);
	return r;
}

int viewiidc::iidc_setfgtrigger(int code, int type)
{
	const int r = m_grabber->iidc_setfgtrigger(code);
	if (r < 0)
		return r;
	if (m_opening)
		triggertype_area = triggertype_line = triggertype_corner = triggertype_split = type;
	else
		triggertype_slot(*this, *this) = type;
	return r;
}

int viewiidc::property2fgtrigger(int &code, int &type, int &keep)
{
	keep = 0;
	return iidc_getfgtrigger(code, type);
}

int viewiidc::update_iidctrigger(unsigned)
{
	return 1;
}

int viewiidc::enter_setvalue_triggermode()
{
	in_triggermode_set = 1;
	return 1;
}

int viewiidc::leave_setvalue_triggermode()
{
	in_triggermode_set = 0;
	return update_iidctrigger(1);
}

int viewiidc::setup_sequentialtrigger(int, int)
{
	return 1;
}

void viewiidc::use_triggersoftstart_emulate(unsigned)
{
}

int viewiidc::firetrigger(int, int param)
{
	if (param != 0 && param != (int)0xFE011428)
		return param < 0 ? 1 : ZELOERR_INVALIDPARAM;
	return m_grabber->firetrigger(param);
}

int viewiidc::is_starttrigger_fired(int, int)
{
	return 0;
}

int viewiidc::getvalue_triggermode(int &mode)
{
	return viewgrab::getvalue_triggermode(mode);
}

int viewiidc::property2trigpol(int &pol)
{
	pol = value_of(ZELO_IDPROP_TRIGGERPOLARITY) == 2 ? 1 : 2;
	return 1;
}

int viewiidc::getvalue_gating_supporttrigger(int &bits)
{
	return viewgrab::getvalue_gating_supporttrigger(bits);
}

int viewiidc::getvalue_timing_integout()
{
	return 0;
}

int viewiidc::update_pulse_interval()
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_syncmode(int mode)
{
	const int r = viewgrab::set_syncmode(mode);
	syncmode = mode;
	return r;
}

int viewiidc::wait_until_recover_trigger()
{
	return 1;
}

void viewiidc::on_canceltrigger()
{
}

int viewiidc::update_properties_trigger(int, int)
{
	return 1;
}

int viewiidc::set_propertyvalue_trigger(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::inquire_propertyvalue_trigger(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::is_triggeractive_level()
{
	return viewgrab::is_triggeractive_level();
}

int viewiidc::is_triggermode_multiframe()
{
	return 0;
}

int viewiidc::is_support_trigger_softwarestart()
{
	return 0;
}

int viewiidc::is_triggertimes_effective()
{
	return 0;
}

int viewiidc::is_exposuretime_effective()
{
	return viewgrab::is_exposuretime_effective();
}

int viewiidc::is_not_changed_triggerparam_in_busystate()
{
	return 0;
}

int viewiidc::is_enable_internal_on_areaidle()
{
	return 0;
}

int viewiidc::get_gatingattr(_GATINGATTR &attr)
{
	return viewgrab::get_gatingattr(attr);
}

int viewiidc::get_gatingvalue(void *value)
{
	return viewgrab::get_gatingvalue(value);
}

int viewiidc::set_gatingvalue(void *value)
{
	return viewgrab::set_gatingvalue(value);
}

/*
 * The sequential trigger of the base view: the USB view has the registers.
 */

int viewiidc::update_properties_sequentialtrigger(int, int)
{
	return 1;
}

int viewiidc::set_propertyvalue_sequentialtrigger(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_getsupportsequentialtrigger_numberofpreset(double &, double &, double &, double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsequentialtrigger_numberofpreset(double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_setsequentialtrigger_numberofpreset(double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsequentialtrigger_onoff(double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_setsequentialtrigger_onoff(double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsequentialtrigger_startindex(double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_setsequentialtrigger_startindex(double)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsequentialtrigger_status()
{
	return ZELOERR_NOTIMPLEMENT;
}
