/* The board and camera pairs that need the open-time workaround. */
#pragma once

struct troubleshoot_row {
	const char *bus;	/* prefix of the bus string, or the whole text when exact */
	int exact;
	const char *models[4];	/* prefixes of the model string, ended by null */
};

/* First matching bus decides; ended by a row with a null bus. */
extern const troubleshoot_row troubleshoot_rows[];
