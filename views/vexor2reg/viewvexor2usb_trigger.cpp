/*
 * viewvexor2usb: the trigger setting the view writes as one trigger code,
 * from the values the user last set.
 */
#include "viewvexor2usb.h"

#include "myIIDC2.h"
#include "property.h"
#include "vexor2trigger.h"
#include "zeloapi4.h"

int viewvexor2usb::set_triggermode_to_iidc2reg()
{
	zelo_property *source = work_property(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *mode = work_property(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = work_property(ZELO_IDPROP_TRIGGERACTIVE);
	const int s = source != nullptr ? (int)source->get_userset_lastvalue() : 0;
	int m = mode != nullptr ? (int)mode->get_userset_lastvalue() : 0;
	const int a = active != nullptr ? (int)active->get_userset_lastvalue() : 0;
	// A mode the camera does not offer stays what it is.
	if (mode != nullptr && !mode->is_support(m))
		m = (int)mode->get_value(0);
	const int32_t code = vexor2_triggercode(s, m, a);
	return m_iidc2 != nullptr && m_iidc2->settriggerparam((unsigned int)code) ? 1 : ZELOERR_INVALIDPARAM;
}
