/*
 * viewiidc: the data type and the camera's IIDC colour coding, the camera
 * output record from which the grab base chooses its copy, the capability
 * words, and the sorted value lists of the calibration properties.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

// Keeps the view's data type and the camera's colour coding in step. A type is turned into a
// coding before it is written, and the methods that need the current type, packing or stream
// record read the coding back from the grabber instead of caching it. A successful write raises
// the groups that depend on the pixel format, so the next refresh reruns them. The last two
// methods turn the camera's support words and the model's limits into capability bits and value
// lists.
int viewiidc::datatype2colorcoding(int t)
{
	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	// 16-bit data goes as packed 12 bits at binning 1 on these models.
	if (t == 2 && opt_mono12_at_bin1 && binning != nullptr && binning->get_value(0) == 1)
		t = 4;
	// The remap above comes first, so 16-bit data at binning 1 leaves here as 0x83 rather than
	// 0x81.
	if (syncmode != 0 && viewoem_mode == 1)
		return t == 2 ? 0x81 : t == 4 ? 0x83 : 0x85;
	if (syncmode != 0 && viewoem_mode == 2)
		return t == 2 ? 0x80 : t == 4 ? 0x82 : 0x84;
	switch ((uint32_t)t) {
	case 2:
		return 5;
	case 4:
		return 11;
	case 0x40000:
		return 4;
	case 0x100000:
		return 6;
	case 0x2000000:
		return 2;
	default:
		return 0;
	}
}

int viewiidc::getvalue_datatype(int &type, int)
{
	int coding = 0;
	const int r = m_grabber->iidc_getcolorcoding(coding);
	if (r < 0)
		return r;
	// Unpacked and packed codings both read back as type 2, so a type 2 that was written as coding
	// 11 still reports what was set. Codings without a case report type 1.
	switch (coding) {
	case 2:
		type = 0x2000000;
		break;
	case 4:
		type = 0x40000;
		break;
	case 5:
	case 11:
	case 128:
	case 129:
	case 130:
	case 131:
		type = 2;
		break;
	case 6:
		type = 0x100000;
		break;
	default:
		type = 1;
		break;
	}
	return 1;
}

// Asks the coding itself, because getvalue_datatype answers 2 for packed and unpacked data alike.
// A failed read counts as not packed.
int viewiidc::is_datatype_mono12()
{
	int coding = 0;
	if (m_grabber->iidc_getcolorcoding(coding) < 0)
		return 0;
	return coding == 11 || coding == 130 || coding == 131 ? 1 : 0;
}

int viewiidc::setvalue_datatype(int type)
{
	int r = check_status_writable();
	if (r < 0)
		return r;
	r = m_grabber->iidc_setcolorcoding(datatype2colorcoding(type));
	if (r < 0)
		return r;
	// Raised only once the camera has accepted the coding; a failed write leaves both update masks
	// as they were.
	const uint32_t groups =
		IIDCGROUP_EXPOSURE | IIDCGROUP_READOUTAREA | IIDCGROUP_ALU | IIDCGROUP_IMAGEINFORMATION;
	raise_groups(groups, groups);
	return viewgrab::setvalue_datatype(type);
}

int viewiidc::is_support_framebundle()
{
	return opt_framebundle;
}

int viewiidc::get_cameraoutput_type(streamtype &st, int)
{
	int coding = 0;
	if (m_grabber->iidc_getcolorcoding(coding) < 0)
		coding = 0;
	uint32_t word;
	bool withdepth = false;
	switch (coding) {
	case 0:
		word = 0x8;
		break;
	case 2:
		word = 0x10;
		break;
	case 4:
		word = 0x8008;
		break;
	case 11:
		word = 0x320C;
		break;
	case 130:
		word = 0x720C;
		break;
	case 131:
		word = 0x760C;
		break;
	case 132:
		word = 0x4008;
		break;
	case 133:
		word = 0x4408;
		break;
	case 6:
		word = 0x8300;
		withdepth = true;
		break;
	case 128:
		word = 0x4300;
		withdepth = true;
		break;
	case 129:
		word = 0x4700;
		withdepth = true;
		break;
	default:
		word = 0x300;
		withdepth = true;
		break;
	}
	// These words leave the depth out, so it is added here: coding 6 at 12 bits gives 0x8300 + 0xC
	// = 0x830C. A failed read or an unlisted depth counts as 16 bits. The other words already hold
	// their depth.
	if (withdepth) {
		int bits = 0;
		if (m_grabber->iidc_getbitsperchannel(bits) < 0)
			bits = 0;
		word += bits == 8 ? 0x8 : bits == 10 ? 0xA : bits == 12 ? 0xC : bits == 14 ? 0xE : 0x10;
	}
	if (is_support_framebundle() && readable_is(ZELO_IDPROP_FRAMEBUNDLEMODE, 2))
		word += 0x70000000u;

	streamtype out;
	out.value = (streamtype_value)word;
	zelo_property *method = prop(ZELO_IDPROP_DIGITALBINNINGMEHOD);
	if (readable(method)) {
		out.digitalbinning = method->get_value(0) == 5 ? 1 : 0;
		out.binning_horz = (uint16_t)value_of(ZELO_IDPROP_DIGITALBINNINGHORZ, 1);
		out.binning_vert = (uint16_t)value_of(ZELO_IDPROP_DIGITALBINNINGVERT, 1);
	} else {
		out.digitalbinning = 0;
		out.binning_horz = out.binning_vert = 0;
	}
	st = _process_orientation_rotation_streamtype(out);
	return 1;
}

int viewiidc::update_capabilities()
{
	uint32_t t = 0, d = 0;
	int s = 0;
	if (m_grabber->iidc_getsupportfgtrigger(s) >= 0) {
		if (s & 0x20)
			t |= 0x100;
		if (s & 0x100)
			t |= 0x200;
		if (s & 0x40)
			t |= 0x2000;
		if (s & 0x10)
			t |= 0x40000;
		// Depends on the tests above: 0x30000 is added only if one of them set a bit. The 0x200000
		// test must stay below, or it would bring in 0x30000 by itself.
		if (s & 0x80)
			t |= 0x830000;
		else if (t != 0)
			t |= 0x30000;
		if (s & 0x200000)
			t |= 0x1000;
	}
	if (is_support_sensormode_tdi())
		t |= 0x3C000;
	t |= 0x100000;
	m_capability_functions[0] = t;
	update_capability_binning(0);

	int c = 0;
	// Bit n of the support word stands for coding n: 0x20 is bit 5 and 0x800 is bit 11, and both
	// give type 2, as in getvalue_datatype.
	if (m_grabber->iidc_getsupportdatatype(c) >= 0) {
		if (c & 0x1)
			d |= 0x1;
		if (c & 0x4)
			d |= 0x2000000;
		if (c & 0x10)
			d |= 0x40000;
		if (c & 0x20)
			d |= 0x2;
		if (c & 0x40)
			d |= 0x100000;
		if (c & 0x800)
			d |= 0x2;
	}
	m_capability_datatype = d;
	m_capability_bitstype = 1;

	uint32_t stamps = 1;
	int timing = 0;
	// The view base stamps at frame-valid begin (8) or end (1).
	if (get_timestamp_timing(timing) >= 0 && (timing & 0x9))
		stamps |= 0x2;
	int counter = 0;
	if (m_grabber->iidc_getsupportcameracounter(counter) >= 0 && (counter & 0x4))
		stamps |= 0x4;
	timestamp_capability = stamps;
	m_capability_functions[1] = 0;
	return 1;
}

int viewiidc::update_support_array()
{
	// Emptied first, so that a second call does not append the same values again.
	support_rcn.clear();
	support_avn.clear();
	support_bgn.clear();
	support_bgd.clear();
	support_bgp.clear();
	support_shn.clear();
	support_shd.clear();
	support_shp.clear();
	if (rcn_supported) {
		for (int i = 0; i < 4; i++) {
			// Bit i stands for the value 2 << i: flags 0x5 give the list 2, 8.
			if (rcn_flags & (1 << i))
				support_rcn.append(2 << i);
		}
	}
	if (avn_supported) {
		for (int i = 0; i < 2; i++) {
			if (avn_flags & (1 << i))
				support_avn.append(2 << i);
		}
	}
	// Sample counts are powers of two up to the model's exponent; the
	// exponent is capped so that the list stays within an int.
	auto powers = [](array_long &list, int exponent) {
		// An exponent of 3 gives 1, 2, 4, 8; a negative one leaves the list empty.
		for (int e = 0; e <= exponent && e <= 30; e++)
			list.append(1 << e);
	};
	auto counts = [](array_long &list, int n) {
		for (int i = 1; i <= n; i++)
			list.append(i);
	};
	if (dark_supported) {
		if (darksamples_pow2 == 1)
			powers(support_bgn, darksamples_max);
		counts(support_bgd, dark_datacount);
		counts(support_bgp, dark_memorycount);
	}
	if (shading_supported) {
		if (shadingsamples_pow2 == 1)
			powers(support_shn, shadingsamples_max);
		counts(support_shd, shading_datacount);
		counts(support_shp, shading_memorycount);
	}
	return 1;
}
