/*
 * The TAVO view's property engine: every property operation goes to the
 * operation of the property's group (one data row per group), and the
 * refresh pass runs the groups' updates in their fixed order with the bits
 * the sent and stacked commands marked.
 */
#include "viewtavo.h"

#include "property.h"
#include "zeloerr.h"

/* One property group: its setter (plain or with the channel and view
 * bits of the id) and its inquiry; null where the group has none. */
struct TAVOGROUPROW {
	// Compared whole with the property's group, so a value with two bits set finds no row; zero
	// marks the end of the table.
	uint32_t bit;
	// A row fills at most one of set and set_ch. This one is for groups whose setter has no use
	// for the id's channel and view bits.
	int (viewtavo::*set)(zelo_property *, double);
	// Receives the id bits unchanged. The exposure setter, for one, reads the view from bits 24 to
	// 27 and the channel from the low four: 0x02000001 is view 2, channel 1.
	int (viewtavo::*set_ch)(zelo_property *, int, double);
	int (viewtavo::*inquire)(zelo_property *);
};

// Linear search of a static table, so the returned row stays valid and must not be freed. A zero
// or unlisted group gives null, which both callers turn into ZELOERR_UNREACH.
const TAVOGROUPROW *viewtavo::group_row(uint32_t bit)
{
	static const TAVOGROUPROW rows[] = {
		{ TAVOGROUP_SENSORMODE, nullptr, &viewtavo::set_propertyvalue_sensormode,
		  &viewtavo::inquire_propertyvalue_sensormode },
		{ TAVOGROUP_TRIGGER, &viewtavo::set_propertyvalue_trigger, nullptr,
		  &viewtavo::inquire_propertyvalue_trigger },
		{ TAVOGROUP_EXPOSURE, nullptr, &viewtavo::set_propertyvalue_exposure,
		  &viewtavo::inquire_propertyvalue_exposure },
		{ TAVOGROUP_OUTPUTTRIGGER, &viewtavo::set_propertyvalue_outputtrigger, nullptr,
		  &viewtavo::inquire_propertyvalue_outputtrigger },
		{ TAVOGROUP_SENSITIVITY, &viewtavo::set_propertyvalue_sensitivity, nullptr,
		  &viewtavo::inquire_propertyvalue_sensitivity },
		{ TAVOGROUP_MECHANICALSHUTTER, &viewtavo::set_propertyvalue_mechanicalshutter, nullptr,
		  &viewtavo::inquire_propertyvalue_mechanicalshutter },
		{ TAVOGROUP_LIGHTMODE, &viewtavo::set_propertyvalue_lightmode, nullptr,
		  &viewtavo::inquire_propertyvalue_lightmode },
		{ TAVOGROUP_SENSORCOOLER, &viewtavo::set_propertyvalue_sensorcooler, nullptr,
		  &viewtavo::inquire_propertyvalue_sensorcooler },
		{ TAVOGROUP_CONTRASTENHANCE, nullptr, &viewtavo::set_propertyvalue_contrastenhance,
		  &viewtavo::inquire_propertyvalue_contrastenhance },
		{ TAVOGROUP_COLORBALANCE, &viewtavo::set_propertyvalue_colorbalance, nullptr,
		  &viewtavo::inquire_propertyvalue_colorbalance },
		{ TAVOGROUP_READOUTAREA, nullptr, &viewtavo::set_propertyvalue_readoutarea,
		  &viewtavo::inquire_propertyvalue_readoutarea },
		{ TAVOGROUP_READOUTSPEED, &viewtavo::set_propertyvalue_readoutspeed, nullptr,
		  &viewtavo::inquire_propertyvalue_readoutspeed },
		{ TAVOGROUP_ALU, &viewtavo::set_propertyvalue_alu, nullptr, &viewtavo::inquire_propertyvalue_alu },
		{ TAVOGROUP_OUTPUTDATAMODE, &viewtavo::set_propertyvalue_outputdatamode, nullptr,
		  &viewtavo::inquire_propertyvalue_outputdatamode },
		{ TAVOGROUP_FRAMEBUNDLE, &viewtavo::set_propertyvalue_framebundle, nullptr,
		  &viewtavo::inquire_propertyvalue_framebundle },
		{ TAVOGROUP_EMGAINWARNING, &viewtavo::set_propertyvalue_emgainwarning, nullptr,
		  &viewtavo::inquire_propertyvalue_emgainwarning },
		{ TAVOGROUP_SYNCHRONOUSTIMING, &viewtavo::set_propertyvalue_synchronoustiming, nullptr,
		  &viewtavo::inquire_propertyvalue_synchronoustiming },
		{ TAVOGROUP_IMAGEINFORMATION, &viewtavo::set_propertyvalue_imageinformation, nullptr,
		  &viewtavo::inquire_propertyvalue_imageinformation },
		{ TAVOGROUP_SYSTEM, &viewtavo::set_propertyvalue_system, nullptr,
		  &viewtavo::inquire_propertyvalue_system },
		{ TAVOGROUP_CAMERASTATUS, nullptr, nullptr, &viewtavo::inquire_propertyvalue_camerastatus },
		{ TAVOGROUP_RECORDINFO, nullptr, nullptr, nullptr },
		{ TAVOGROUP_MASTERPULSE, &viewtavo::set_propertyvalue_masterpulse, nullptr,
		  &viewtavo::inquire_propertyvalue_masterpulse },
		{ TAVOGROUP_DATAREDUCTION, &viewtavo::set_propertyvalue_datareduction, nullptr, nullptr },
		{ 0, nullptr, nullptr, nullptr },
	};
	for (const TAVOGROUPROW *row = rows; row->bit != 0; row++)
		if (row->bit == bit)
			return row;
	return nullptr;
}

