/*
 * viewiidc: the output triggers of the camera's strobe connectors. Until that
 * step is built its refreshes leave the properties as they are, its setters
 * answer "Unreach error!" and its accessors answer that the function is
 * absent.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

int viewiidc::iidc_getnumberofoutputtriggerconnector(viewiidc_numberof_outputtrigger &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsupportoutputtriggersourceex(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getdefaultoutputtriggersourceex(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getoutputtriggersourceex(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsupportoutputtriggerpolarityex(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getdefaultoutputtriggerpolarityex(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getoutputtriggerpolarityex(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsupportrangeoutputtriggerdelayex(double &, double &, double &, double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getoutputtriggerdelayex(double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsupportrangeoutputtriggerperiodex(double &, double &, double &, double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getoutputtriggerperiodex(double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsupportoutputtriggerkindex(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getdefaultoutputtriggerkindex(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getoutputtriggerkindex(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsupportoutputtriggerbasesensor(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getdefaultoutputtriggerbasesensor(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getoutputtriggerbasesensor(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsupportchannelsync(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getdefaultchannelsync(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getchannelsync(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsupportprogramablestart(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getdefaultprogramablestart(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getprogramablestart(int &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_setoutputtriggersourceex(int, int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_setoutputtriggerpolarityex(int, int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_setoutputtriggerdelayex(double, int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_setoutputtriggerperiodex(double, int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_setoutputtriggerkindex(int, int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_setoutputtriggerbasesensor(int, int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_setchannelsync(int, int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::iidc_setprogramablestart(int, int)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propertyvalue_outputtrigger(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propertyvalue_outputtriggerex(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::is_using_multichannelsync()
{
	const double sync = value_of(ZELO_IDPROP_OUTPUTTRIGGERCHANNELSYNC, 0);
	return sync == 2 || sync == 3 ? 1 : 0;
}

int viewiidc::is_assigned_as_multichannelsync(int)
{
	return 0;
}

int viewiidc::setup_default_propertyvalue_outputtrigger()
{
	return 1;
}

int viewiidc::update_properties_outputtrigger(int, int)
{
	return 1;
}
