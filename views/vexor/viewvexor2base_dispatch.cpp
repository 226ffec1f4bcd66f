/*
 * viewvexor2base: the property dispatch. Writes, queries, inquiries and
 * refresh passes reach one operation per property group, chosen by the
 * group bit of the property table; a pass refreshes the groups in the fixed
 * order the groups rely on (sensor mode first, image information last).
 */
#include "viewvexor2base.h"

#include "property.h"
#include "zeloerr.h"

// The base class refreshes first, then bits left by the polling side are merged into the pending
// group marks. Both mark sets are copied and cleared, and each group receives the bits that
// concern it. A nonzero first argument asks for the values to be refreshed, a nonzero second one
// for the attributes. On a full update both sets are all ones, so every group called here
// refreshes completely.
int viewvexor2base::on_update_properties()
{
	viewgrab::on_update_properties();
	// Taking and clearing the bits is one atomic step: a bit posted between a separate read and
	// reset would be lost. What arrives after it waits for the next pass.
	const uint32_t polled = m_pending_from_poll.exchange(0);
	if (polled != 0)
		mark_groupupdate(polled);
	uint32_t values = 0xFFFFFFFFu, attributes = 0xFFFFFFFFu;
	if (!is_full_update()) {
		values = get_groupupdate(0);
		attributes = get_groupupdate(1);
	}
	// The marks are cleared before the groups run, not after. A group may mark another while it
	// refreshes, and that mark must survive for the next pass and for the trigger check at the
	// end.
	clear_groupupdate(0xFFFFFFFFu);
	const auto v = [&](uint32_t bits) { return (int)(values & bits); };
	const auto a = [&](uint32_t bits) { return (int)(attributes & bits); };
	update_properties_sensormode(v(VEXOR2_GROUP_SENSORMODE), a(VEXOR2_GROUP_SENSORMODE));
	update_properties_system(v(VEXOR2_GROUP_SYSTEM), a(VEXOR2_GROUP_SYSTEM));
	update_properties_alu(v(VEXOR2_GROUP_ALU), a(VEXOR2_GROUP_ALU));
	update_properties_exposure(v(VEXOR2_GROUP_EXPOSURE), a(VEXOR2_GROUP_EXPOSURE));
	update_properties_trigger(v(VEXOR2_GROUP_TRIGGER), a(VEXOR2_GROUP_TRIGGER));
	update_properties_sensorcooler(v(VEXOR2_GROUP_SENSORCOOLER), a(VEXOR2_GROUP_SENSORCOOLER));
	update_properties_outputdatamode(v(VEXOR2_GROUP_OUTPUTDATAMODE), a(VEXOR2_GROUP_OUTPUTDATAMODE));
	update_properties_readoutarea(v(VEXOR2_GROUP_READOUTAREA), a(VEXOR2_GROUP_READOUTAREA));
	update_properties_contrastenhance(v(VEXOR2_GROUP_CONTRASTENHANCE), a(VEXOR2_GROUP_CONTRASTENHANCE));
	update_properties_camerastatus(v(VEXOR2_GROUP_CAMERASTATUS), a(VEXOR2_GROUP_CAMERASTATUS));
	update_properties_multilinesensorlinedelay(v(VEXOR2_GROUP_MULTILINEDELAY), a(VEXOR2_GROUP_MULTILINEDELAY));
	// Synchronous timing also refreshes on an exposure mark. With only the exposure bit pending,
	// v(timing) is still nonzero and the group is recomputed.
	const uint32_t timing = VEXOR2_GROUP_SYNCHRONOUSTIMING | VEXOR2_GROUP_EXPOSURE;
	update_properties_synchronoustiming(v(timing), a(timing));
	update_properties_imageinformation(v(VEXOR2_GROUP_IMAGEINFORMATION), a(VEXOR2_GROUP_IMAGEINFORMATION));
	/* A group asked for the trigger attributes again: the capabilities
	 * follow them. */
	if (get_groupupdate(1) & VEXOR2_GROUP_TRIGGER)
		update_capabilities();
	return 1;
}