// The group's setter runs first, and viewgrab hears of the value only if that did not fail. On
// success the caller gets viewgrab's result, so a setter's own positive code goes no further than
// this method.
int viewtavo::on_set_propertyvalue(zelo_property *p, int idbits, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	const TAVOGROUPROW *row = group_row((uint32_t)p->get_group());
	int r;
	// Groups with neither setter, such as TAVOGROUP_CAMERASTATUS and TAVOGROUP_RECORDINFO, end in
	// ZELOERR_UNREACH, and the base class is not called for them.
	if (row != nullptr && row->set_ch != nullptr)
		r = (this->*(row->set_ch))(p, idbits, value);
	else if (row != nullptr && row->set != nullptr)
		r = (this->*(row->set))(p, value);
	else
		return ZELOERR_UNREACH;
	if (r < 0)
		return r;
	return viewgrab::on_set_propertyvalue(p, idbits, value);
}

// The id bits are ignored, so an inquiry is about the property as a whole. TAVOGROUP_DATAREDUCTION
// can be set but has no inquiry and ends in ZELOERR_UNREACH here.
int viewtavo::on_inquire_propertyvalue(zelo_property *p, int)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	const TAVOGROUPROW *row = group_row((uint32_t)p->get_group());
	if (row == nullptr || row->inquire == nullptr)
		return ZELOERR_UNREACH;
	return (this->*(row->inquire))(p);
}

