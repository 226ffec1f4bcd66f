// The FireBird CoaXPress designs and the firmware bands each accepts, with
// the stream facts of each band.
#include "myPHX_tables.h"

// Pairs a board model and a design name with a range of firmware versions and the stream facts
// that hold in that range. A design whose facts changed between firmware versions takes several
// rows: 4xCXP6 with 1 camera has four, and 2.5.11 ends its oldest band and begins the next. That
// design has no band from 10.0.0 up to 11.7.1. A zero stands in place of a first or last bound,
// and the row of null names ends the table.
const DESIGNROW designtable[] = {
	{ "AS-FBD-4XCXP6-2PE8", "4xCXP6: 1 Camera", phx_version(12, 0, 0), 0, FACT_MONO12P },
	{ "AS-FBD-4XCXP6-2PE8", "4xCXP6: 1 Camera", phx_version(11, 7, 1), phx_version(12, 0, 0), FACT_MONO12P },
	{ "AS-FBD-4XCXP6-2PE8", "4xCXP6: 1 Camera", phx_version(2, 5, 11), phx_version(10, 0, 0), FACT_ALL },
	{ "AS-FBD-4XCXP6-2PE8", "4xCXP6: 1 Camera", 0, phx_version(2, 5, 11), FACT_MONO12P | FACT_FRAMEBUNDLE },
	{ "AS-FBD-4XCXP6-2PE8", "4xCXP6: 2 Camera", phx_version(2, 5, 11), phx_version(10, 0, 0), FACT_ALL },
	{ "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", phx_version(2, 5, 11), phx_version(10, 0, 0), FACT_ALL },
	{ "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", phx_version(2, 2, 16), phx_version(2, 5, 11), FACT_MONO12P | FACT_FRAMEBUNDLE },
	{ "AS-FBD-4XCXP12-3PE4", "4xCXP12: 1 Camera", phx_version(3, 12, 0), 0, FACT_ALL },
	{ "AS-FBD-4XCXP12-3PE4", "4xCXP12: 2 Camera", phx_version(3, 12, 0), 0, FACT_ALL },
	{ "AS-FBD-4XCXP12-3PE4", "4xCXP12: 4 Camera", phx_version(3, 12, 0), 0, FACT_ALL },
	{ "AS-FBD-4XCXP12-3PE4", "4xCXP12: 1 Camera (Aurora Mezzanine)", phx_version(3, 12, 2), 0, FACT_ALL },
	{ "AS-FBD-4XCXP12-3PE8", "4xCXP12: 1 Camera", phx_version(3, 12, 0), 0, FACT_ALL },
	{ "AS-FBD-4XCXP12-3PE8", "4xCXP12: 2 Camera", phx_version(3, 12, 0), 0, FACT_ALL },
	{ "AS-FBD-4XCXP12-3PE8", "4xCXP12: 4 Camera", phx_version(3, 12, 0), 0, FACT_ALL },
	{ "AS-FBD-4XCXP12-3PE8", "4xCXP12: 1 Camera (Aurora Mezzanine)", phx_version(3, 12, 2), 0, FACT_ALL },
	{ nullptr, nullptr, 0, 0, 0 },
};
