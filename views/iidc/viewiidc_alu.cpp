/*
 * viewiidc: the in-camera image processing (capture mode, intensity LUT,
 * defect correction), the output data mode's bit depth, value rounding and
 * the camera's frame bundle. Until that step is built its refreshes leave the
 * properties as they are, its setters answer "Unreach error!" and its
 * accessors answer that the function is absent.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

int viewiidc::set_propertyvalue_alu_capturemode(int mode)
{
	return viewgrab::set_propertyvalue_alu_capturemode(mode);
}

int viewiidc::set_propertyvalue_alu_intensitylut(zelo_property *p, int value)
{
	return viewgrab::set_propertyvalue_alu_intensitylut(p, value);
}

int viewiidc::get_propertyvalue_alu_intensitylut(int &, int &)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc::set_propertyvalue_alu_defectcorrect_mode(int mode)
{
	return viewgrab::set_propertyvalue_alu_defectcorrect_mode(mode);
}

int viewiidc::update_properties_alu(int, int)
{
	return 1;
}

int viewiidc::update_inhibit_properties_alu()
{
	return viewgrab::update_inhibit_properties_alu();
}

int viewiidc::inquire_propertyvalue_alu(zelo_property *)
{
	return 1;
}

int viewiidc::is_support_luvari_alu()
{
	return opt_luvari_alu;
}

int viewiidc::get_support_imageop(int &bits)
{
	bits = (dark_supported ? 0x10 : 0) | (shading_supported ? 0x20 : 0);
	return 1;
}

int viewiidc::get_value_imageop(int &v)
{
	if (!imageop_supported)
		return 0;
	static const int codes[] = { 1, 4, 8, 2 };
	v = imageop_off || imageop_code < 0 || imageop_code > 3 ? 1 : codes[imageop_code];
	return 1;
}

int viewiidc::is_enable_dsp()
{
	return 0;
}

int viewiidc::set_propertyvalue_outputdatamode(zelo_property *p, double v)
{
	return viewgrab::set_propertyvalue_outputdatamode(p, v);
}

int viewiidc::update_propertyvalue_autorounding(zelo_property *, double &)
{
	return 1;
}

int viewiidc::setvalue_lutbitsinputrange(int top, int bottom)
{
	return viewgrab::setvalue_lutbitsinputrange(top, bottom);
}

int viewiidc::setvalue_lutbitsoutputrange(uint8_t top, uint8_t bottom)
{
	return viewgrab::setvalue_lutbitsoutputrange(top, bottom);
}

int viewiidc::is_framebundle_effective()
{
	return 0;
}

int viewiidc::get_restricted_framebundlenumbermax()
{
	return 0;
}

int viewiidc::update_properties_framebundle(int, int)
{
	return 1;
}

int viewiidc::set_propertyvalue_framebundle(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}