// One refresh pass. m_groupupdate[0] holds the groups whose values are stale, m_groupupdate[1]
// those whose capabilities are. Setters and updates mark bits there; a bit marked after the
// exchange below is not in this pass's masks and is left for the next one.
int viewtavo::on_update_properties()
{
	typedef int (viewtavo::*updatefn)(const TAVO_COMMAND &, int, int);
	/* The groups whose values later groups read come first. */
	static const struct {
		uint32_t bit;
		updatefn update;
	} first[] = {
		{ TAVOGROUP_SYSTEM, &viewtavo::update_properties_system },
		{ TAVOGROUP_SENSORMODE, &viewtavo::update_properties_sensormode },
		{ TAVOGROUP_TRIGGER, &viewtavo::update_properties_trigger },
		{ TAVOGROUP_LIGHTMODE, &viewtavo::update_properties_lightmode },
		{ TAVOGROUP_SENSITIVITY, &viewtavo::update_properties_sensitivity },
		{ TAVOGROUP_EMGAINWARNING, &viewtavo::update_properties_emgainwarning },
		{ TAVOGROUP_SENSORCOOLER, &viewtavo::update_properties_sensorcooler },
		{ TAVOGROUP_MECHANICALSHUTTER, &viewtavo::update_properties_mechanicalshutter },
		{ TAVOGROUP_CONTRASTENHANCE, &viewtavo::update_properties_contrastenhance },
		{ TAVOGROUP_COLORBALANCE, &viewtavo::update_properties_colorbalance },
		{ TAVOGROUP_READOUTSPEED, &viewtavo::update_properties_readoutspeed },
		{ TAVOGROUP_OUTPUTDATAMODE, &viewtavo::update_properties_outputdatamode },
		{ TAVOGROUP_READOUTAREA, &viewtavo::update_properties_readoutarea },
		{ TAVOGROUP_ALU, &viewtavo::update_properties_alu },
		{ TAVOGROUP_DATAREDUCTION, &viewtavo::update_properties_datareduction },
		{ 0, nullptr },
	};
	/* Taken and cleared in one step: a calibration's end may mark a
	 * group from the status thread meanwhile. */
	uint32_t v = m_groupupdate[0].exchange(0), c = m_groupupdate[1].exchange(0);
	// While opening, each group is refreshed whatever was marked. The top bit stays clear, so the
	// masks remain positive when cast to int.
	if (m_opening)
		v = c = 0x7FFFFFFF;

	const TAVO_COMMAND &cmd = tavocmd;
	// Each update is called on each pass, with zero masks when its group is unmarked; the function
	// itself decides what zero means. Order matters here, so a new row belongs after the groups it
	// reads.
	for (int i = 0; first[i].bit != 0; i++)
		(this->*(first[i].update))(cmd, (int)(v & first[i].bit), (int)(c & first[i].bit));
	// cmd refers to this same tavocmd, so the exposure and timing updates below see whatever this
	// call changes. It must stay ahead of them.
	if (v & TAVOGROUP_SYNCHRONOUSTIMING)
		tavocmd.update_framereadouttime();

	// The result is only kept for now: returning at once on an error would skip the remaining
	// groups, whose marks are already cleared.
	const int exposure = update_properties_exposure(cmd, (int)(v & TAVOGROUP_EXPOSURE), (int)(c & TAVOGROUP_EXPOSURE));
	update_properties_outputtrigger(cmd, (int)(v & TAVOGROUP_OUTPUTTRIGGER), (int)(c & TAVOGROUP_OUTPUTTRIGGER));
	update_properties_masterpulse(cmd, (int)(v & TAVOGROUP_MASTERPULSE), (int)(c & TAVOGROUP_MASTERPULSE));
	/* The bundle's and the image's sizes follow the image information. */
	const uint32_t image = TAVOGROUP_IMAGEINFORMATION;
	// Bundle, image and record information share this one mask, so marking
	// TAVOGROUP_IMAGEINFORMATION is what refreshes all three.
	update_properties_framebundle(cmd, (int)(v & image), (int)(c & image));
	// Synchronous timing also follows the exposure: with only TAVOGROUP_EXPOSURE marked, both the
	// exposure update and this one get a nonzero mask.
	const uint32_t timing = TAVOGROUP_SYNCHRONOUSTIMING | TAVOGROUP_EXPOSURE;
	const int sync = update_properties_synchronoustiming(cmd, (int)(v & timing), (int)(c & timing));
	update_properties_imageinformation(cmd, (int)(v & image), (int)(c & image));
	update_properties_recordinfo(cmd, (int)(v & image), (int)(c & image));

	/* A trigger command sent by an update changes what the legacy words
	 * offer. */
	if (m_groupupdate[1] & TAVOGROUP_TRIGGER)
		update_capabilities();
	viewgrab::on_update_properties();
	// Only the exposure and timing results are reported, after the whole pass has run, and an
	// exposure error takes precedence over a timing error.
	if (exposure < 0)
		return exposure;
	if (sync < 0)
		return sync;
	return 1;
}

// Trigger settings are reflected first, and a failure there leaves the readout area untouched.
int viewtavo::on_reflect_viewprop()
{
	const int r = reflect_propertyvalue_trigger();
	if (r < 0)
		return r;
	const int area = viewbase::reflect_propertyvalue_readoutarea();
	// An invalid subarray is no error while the subarray mode reads 1: the result becomes 1. With
	// another mode value, or without the mode property, the error is returned.
	if (area == ZELOERR_INVALIDSUBARRAY) {
		zelo_property *mode = work_property(ZELO_IDPROP_SUBARRAYMODE);
		if (mode != nullptr && mode->get_value(0) == 1)
			return 1;
	}
	return area;
}

// For the sensitivity, map points straight at the view's own gain list, without a copy: the caller
// must not free it or use it once the view has replaced or released the list. An empty list falls
// through to the base class.
int viewtavo::getvaluemap(int id, int &count, const void *&map, int &bytes)
{
	if (id == ZELO_IDPROP_SENSITIVITY && m_emgainlist != nullptr && m_emgaincount > 0) {
		count = m_emgaincount;
		map = m_emgainlist;
		// The size is in bytes, not entries: 5 gains of 8-byte doubles give 40.
		bytes = (int)sizeof(double) * m_emgaincount;
		return 1;
	}
	return viewbase::getvaluemap(id, count, map, bytes);
}

// Adapts viewgrab's version to the signature the other group updates have; the command set is not
// needed for it.
int viewtavo::update_properties_recordinfo(const TAVO_COMMAND &, int values, int capabilities)
{
	return viewgrab::update_properties_recordinfo(values, capabilities);
}
