/*
 * What the camera sends and how the view presents it: the camera output
 * stream type the grabber is given, the bytes of n pixels of it, the
 * camera footer's place in a frame, the look-up table upload, the time
 * stamp answers and the legacy capability words.
 */
#include "viewtavo.h"

#include <mutex>
#include <string.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

enum : uint32_t {
	FORMAT_MASK = 0x00FF0000,
	GRABSPEC3_FUNCTION_EXTRA = 0x08000000,	// the fourth word's bit for the wider functions word
};

int is_half_kind(uint32_t kind)
{
	return kind == 0x4000 || kind == 0x4400 || kind == 0x7000 || kind == 0x7400;
}

/* The property's value when it is readable; else `fallback`. */
double value_if_readable(zelo_property *p, double fallback)
{
	if (p == nullptr || !(p->get_attribute() & ZPROP_ATTR_READABLE))
		return fallback;
	return p->get_value(0);
}

/* The colour order of the pixel kind turned round (RGB and BGR). */
int32_t swap_colour_order(int32_t word)
{
	const uint32_t kind = (uint32_t)word & 0xF800;
	uint32_t w = (uint32_t)word;
	if (kind == 0x8000 || kind == 0x8800 || kind == 0x9000 || kind == 0x9800)
		w ^= 0x0800;
	else if (kind >= 0xE000)
		w ^= 0x1000;
	return (int32_t)w;
}

} // namespace

long long viewtavo::bytes_for_pixels(const streamtype &st, long long n)
{
	const int bits = st.bits();
	const long long b = bits / 8 + (bits % 8 != 0 ? 1 : 0);
	const uint32_t kind = st.kind();
	if (streamtype_is_colorkind(kind))
		return n * 3 * b;
	if (is_half_kind(kind))
		return n * b / 2;
	if (st.packedoutput)
		return n / 2 * 3;
	return n * b;
}

/* The copy thread asks for the output type and the footer's place of each
 * frame while a property write on the application's thread may change the
 * command set and the properties they come from: they are read under the
 * property lock those writes hold (its holder takes it again). */
int viewtavo::get_cameraoutput_type(streamtype &result, int frameindex)
{
	std::lock_guard<propertylock> hold(property_lock());
	return cameraoutput_type(result, frameindex);
}

int viewtavo::cameraoutput_type(streamtype &result, int)
{
	streamtype st = tavocmd.get_streamtype();
	if (regparam != nullptr && regparam->output_mirror) {
		const uint32_t code = ((uint32_t)st.value & STREAMTYPE_ORIENTATION) >> 24;
		if (code <= 1)
			st.value = (int32_t)(((uint32_t)st.value & ~STREAMTYPE_ORIENTATION) | ((code ^ 1) << 24));
	}
	if (value_if_readable(work_property(ZELO_IDPROP_COLORTYPE), 0) == 3)
		st.value = swap_colour_order(st.value);

	/* A primary buffer holds the camera's sub-array as it comes. */
	if (value_if_readable(work_property(ZELO_IDPROP_PRIMARYBUFFERMODE), 0) == 2) {
		const streamtype fresh = tavocmd.get_streamtype();
		const uint32_t format = ((uint32_t)fresh.value & FORMAT_MASK) >> 16;
		static const uint32_t formats[] = { 0x20, 0x24, 0x28, 0x2C, 0x40, 0x48, 0x80, 0x88, 0xA0, 0 };
		bool listed = false;
		for (int i = 0; formats[i] != 0; i++)
			listed = listed || formats[i] == format;
		if (listed && value_if_readable(work_property(ZELO_IDPROP_SUBARRAYMODE), 0) == 2) {
			zelo_property *hsize = work_property(ZELO_IDPROP_SUBARRAYHSIZE);
			const bool one_step = hsize != nullptr && hsize->get_value(0) == hsize->get_valuestep();
			streamtype plain;
			plain.value = one_step ? 0x0C : 0x28000C;
			if ((uint32_t)st.value == 0x4028000C)
				plain.value |= 0x40000000;
			result = plain;
			return 1;
		}
	}

	if (!packed_by_width(st))
		fit_grabber_bitdepth(st);

	/* Digital binning, the high-contrast emulation and the packed form. */
	st.digitalbinning = value_if_readable(work_property(ZELO_IDPROP_DIGITALBINNINGMEHOD), 0) == 5 ? 1 : 0;
	st.binning_horz = (uint16_t)value_if_readable(work_property(ZELO_IDPROP_DIGITALBINNINGHORZ), 1);
	st.binning_vert = (uint16_t)value_if_readable(work_property(ZELO_IDPROP_DIGITALBINNINGVERT), 1);
	zelo_property *contrast = work_property(ZELO_IDPROP_HIGHCONTRASTMODE);
	st.processemulation = contrast != nullptr && (contrast->get_attribute() & ZPROP_ATTR_READABLE) &&
					      tavocmd.emulation_filter()
				      ? 1
				      : 0;
	if (value_if_readable(work_property(ZELO_IDPROP_IMAGEPIXELTYPE), 0) == 3)
		st.packedoutput = 1;
	result = _process_orientation_rotation_streamtype(st);
	return 1;
}

