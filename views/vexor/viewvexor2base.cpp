/*
 * viewvexor2base: construction and the initialisation order of the gen-2
 * line-scan views.
 */
#include "viewvexor2base.h"

#include <string.h>

#include "zeloerr.h"

viewvexor2base::viewvexor2base() : m_calibrating(0), m_clock(&vexorclock::library()), m_info()
{
	m_grab_options |= 0x02;
}

viewvexor2base::~viewvexor2base()
{
}

int viewvexor2base::initialize_vexor2(const char *, const CAMERA_REGPARAM *, const VIEWSTRINGINFO &info,
				      int apiversion, const char *)
{
	m_info = info;
	set_propertyapilevel(apiversion);
	if (!preinitialize(info.viewflags))
		return 0;
	if (!initialize_camerastatus())
		return 0;
	if (!initial_inquire(info.viewflags))
		return 0;
	if (!initial_setup(info.model, info.version, info.cameramodel, info.viewflags))
		return 0;
	if (!initial_string())
		return 0;
	if (!initial_sensorinfo())
		return 0;
	return set_parameter_at_initialize();
}

int viewvexor2base::on_inquire_propertyvalue(zelo_property *, int)
{
	return ZELOERR_CODE_(0x80000F03);
}

int viewvexor2base::get_subarray_areaunit(GRABAREAUNIT &, int &, int &)
{
	return ZELOERR_CODE_(0x80000F03);
}
