/* The public headers compiled as C: the sizes and offsets a C application gets. */
#include "capi_layout.h"

static const struct capi_layout_row rows[] = {
	LAYOUT_ROWS(LAYOUT_ROW)
	{ 0, 0 },
};

const struct capi_layout_row *capi_layout_rows(void)
{
	return rows;
}