int viewtavo::packed_by_width(streamtype &st)
{
	const uint32_t w = (uint32_t)st.value;
	const uint32_t format = (w & FORMAT_MASK) >> 16;
	if (format < 0x20 || format > 0x2C)
		return 0;
	const uint32_t tap = (w >> 8) & 3;
	if (!(tap == 2 || (tap == 0 && (w & 0x7F) == 12)))
		return 0;
	/* Widths between T and 2T leave the grabber's taps packed. */
	const long long T = tavocmd.width_threshold;
	CAMERAADDRESS a{};
	tavocmd.get_output_cameraaddress(a);
	if (T <= 0 || !(T < a.width && a.width < 2 * T))
		return 0;
	st.value = (int32_t)((w & ~0xFF80u) | 0x3000);
	return 1;
}

void viewtavo::fit_grabber_bitdepth(streamtype &st)
{
	uint32_t w = (uint32_t)st.value;
	const int bits = (int)(w & 0x7F);
	int v = (int)value_if_readable(work_property(ZELO_IDPROP_BITPERCHANNEL), 0);
	if (v == 0)
		v = bits;
	const int fixed = tavocmd.fixed_outputbits;
	/* The grabber must turn the camera's depth into the one asked for. */
	auto lut_short = [&]() {
		int lutbits = 0;
		return m_grabber == nullptr || m_grabber->support_lutinfo(lutbits) <= 0 || lutbits < bits;
	};
	if (tavocmd.grabber_bitdepth && !tavocmd.ADS.is_supported()) {
		const bool subtract = tavocmd.cameramodel == 97 &&
				      value_if_readable(work_property(ZELO_IDPROP_SUBTRACT), 0) == 2 &&
				      value_if_readable(work_property(ZELO_IDPROP_BINNING), 0) == 2;
		if (v != bits || subtract || fixed != 0) {
			if (lut_short())
				w |= 0x2000;
			if (v != bits)
				w = (w & ~0x37Fu) | (uint32_t)(v & 0x7F) | 0x300;
		}
	} else if (fixed != 0 && lut_short()) {
		w |= 0x2000;
	}
	st.value = (int32_t)w;
}

int viewtavo::get_append_footerinfo(int &bytes, int &offset)
{
	std::lock_guard<propertylock> hold(property_lock());
	bytes = offset = 0;
	int length = 0, x = 0, y = 0;
	if (!tavocmd.get_camera_footerinfo(length, x, y))
		return 0;
	const streamtype st = tavocmd.get_streamtype();
	GRABAREAUNIT unit;
	GRABAREA grab{}, copy{};
	if (get_grabareaunit(unit, 0, 0) != 1 || get_grabarea(unit, grab, copy) != 1)
		return 0;
	const long long row = bytes_for_pixels(st, grab.width);
	offset = (int)(row * (y - grab.top) + bytes_for_pixels(st, x - grab.left));
	bytes = (int)bytes_for_pixels(st, length);
	return 1;
}

int viewtavo::getvalue_capability_lut_linearpointmax()
{
	if (tavocmd.LTD.is_supported())
		return cmd_LTD::get_maxpoints();
	return viewgrab::getvalue_capability_lut_linearpointmax();
}

