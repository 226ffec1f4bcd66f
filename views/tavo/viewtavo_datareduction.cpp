/*
 * Data reduction of the TAVO cameras: extraction (DXO, only the pixels of
 * the regions go out, at 16 bits) and compression (DCO), never both at
 * once; when extraction may be used with the current window, where the
 * second view starts in an extracted frame, and the metadata block (DMX).
 * viewgrab keeps the properties' lists and attributes.
 */
#include "viewtavo.h"

#include "property.h"
#include "valuetable.h"
#include "zeloapi4.h"

namespace {

/* The depth the user's pixel type puts back when extraction is refused. */
const struct {
	int pixeltype;
	int bits;
} pixeltype_depths[] = {
	{ 1, 8 },
	{ 3, 12 },
	{ 0, 0 },
};

} // namespace

int viewtavo::get_support_datareduciton(int &bits) const
{
	bits = 0;
	if (tavocmd.DXO.is_supported())
		bits = 2;
	if (tavocmd.DCO.is_supported())
		bits |= 4;
	return bits != 0 ? 1 : 0;
}

int viewtavo::is_enable_extraction() const
{
	int bits = 0;
	if (!get_support_datareduciton(bits) || !(bits & 0x2))
		return 0;
	// The property reads below do not change the view.
	viewtavo &self = const_cast<viewtavo &>(*this);
	if (tavocmd.extraction_needs16 && self.read_property_int(ZELO_IDPROP_BITPERCHANNEL, 0) != 16)
		return 0;
	const int subarray = self.read_property_int(ZELO_IDPROP_SUBARRAYMODE, 1) == 2;
	if (tavocmd.extraction_nosubarray)
		return subarray ? 0 : 1;
	const int m = tavocmd.extraction_minlines;
	if (m <= 0 || !subarray)
		return 1;
	const int vsize = self.read_property_int(ZELO_IDPROP_SUBARRAYVSIZE, 0);
	return vsize >= (self.is_onecamera_multiview_mode() ? m : 2 * m) ? 1 : 0;
}

int viewtavo::get_view2voffset_on_extraction(int &offset) const
{
	viewtavo &self = const_cast<viewtavo &>(*this);
	if (!self.is_onecamera_multiview_mode() || !is_enable_extraction())
		return 0;
	int b = self.read_property_int(ZELO_IDPROP_BINNING, 1);
	if (b < 1)
		b = 1;
	if (tavocmd.SMD.is_same('W'))
		offset = tavocmd.SDV.get_value(2) / b;
	else
		offset = tavocmd.get_sensor_height() / b / 2;
	return 1;
}

int viewtavo::get_propvalue_tavo_dxo(int &value)
{
	if (!tavocmd.DXO.is_supported())
		return 0;
	value = tavocmd.DXO.get_value() == 'F' ? 1 : 2;
	return 1;
}

int viewtavo::get_propvalue_tavo_dco(int &value)
{
	if (!tavocmd.DCO.is_supported())
		return 0;
	value = tavocmd.DCO.get_value() == 'F' ? 1 : 2;
	return 1;
}

int viewtavo::set_propvalue_tavo_dxo(int value)
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *p = work_property(ZELO_IDPROP_EXTRACTIONMODE);
	if (p == nullptr)
		return ZELOERR_NOTWRITABLE;
	// Extracted frames go out at 16 bits.
	if (value == 2 && t.ADS.get_value() != 16)
		_submit_long(&t.ADS, 16);
	const char before = t.DXO.get_value();
	const int r = set_propertyvalue_char(p, &t.DXO, value, valuemap_general_mode);
	if (r < 0) {
		zelo_property *pixeltype = work_property(ZELO_IDPROP_IMAGEPIXELTYPE);
		const int wanted = pixeltype != nullptr ? (int)pixeltype->get_userset_lastvalue() : 0;
		for (const auto *row = pixeltype_depths; row->pixeltype != 0; row++) {
			if (row->pixeltype == wanted)
				_submit_long(&t.ADS, row->bits);
		}
	}
	if (t.extraction_minlines > 0 && t.DXO.get_value() != before)
		mark_groupupdate(TAVOGROUP_READOUTAREA);
	return r;
}

int viewtavo::set_propvalue_tavo_dco(int value)
{
	zelo_property *p = work_property(ZELO_IDPROP_COMPRESSIONMODE);
	if (p == nullptr)
		return ZELOERR_NOTWRITABLE;
	return set_propertyvalue_char(p, &tavocmd.DCO, value, valuemap_general_mode);
}

int viewtavo::set_datareduction_zelometa(const void *data, int length)
{
	if (!tavocmd.DMX.is_settable())
		return ZELOERR_NOTSUPPORT;
	// The block is only read to make the text.
	return _submit_DMX(&tavocmd.DMX, 0, const_cast<void *>(data), length);
}

int viewtavo::update_properties_datareduction(const TAVO_COMMAND &, int values, int capabilities)
{
	return viewgrab::update_properties_datareduction(values, capabilities);
}
