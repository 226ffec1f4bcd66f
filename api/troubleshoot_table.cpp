/* The board and camera pairs that need the open-time workaround. */
#include "troubleshoot_table.h"

const troubleshoot_row troubleshoot_rows[] = {
	{ "AS-PHX", 0, { "K50289-5", nullptr } },
	{ "AS-FBD-1XCLD-2PE8", 1, { "K30910-22C", "K17816-", "K72455-01", nullptr } },
	{ "AS-FBD-2XCLD-2PE8", 1, { "K30910-22C", "K17816-", "K72455-01", nullptr } },
	{ "OHCI 1394", 0, { "K77262-10B", nullptr } },
	{ nullptr, 0, { nullptr } },
};