int viewtavo::devsetdata_lut(void *rec, int size)
{
	const int r = viewgrab::devsetdata_lut(rec, size);
	if (r < 0)
		return r;
	const ZELODATA_LUT *lut = (const ZELODATA_LUT *)rec;
	int page = lut->page;
	if (page == 0)
		page = (int)value_if_readable(work_property(ZELO_IDPROP_INTENSITYLUTPAGE), 0);
	if (page <= 0 || page > tavocmd.LTD.get_tables())
		return ZELOERR_INVALIDVALUE;
	if (lut->luttype == 2)
		return ZELOERR_NOTSUPPORT;
	if (lut->luttype != 1)
		return ZELOERR_INVALIDVALUE;
	if (lut->datasize < 16)
		return ZELOERR_INVALIDVALUE;
	const int segments = lut->datasize / (int)sizeof(LUTSEGMENT);
	if (segments > cmd_LTD::get_maxpoints())
		return ZELOERR_INVALIDVALUE;
	/* The caller's block is copied first: the submit keeps what it sends. */
	LUTSEGMENT points[cmd_LTD::get_maxpoints()];
	memcpy(points, lut->data, sizeof(LUTSEGMENT) * (size_t)segments);
	const int sent = _submit_LTD(&tavocmd.LTD, page, segments, points);
	if (sent >= 0) {
		m_groupupdate[0] |= TAVOGROUP_SYSTEM;
		m_groupupdate[1] |= TAVOGROUP_SYSTEM;
	}
	return sent;
}

int viewtavo::get_stamptype()
{
	if (is_cameraoutput_qvtformat())
		return 3;
	return is_support_grabtimestamp() ? 2 : 1;
}

int viewtavo::get_timestamp_timing(int &timing)
{
	const int model = tavocmd.cameramodel;
	if (model == 99 || model == 101 || model == 102 || model == 115) {
		timing = 1;
		return 1;
	}
	return viewgrab::get_timestamp_timing(timing);
}

int viewtavo::get_timestamp_type(int &type)
{
	if (is_cameraoutput_qvtformat()) {
		type = 3;
		return 1;
	}
	if (is_support_grabtimestamp()) {
		type = 2;
		return 1;
	}
	return viewgrab::get_timestamp_type(type);
}

int viewtavo::is_support_pixeltype_packedmono12()
{
	return tavocmd.cameramodel == 115 && tavocmd.ADS.is_support(12);
}

int viewtavo::is_delayed_unpack_12bitpack()
{
	return tavocmd.cameramodel == 115 && value_if_readable(work_property(ZELO_IDPROP_IMAGEPIXELTYPE), 0) == 2 &&
	       value_if_readable(work_property(ZELO_IDPROP_BITPERCHANNEL), 0) == 12 && !is_cameraoutput_qvtformat() &&
	       tavocmd.extra_primary_buffer && !is_enable_hrec();
}

int viewtavo::inquire_propertyvalue_outputdatamode(zelo_property *)
{
	return ZELOERR_NOTIMPLEMENT;
}

/*
 * The legacy capability words.
 */

uint32_t viewtavo::trigger_functions()
{
	const TAVO_COMMAND &t = tavocmd;
	int bh = 0, bv = 0;
	t.get_binning(bh, bv);
	/* The line-binning scheme triggers nothing the old interface names
	 * while it reads single lines. */
	if (t.triggerscheme == 8 && bv == 1)
		return 0;
	/* The old interface's trigger kinds: a kind is offered when any of
	 * the trigger-mode slots that can make it is filled (PIV by its edge
	 * or its pulse slot, external TDI by the TDI edge or pulse slot or
	 * the second TDI's pulse slot, internal TDI by any of the three TDI
	 * internal slots or the second TDI's internal slot). */
	using slot = const SYNCCMD *TAVO_COMMAND::*;
	static const struct {
		uint32_t bit;
		slot slots[4];
	} kinds[] = {
		{ 0x100, { &TAVO_COMMAND::synccmd_extedge } },
		{ 0x200, { &TAVO_COMMAND::synccmd_extlevel } },
		{ 0x2000, { &TAVO_COMMAND::synccmd_extpivedge, &TAVO_COMMAND::synccmd_extpivpulse } },
		{ 0x4000,
		  { &TAVO_COMMAND::synccmd_tdiedge, &TAVO_COMMAND::synccmd_tdipulse, &TAVO_COMMAND::synccmd_tdi2pulse } },
		{ 0x8000, { &TAVO_COMMAND::synccmd_tdiinternal, &TAVO_COMMAND::synccmd_tdiinternal2,
			    &TAVO_COMMAND::synccmd_tdiinternal3, &TAVO_COMMAND::synccmd_tdi2internal } },
		{ 0x40000, { &TAVO_COMMAND::synccmd_extstart } },
		{ 0x800000, { &TAVO_COMMAND::synccmd_extpulse } },
		{ 0, {} },
	};
	uint32_t bits = 0;
	for (int i = 0; kinds[i].bit != 0; i++)
		for (slot s : kinds[i].slots)
			if (s != nullptr && t.*s != nullptr)
				bits |= kinds[i].bit;
	const bool bylevel = regparam != nullptr && regparam->enable_softwaretrigger_by_level && t.is_cyclic_trigger();
	if (bylevel || t.synccmd_softstart != nullptr)
		bits |= 0x1000;
	return bits;
}

