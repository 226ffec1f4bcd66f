/*
 * Device units: connecting a camera call object with its adapter, and the
 * open and model-information messages the manager sends through them.
 */
#include "unit.h"

namespace {

// The value goes by address with its byte count, so one helper serves both the 32-bit links and
// the camera pointer. A negative answer means the module refused it.
ZELOERR setprop(callobj *obj, int32_t prop, void *data, int32_t bytes)
{
	ZELOMSG msg;
	msg.id = ZELOMSG_ID_ZELO_SETPROPERTYVALUE;
	msg.param = prop;
	msg.data = data;
	msg.bytes = bytes;
	msg.extra = 0;
	return obj->callproc(&msg);
}

} /* namespace */

zelounit::zelounit()
	: m_camera(nullptr), m_linkA(0), m_linkB(0), m_adapter(nullptr), m_adapterlink(0), m_active(nullptr)
{
}

// A link of 0 means there is none to send. m_active is set only after the sends have succeeded, so
// a failure on the way returns the module's code and leaves m_active as it was.
ZELOERR zelounit::connect()
{
	ZELOERR err;
	if (m_linkA != 0 && m_camera) {
		err = setprop(m_camera, ZELOMSG_MODULEPROP_LINKA, &m_linkA, sizeof(m_linkA));
		if (err < 0)
			return err;
	}
	if (m_linkB != 0 && m_camera) {
		err = setprop(m_camera, ZELOMSG_MODULEPROP_LINKB, &m_linkB, sizeof(m_linkB));
		if (err < 0)
			return err;
	}
	if (!m_adapter) {
		m_active = m_camera;
		return 1;
	}
	if (m_adapterlink != 0) {
		err = setprop(m_adapter, ZELOMSG_MODULEPROP_LINKB, &m_adapterlink, sizeof(m_adapterlink));
		if (err < 0)
			return err;
	}
	/* The adapter learns which camera call object it stands in front of. */
	err = setprop(m_adapter, ZELOMSG_MODULEPROP_ADAPTERCAMERA, &m_camera, sizeof(m_camera));
	if (err < 0)
		return err;
	m_active = m_adapter;
	return 1;
}

// Each link is zeroed before it is sent, so the module receives 0 as the sign that the link has
// ended.
ZELOERR zelounit::disconnect()
{
	ZELOERR err;
	if (m_linkA != 0) {
		m_linkA = 0;
		if (m_camera) {
			err = setprop(m_camera, ZELOMSG_MODULEPROP_LINKA, &m_linkA, sizeof(m_linkA));
			if (err < 0)
				return err;
		}
	}
	if (m_linkB != 0) {
		m_linkB = 0;
		if (m_camera) {
			err = setprop(m_camera, ZELOMSG_MODULEPROP_LINKB, &m_linkB, sizeof(m_linkB));
			if (err < 0)
				return err;
		}
	}
	m_camera = nullptr;
	if (m_adapter) {
		if (m_adapterlink != 0) {
			m_adapterlink = 0;
			err = setprop(m_adapter, ZELOMSG_MODULEPROP_LINKB, &m_adapterlink, sizeof(m_adapterlink));
			if (err < 0)
				return err;
		}
		/* The camera member is null now: the adapter learns that its camera is gone. */
		err = setprop(m_adapter, ZELOMSG_MODULEPROP_ADAPTERCAMERA, &m_camera, sizeof(m_camera));
		if (err < 0)
			return err;
	}
	m_adapter = nullptr;
	return 1;
}

ZELOERR zelounit::open(const char *)
{
	if (!m_active)
		return ZELOERR_UNREACH;
	ZELOMSG msg = { ZELOMSG_ID_UNIT_OPEN, 0, nullptr, 0, 0 };
	ZELOERR err = m_active->callproc(&msg);
	// With this answer the adapter steps out of the path: later messages go straight to the
	// camera, and the open counts as a success.
	if (err == ZELOERR_THRUADAPTER) {
		m_active = m_camera;
		return 1;
	}
	return err;
}

ZELOERR zelounit::getmodelinfo(int strid, char *buffer, unsigned size)
{
	if (!m_active)
		return ZELOERR_UNREACH;
	ZELOMSG msg = { ZELOMSG_ID_ZELO_GETPROPERTYVALUE, strid, buffer, static_cast<int32_t>(size), 0 };
	ZELOERR err = m_active->callproc(&msg);
	// String ids travel as property ids here, so the module's complaint about an unknown parameter
	// is turned into one about an unknown string.
	return err == ZELOERR_UNKNOWNPARAMID ? ZELOERR_UNKNOWNSTRID : err;
}
