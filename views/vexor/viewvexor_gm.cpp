/*
 * viewvexor: the acquisition mode code of the "GM" command. One number
 * covers sensor mode, pace control and the trigger: make_GM_param builds it
 * from the properties, interpret_GM_value reads the stored code back into
 * property values. Outputs a rule does not name keep the caller's value;
 * 0 means the property has no value to take.
 */
#include "viewvexor.h"

namespace {

enum : int {
	PROP_PACECONTROLMODE = 0x004A0110,
	PROP_TRIGGERSOURCE = 0x00100110,
	PROP_TRIGGERENABLEACTIVE = 0x00100410,
	SENSORTYPE_LINERATE_PACE = 0x10100011,
};

} // namespace

int viewvexor::make_GM_param(int &code)
{
	const int sensormode = get_sensormode();
	const int pace = (int)property_value(PROP_PACECONTROLMODE, 0);
	const int source = (int)property_value(PROP_TRIGGERSOURCE, 0);
	const int enable = (int)property_value(PROP_TRIGGERENABLEACTIVE, 0);
	code = 0;
	if (sensormode == 1)
		code = pace == 1 ? 10 : 8;
	else if (sensormode == 3 || (sensormode == 4 && pace == 0))
		code = enable == 4 ? 18 : 0;
	else if (sensormode == 4 && pace == 1)
		code = source == 2 ? 1 : 0;
	else if (sensormode == 4 && pace == 3)
		code = source == 1 || source == 2 ? 5 : source == 3 ? 6 : 0;
	return code;
}

void viewvexor::interpret_GM_value(int &source, int &mode, int &active)
{
	const int g = command.GM->get_value();
	const int t = command.get_vexor_triggermode();
	mode = 1;
	switch (g) {
	case 0:
	case 18:
		if (t == 0) {
			source = 1;
			mode = 0;
			active = 0;
		} else if (t == 1 || t == 2) {
			source = 2;
			active = t == 2 ? 3 : 1;
		}
		break;
	case 1:
		source = 2;
		active = t == 2 ? 3 : 1;
		break;
	case 5:
		if (t == 2) {
			source = 2;
			active = 3;
		} else {
			source = 1;
			mode = 0;
			active = 0;
		}
		break;
	case 6:
		source = 3;
		mode = 6;
		active = 0;
		break;
	case 8:
		source = 1;
		mode = 0;
		active = 0;
		break;
	case 10:
		source = 3;
		active = 0;
		break;
	default:
		break;
	}
}

void viewvexor::interpret_GM_value(int &sensormode, int &pace, int &source, int &mode, int &active)
{
	switch (command.GM->get_value()) {
	case 0:
	case 18:
		sensormode = command.is_lineratefamily() ? 4 : 3;
		pace = command.sensor_type == SENSORTYPE_LINERATE_PACE ? 1 : 0;
		break;
	case 1:
		sensormode = 4;
		pace = 1;
		break;
	case 5:
	case 6:
		sensormode = 4;
		pace = 3;
		break;
	case 8:
		sensormode = 1;
		pace = 0;
		break;
	case 10:
		sensormode = 1;
		pace = 1;
		break;
	default:
		break;
	}
	interpret_GM_value(source, mode, active);
}

void viewvexor::interpret_GM_value(int &sensormode, int &pace, int &source, int &mode, int &active, int &enable)
{
	interpret_GM_value(sensormode, pace, source, mode, active);
	const int g = command.GM->get_value();
	if (command.GM->is_support(18))
		enable = g == 18 ? 4 : 2;
	else
		enable = pace == 3 && g == 5 ? 4 : 0;
}
