/*
 * viewiidcusb: the USB property groups, the sequential trigger with its
 * presets, the focus register of the slide scanners and the per-frame
 * footers. Until those steps are built the USB view refreshes and writes
 * its groups as the IIDC view does, its own setters answer "Unreach error!",
 * its accessors answer that the function is absent, and frames carry no
 * footer array.
 */
#include "viewiidcusb.h"

#include "property.h"
#include "zeloerr.h"

int viewiidcusb::on_update_properties()
{
	return viewiidc::on_update_properties();
}

int viewiidcusb::on_set_propertyvalue(zelo_property *p, int option, double value)
{
	return viewiidc::on_set_propertyvalue(p, option, value);
}

int viewiidcusb::setup_default_propertyvalues()
{
	return viewiidc::setup_default_propertyvalues();
}

double viewiidcusb::get_estimated_bufferfilled()
{
	return viewiidc::get_estimated_bufferfilled();
}

int viewiidcusb::set_propertyvalue_alu(zelo_property *p, double value)
{
	return viewiidc::set_propertyvalue_alu(p, value);
}

int viewiidcusb::iidc_writereg__vxq_focusmode(int)
{
	return ZELOERR_UNREACH;
}

int viewiidcusb::set_propertyvalue_sensormode(zelo_property *p, int option, double v)
{
	return viewiidc::set_propertyvalue_sensormode(p, option, v);
}

int viewiidcusb::set_propertyvalue_outputtrigger(zelo_property *p, double v)
{
	return viewiidc::set_propertyvalue_outputtrigger(p, v);
}

int viewiidcusb::set_propertyvalue_readoutspeed(zelo_property *p, double v)
{
	return viewiidc::set_propertyvalue_readoutspeed(p, v);
}

int viewiidcusb::set_propertyvalue_readoutarea(zelo_property *p, int option, double v)
{
	return viewiidc::set_propertyvalue_readoutarea(p, option, v);
}

int viewiidcusb::set_propertyvalue_framebundle(zelo_property *p, double v)
{
	return viewiidc::set_propertyvalue_framebundle(p, v);
}

int viewiidcusb::set_propertyvalue_imageinformation(zelo_property *p, double v)
{
	return viewiidc::set_propertyvalue_imageinformation(p, v);
}

int viewiidcusb::is_framebundle_effective()
{
	return viewiidc::is_framebundle_effective();
}

/*
 * Sequential trigger and presets.
 */

int viewiidcusb::set_propertyvalue_presetfeature(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidcusb::set_propertyvalue_sequentialtrigger(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidcusb::iidc_getsupportsequentialtrigger_numberofpreset(double &, double &, double &, double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidcusb::iidc_getsequentialtrigger_numberofpreset(double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidcusb::iidc_setsequentialtrigger_numberofpreset(double)
{
	return ZELOERR_UNREACH;
}

int viewiidcusb::iidc_getsequentialtrigger_onoff(double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidcusb::iidc_setsequentialtrigger_onoff(double)
{
	return ZELOERR_UNREACH;
}

int viewiidcusb::iidc_getsequentialtrigger_startindex(double &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidcusb::iidc_setsequentialtrigger_startindex(double)
{
	return ZELOERR_UNREACH;
}

int viewiidcusb::iidc_getsequentialtrigger_status()
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidcusb::setup_presetfeature_map(zelo_property *, int, double, int)
{
	return ZELOERR_UNREACH;
}

int viewiidcusb::iidc_getsequentialtrigger_regvalue(zelo_property *, unsigned &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidcusb::iidc_setsequentialtrigger_regvalue(zelo_property *, unsigned)
{
	return ZELOERR_UNREACH;
}

int viewiidcusb::update_properties_presetfeature(int, int, int)
{
	return 1;
}

int viewiidcusb::update_properties_alu__vxqfocus(int, int)
{
	return 1;
}

int viewiidcusb::set_propertyvalue_alu__vxqfocus(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewiidcusb::reflect_imageinformation()
{
	return 1;
}

/*
 * Footers.
 */

int viewiidcusb::update_footerinfo()
{
	return viewiidc::update_footerinfo();
}

int viewiidcusb::get_multilock_optionsize(int &bytes)
{
	return viewiidc::get_multilock_optionsize(bytes);
}

int viewiidcusb::get_multilock_optiondata(int index, void *block, int bytes)
{
	return viewiidc::get_multilock_optiondata(index, block, bytes);
}

int viewiidcusb::interpret_optiondata(const void *block, void *info)
{
	return viewiidc::interpret_optiondata(block, info);
}

int viewiidcusb::get_append_footerinfo(int &footer, int &offset)
{
	return viewiidc::get_append_footerinfo(footer, offset);
}

int viewiidcusb::is_footertype_array()
{
	return 1;
}

void *viewiidcusb::get_footer_pointer(int index)
{
	if (footerarray == nullptr || footercount <= 0 || index < 0)
		return nullptr;
	return footerarray[index % footercount];
}

int viewiidcusb::attach_footerarray(int)
{
	return 1;
}

int viewiidcusb::release_footerarray()
{
	delete[] footerarray;
	footerarray = nullptr;
	delete[] footerblock;
	footerblock = nullptr;
	footercount = 0;
	return 1;
}

int viewiidcusb::get_iidcusb3_stampinfo(STAMPINFO &, int)
{
	return ZELOERR_NOTSUPPORT;
}