// Polled bits count as pending work although they are not merged yet. Without that test a change
// seen only by the poll would not start the pass that merges it.
int viewvexor2base::needs_property_update()
{
	if (is_full_update() || get_groupupdate(0) != 0 || get_groupupdate(1) != 0 ||
	    m_pending_from_poll.load() != 0)
		return 1;
	return viewgrab::needs_property_update();
}

// The group's own setter runs first and may refuse the write. A negative result is returned at
// once, so the base class sees only writes the group accepted. A group without a setter here, such
// as camera status, ends in ZELOERR_UNREACH.
int viewvexor2base::on_set_propertyvalue(zelo_property *prop, int option, double value)
{
	if (prop == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	int r;
	switch ((uint32_t)prop->get_group()) {
	case VEXOR2_GROUP_SENSORMODE:
		r = set_propertyvalue_sensormode(prop, value);
		break;
	case VEXOR2_GROUP_TRIGGER:
		r = set_propertyvalue_trigger(prop, value);
		break;
	case VEXOR2_GROUP_EXPOSURE:
		r = set_propertyvalue_exposure(prop, option, value);
		break;
	case VEXOR2_GROUP_SENSORCOOLER:
		r = set_propertyvalue_sensorcooler(prop, value);
		break;
	case VEXOR2_GROUP_CONTRASTENHANCE:
		r = set_propertyvalue_contrastenhance(prop, option, value);
		break;
	case VEXOR2_GROUP_READOUTAREA:
		r = set_propertyvalue_readoutarea(prop, option, value);
		break;
	case VEXOR2_GROUP_ALU:
		r = set_propertyvalue_alu(prop, option, value);
		break;
	case VEXOR2_GROUP_OUTPUTDATAMODE:
		r = set_propertyvalue_outputdatamode(prop, value);
		break;
	case VEXOR2_GROUP_SYNCHRONOUSTIMING:
		r = set_propertyvalue_synchronoustiming(prop, value);
		break;
	case VEXOR2_GROUP_IMAGEINFORMATION:
		r = set_propertyvalue_imageinformation(prop, value);
		break;
	case VEXOR2_GROUP_SYSTEM:
		r = set_propertyvalue_system(prop, value);
		break;
	case VEXOR2_GROUP_MULTILINEDELAY:
		r = set_propertyvalue_multilinesensorlinedelay(prop, value);
		break;
	default:
		return ZELOERR_UNREACH;
	}
	if (r < 0)
		return r;
	return viewgrab::on_set_propertyvalue(prop, option, value);
}

int viewvexor2base::on_query_propertyvalue(zelo_property *prop, double &value, int option)
{
	if (prop != nullptr) {
		// The low four bits of the id are masked off, so up to sixteen neighbouring ids share one
		// query. Ids that match no case, and a null property, go to the base class.
		switch (prop->get_id() & ~0xF) {
		case VEXOR2_PROP_EXPOSURETIME:
			return on_query_propertyvalue_exposuretime(value, option);
		case VEXOR2_PROP_LINERATE:
			return on_query_propertyvalue_internallinerate(value, option);
		case VEXOR2_PROP_LINESPEED:
			return on_query_propertyvalue_internallinespeed(value, option);
		default:
			break;
		}
	}
	return viewgrab::on_query_propertyvalue(prop, value, option);
}

// Only the four groups listed can be inquired one property at a time; a property of another group
// gets ZELOERR_UNREACH.
int viewvexor2base::on_inquire_propertyvalue(zelo_property *prop, int)
{
	if (prop == nullptr)
		return ZELOERR_UNREACH;
	switch ((uint32_t)prop->get_group()) {
	case VEXOR2_GROUP_SENSORCOOLER:
		return inquire_propertyvalue_sensorcooler(prop);
	case VEXOR2_GROUP_ALU:
		return inquire_propertyvalue_alu(prop);
	case VEXOR2_GROUP_SYSTEM:
		return inquire_propertyvalue_system(prop);
	case VEXOR2_GROUP_CAMERASTATUS:
		return inquire_propertyvalue_camerastatus(prop);
	default:
		return ZELOERR_UNREACH;
	}
}