int viewtavo::update_capabilities()
{
	tavocmd.update_command_exposure_range();

	uint32_t functions = (m_grabspec.word[3] & GRABSPEC3_FUNCTION_EXTRA) ? 0x4100000 : 0x100000;
	functions |= trigger_functions();
	zelo_property *polarity = work_property(ZELO_IDPROP_TRIGGERPOLARITY);
	if (polarity != nullptr && polarity->is_support(2))
		functions |= 0x10000;
	if (polarity != nullptr && polarity->is_support(1))
		functions |= 0x20000;
	m_capability_functions[0] = functions;

	static const struct {
		int binning;
		uint32_t bit;
	} binnings[] = {
		{ 32, 0x20 }, { 16, 0x10 }, { 12, 0x2000000 }, { 8, 0x8 }, { 6, 0x1000000 }, { 4, 0x4 }, { 2, 0x2 }, { 0, 0 },
	};
	uint32_t binningword = 0;
	zelo_property *binning = work_property(ZELO_IDPROP_BINNING);
	for (int i = 0; binning != nullptr && binnings[i].binning != 0; i++)
		if (binning->is_support(binnings[i].binning))
			binningword |= binnings[i].bit;
	/* The binning bits travel in the functions word of the old interface. */
	m_capability_functions[1] = binningword;

	static const int32_t datatypes[] = { 1, 2, 0x40000, 0x100000, 0x400, 0x1000, 0 };
	uint32_t datatype = 0;
	for (int i = 0; datatypes[i] != 0; i++)
		if (tavocmd.query_support_tavodatatype(datatypes[i]))
			datatype |= (uint32_t)datatypes[i];
	m_capability_datatype = datatype;
	uint32_t bitstype = 0;
	for (int32_t b = 1; b <= 8; b <<= 1)
		if (tavocmd.query_support_tavobitstype(b))
			bitstype |= (uint32_t)b;
	m_capability_bitstype = bitstype;

	/* The event word: stamps that meet the events the view offers. */
	m_capability_capflag = 1;
	int timing = 0;
	if (get_timestamp_timing(timing) > 0 && ((uint32_t)timing & m_capability_event))
		m_capability_capflag |= 2;

	uint32_t lut = 0;
	if (tavocmd.LTD.is_supported()) {
		lut = 1;
		zelo_property *mode = work_property(ZELO_IDPROP_INTENSITYLUTMODE);
		const uint32_t a = mode != nullptr ? mode->get_attribute() : 0;
		if ((a & ZPROP_ATTR_READABLE) && (a & ZPROP_ATTR_ACCESSBUSY))
			lut = 0x3000001;
		else if ((a & ZPROP_ATTR_READABLE) && (a & ZPROP_ATTR_ACCESSREADY))
			lut = 0x1000001 | (is_enable_luttype_accessbusy() ? 0x2000000 : 0);
	}
	m_capability_lut_type = lut;

	/* The data-extraction word: offered, when it may change, and whether
	 * the frame holds two views. */
	uint32_t extraction = 0;
	if (tavocmd.DXO.is_supported()) {
		extraction = 3;
		zelo_property *mode = work_property(ZELO_IDPROP_EXTRACTIONMODE);
		const uint32_t a = mode != nullptr ? mode->get_attribute() : 0;
		const bool open = (a & ZPROP_ATTR_READABLE) && (a & ZPROP_ATTR_WRITABLE);
		if (open && (a & ZPROP_ATTR_ACCESSBUSY))
			extraction |= 0x3000003;
		else if (open && (a & ZPROP_ATTR_ACCESSREADY))
			extraction |= 0x1000003;
		zelo_property *views = work_property(ZELO_IDPROP_NUMBEROFVIEW);
		if (views != nullptr && (views->get_attribute() & ZPROP_ATTR_READABLE) && views->get_value(0) > 1)
			extraction |= 0x10000000;
	}
	m_capability_dataextraction = extraction;
	return update_capability_bufproctype();
}
