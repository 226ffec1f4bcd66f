/*
 * viewiidcusb: the sequential trigger with its presets and the per-frame
 * footers. Until those steps are built their setters answer "Unreach
 * error!", their accessors answer that the function is absent, and frames
 * carry no footer array.
 */
#include "viewiidcusb.h"

#include "property.h"
#include "zeloerr.h"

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
