/*
 * K61439D-40: the defect columns of area mode with binning 2.
 */
#include "fpssensorinfo_K61439D_40.h"

int fpssensorinfo_K61439D_40::get_defect_horz_pixelcount()
{
	return (get_fpssensormode() == FPS_SENSORMODE_AREA && get_binning() == 2) ? 8 : 0;
}
