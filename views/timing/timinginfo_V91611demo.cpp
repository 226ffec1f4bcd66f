/*
 * timinginfo_V91611demo: the line blanking of the demonstration unit.
 */
#include "timinginfo_V91611demo.h"

timinginfo_V91611demo::timinginfo_V91611demo()
{
	lineblanking = 60;
}
