/*
 * viewvexor: the property dispatch. The view base's property operations
 * (refresh, set, query, inquire, default set-up) reach the view's property
 * groups here, in the refresh order the groups rely on. A write goes to
 * its group's setter and then on to the view base; a group without a
 * setter answers "Unreach error!".
 */
#include "viewvexor.h"

#include "property.h"
#include "zeloerr.h"

namespace {

enum : uint32_t {
	GROUP_SENSORMODE = 0x1,
	GROUP_TRIGGER = 0x2,
	GROUP_EXPOSURE = 0x4,
	GROUP_CONTRASTENHANCE = 0x100,
	GROUP_READOUTAREA = 0x400,
	GROUP_ALU = 0x1000,
	GROUP_SYNCHRONOUSTIMING = 0x10000,
	GROUP_IMAGEINFORMATION = 0x20000,
	GROUP_SYSTEM = 0x40000,
	GROUP_PACECONTROL = 0x80000,
	GROUP_CAMERASTATUS = 0x100000,
};

} // namespace

int viewvexor::on_update_properties()
{
	viewgrab::on_update_properties();
	const bool full = m_opening || command.linespeed_submitted;
	const uint32_t values = full ? 0xFFFFFFFFu : get_groupupdate(0);
	const uint32_t attributes = full ? 0xFFFFFFFFu : get_groupupdate(1);
	/* In refresh order: system, alu, camera status, sensor mode, pace
	 * control, trigger, contrast enhancement, exposure, readout area,
	 * synchronous timing, image information, record information. */
	const VEXOR_COMMAND &c = command;
	update_properties_system(c, (int)(values & GROUP_SYSTEM), (int)(attributes & GROUP_SYSTEM));
	update_properties_alu(c, (int)(values & GROUP_ALU), (int)(attributes & GROUP_ALU));
	update_properties_camerastatus(c, (values & GROUP_CAMERASTATUS) != 0, (attributes & GROUP_CAMERASTATUS) != 0);
	update_properties_sensormode(c, (int)(values & GROUP_SENSORMODE), (int)(attributes & GROUP_SENSORMODE));
	update_properties_pacecontrol(c, (int)(values & GROUP_PACECONTROL), (int)(attributes & GROUP_PACECONTROL));
	update_properties_trigger(c, (int)(values & GROUP_TRIGGER), (int)(attributes & GROUP_TRIGGER));
	update_properties_contrastenhance(c, (int)(values & GROUP_CONTRASTENHANCE),
					  (int)(attributes & GROUP_CONTRASTENHANCE));
	update_properties_exposure(c, (int)(values & GROUP_EXPOSURE), (int)(attributes & GROUP_EXPOSURE));
	update_properties_readoutarea(c, (int)(values & GROUP_READOUTAREA), (int)(attributes & GROUP_READOUTAREA));
	/* The synchronous timing follows the exposure too. */
	const uint32_t timing = GROUP_SYNCHRONOUSTIMING | GROUP_EXPOSURE;
	update_properties_synchronoustiming(c, (int)(values & timing), (int)(attributes & timing));
	update_properties_imageinformation(c, (int)(values & GROUP_IMAGEINFORMATION),
					   (int)(attributes & GROUP_IMAGEINFORMATION));
	update_properties_recordinfo((int)(values & GROUP_IMAGEINFORMATION), (int)(attributes & GROUP_IMAGEINFORMATION));
	if (attributes & GROUP_TRIGGER)
		update_capabilities();
	command.linespeed_submitted = 0;
	clear_groupupdate(0xFFFFFFFFu);
	return 1;
}

int viewvexor::on_set_propertyvalue(zelo_property *prop, int id, double value)
{
	if (prop == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	const int channel = id & 0xF;
	/* Every settable group writes through its own setter; the view base
	 * then takes the write as its own (update bits, a data-stream setting
	 * against the grabber's readiness). */
	int r;
	switch ((uint32_t)prop->get_group()) {
	case GROUP_ALU:
		r = set_propertyvalue_alu(prop, channel, value);
		break;
	case GROUP_CONTRASTENHANCE:
		r = set_propertyvalue_contrastenhance(prop, channel, value);
		break;
	case GROUP_SYSTEM:
		r = set_propertyvalue_system(prop, value);
		break;
	case GROUP_SENSORMODE:
		r = set_propertyvalue_sensormode(prop, value);
		break;
	case GROUP_TRIGGER:
		r = set_propertyvalue_trigger(prop, value);
		break;
	case GROUP_SYNCHRONOUSTIMING:
		r = set_propertyvalue_synchronoustiming(prop, value);
		break;
	case GROUP_EXPOSURE:
		r = set_propertyvalue_exposure(prop, value);
		break;
	case GROUP_READOUTAREA:
		/* An energy channel's sub-array is derived from the whole one. */
		if (channel > 0 && channel_property(prop->get_id(), channel) != nullptr)
			return ZELOERR_NOTWRITABLE;
		r = set_propertyvalue_readoutarea(prop, value);
		break;
	case GROUP_PACECONTROL:
		r = set_propertyvalue_pacecontrol(prop, value);
		break;
	default:
		return ZELOERR_UNREACH;
	}
	if (r < 0)
		return r;
	return viewgrab::on_set_propertyvalue(prop, id, value);
}

int viewvexor::on_query_propertyvalue(zelo_property *prop, double &value, int option)
{
	switch (prop != nullptr ? prop->get_id() : 0) {
	case 0x001F0110: // EXPOSURE TIME
		return on_query_propertyvalue_exposuretime(value, option);
	case 0x00403830: // INTERNAL LINE RATE
		return query_rate(value, option, false);
	case 0x00403840: // INTERNAL LINE SPEED
		return query_rate(value, option, true);
	default:
		return viewgrab::on_query_propertyvalue(prop, value, option);
	}
}

int viewvexor::on_inquire_propertyvalue(zelo_property *prop, int)
{
	if (prop == nullptr)
		return ZELOERR_UNREACH;
	switch ((uint32_t)prop->get_group()) {
	case GROUP_SYSTEM:
		return inquire_propertyvalue_system(prop);
	case GROUP_CAMERASTATUS:
		return inquire_propertyvalue_camerastatus(prop);
	default:
		return ZELOERR_UNREACH;
	}
}

int viewvexor::setup_default_propertyvalues()
{
	update_properties();
	initialize_camerastatus(0);
	_submit_TP(command.TP, 0, 0, 0, 0);
	if (present(command.OM))
		_submit_long1(command.OM, 0);
	return viewgrab::setup_default_propertyvalues();
}
