/*
 * viewiidc: the sensor controls (sensitivity, EM-gain warning, cooler,
 * diagnostics, mechanical shutter, light mode, contrast, readout speed,
 * conversion factor, system) and the camera's software DIP switch word, which
 * the model setups read. Until that step is built its refreshes leave the
 * properties as they are, its setters answer "Unreach error!" and its
 * accessors answer that the function is absent.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

int viewiidc::update_properties_sensitivity(int, int)
{
	return 1;
}

int viewiidc::update_properties_emgainwarning(int, int)
{
	return 1;
}

int viewiidc::update_properties_sensorcooler(int, int)
{
	return 1;
}

int viewiidc::update_properties_diagnostic(int, int)
{
	return 1;
}

int viewiidc::update_properties_mechanicalshutter(int, int)
{
	return 1;
}

int viewiidc::update_properties_lightmode(int, int)
{
	return 1;
}

int viewiidc::update_properties_contrastenhance(int, int)
{
	return 1;
}

int viewiidc::update_properties_readoutspeed(int, int)
{
	return 1;
}

int viewiidc::update_properties_system(int, int)
{
	return 1;
}

int viewiidc::update_properties_sensitivity_directemgain(int, int)
{
	return 1;
}

int viewiidc::update_properties_contrastenhance_gain(int, int)
{
	return 1;
}

int viewiidc::update_properties_conversionfactor_kelto40(int, int)
{
	return 1;
}

int viewiidc::update_properties_conversionfactor_luvarix2(int, int)
{
	return 1;
}

int viewiidc::set_propertyvalue_sensitivity(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propertyvalue_emgainwarning(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propertyvalue_sensorcooler(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propertyvalue_mechanicalshutter(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propertyvalue_lightmode(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propertyvalue_contrastenhance(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::set_propertyvalue_readoutspeed(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidc::inquire_propertyvalue_sensitivity(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::inquire_propertyvalue_emgainwarning(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::inquire_propertyvalue_sensorcooler(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::inquire_propertyvalue_diagnostic(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::inquire_propertyvalue_mechanicalshutter(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::inquire_propertyvalue_lightmode(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::inquire_propertyvalue_contrastenhance(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::inquire_propertyvalue_readoutspeed(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::inquire_propertyvalue_system(zelo_property *p)
{
	return viewgrab::inquire_propertyvalue_system(p);
}

int viewiidc::inquire_propertyvalue_camerastatus(zelo_property *p)
{
	return viewgrab::inquire_propertyvalue_camerastatus(p);
}

int viewiidc::get_propattr_real_emg(int &, double &, double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::get_propvalue_real_emg(double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_checkconversionfactor()
{
	return 0;
}

int viewiidc::get_conversionfactor_gain(double &)
{
	// No EM-gain value map on an IIDC view: never a gain term.
	return 0;
}

int viewiidc::iidc_getsupport_numberofmultitemperaturereading(int &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getmultitemperaturereading(double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::iidc_getsoftwaredipsw(int &word)
{
	// Register 0x1174: bit 31 says the switch word (bits 0-15) is there.
	uint32_t v = 0;
	if (m_grabber->iidc_regread(0x1174, v) < 0 || !(v & 0x80000000u))
		return 0;
	word = (int)(v & 0xFFFF);
	return 1;
}
